// A world at rest (everything asleep, nothing done to it since) steps without walking its
// objects, pairs and manifolds. Whatever then disturbs it, it must go on exactly as a world that
// walked everything at every step: the same Bullet state to the bit (island tags, companion ids,
// hit fractions, deactivation times, the broad phase's trees, stages and pair order, every
// manifold point) and the same poses and contact hooks in the scene.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "physics_fixture.h"
#include "platform/physics/world_impl.h"

namespace kb::testing {
namespace {

// FNV-1a over the bytes of each value.
class StateHash {
 public:
  template <class T>
  void Add(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char b : bytes) _h = (_h ^ b) * 1099511628211ull;
  }
  void Add(const btVector3& v) {
    for (int i = 0; i < 3; ++i) Add(v[i]);
  }
  void Add(const btTransform& t) {
    Add(t.getOrigin());
    for (int i = 0; i < 3; ++i) Add(t.getBasis()[i]);
  }
  uint64_t value() const { return _h; }

 private:
  uint64_t _h = 14695981039346656037ull;
};

void HashTree(StateHash& h, const btDbvtNode* node) {
  if (!node) return;
  h.Add(node->volume.Mins());
  h.Add(node->volume.Maxs());
  if (node->isleaf()) {
    h.Add(static_cast<const btBroadphaseProxy*>(node->data)->m_uniqueId);
    return;
  }
  HashTree(h, node->childs[0]);
  HashTree(h, node->childs[1]);
}

// Everything of Bullet's that a step reads or writes, and the scene's poses.
uint64_t WorldState(physics_detail::WorldImpl& w) {
  StateHash h;
  const btCollisionObjectArray& objects = w.world.getCollisionObjectArray();
  h.Add(objects.size());
  for (int i = 0; i < objects.size(); ++i) {
    const btCollisionObject& o = *objects[i];
    h.Add(o.getActivationState());
    h.Add(o.getDeactivationTime());
    h.Add(o.getIslandTag());
    h.Add(o.getCompanionId());
    h.Add(o.getHitFraction());
    h.Add(o.getUserIndex2());
    h.Add(o.getCollisionFlags());
    h.Add(o.getWorldTransform());
    h.Add(o.getInterpolationWorldTransform());
    h.Add(o.getInterpolationLinearVelocity());
    h.Add(o.getInterpolationAngularVelocity());
    h.Add(o.getBroadphaseHandle()->m_aabbMin);
    h.Add(o.getBroadphaseHandle()->m_aabbMax);
    if (const btRigidBody* b = btRigidBody::upcast(&o)) {
      h.Add(b->getLinearVelocity());
      h.Add(b->getAngularVelocity());
      h.Add(b->getTotalForce());
      h.Add(b->getTotalTorque());
      h.Add(b->getGravity());
      h.Add(b->getLinearDamping());
    }
  }
  const btBroadphasePairArray& pairs = w.pairCache.getOverlappingPairArray();
  h.Add(pairs.size());
  for (int i = 0; i < pairs.size(); ++i) {
    h.Add(pairs[i].m_pProxy0->m_uniqueId);
    h.Add(pairs[i].m_pProxy1->m_uniqueId);
    h.Add(pairs[i].m_algorithm != nullptr);
  }
  h.Add(w.dispatcher.getNumManifolds());
  for (int i = 0; i < w.dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold& m = *w.dispatcher.getManifoldByIndexInternal(i);
    h.Add(m.getBody0()->getWorldArrayIndex());
    h.Add(m.getBody1()->getWorldArrayIndex());
    h.Add(m.getNumContacts());
    for (int p = 0; p < m.getNumContacts(); ++p) {
      const btManifoldPoint& pt = m.getContactPoint(p);
      h.Add(pt.m_localPointA);
      h.Add(pt.m_positionWorldOnB);
      h.Add(pt.m_normalWorldOnB);
      h.Add(pt.m_distance1);
      h.Add(pt.m_appliedImpulse);
      h.Add(pt.m_lifeTime);
    }
  }
  const btDbvtBroadphase& bp = w.broadphase;
  h.Add(bp.m_stageCurrent);
  h.Add(bp.m_fixedleft);
  h.Add(bp.m_cid);
  h.Add(bp.m_pid);
  h.Add(bp.m_needcleanup);
  for (const btDbvt& set : bp.m_sets) {
    h.Add(set.m_leaves);
    h.Add(set.m_opath);
    HashTree(h, set.m_root);
  }
  for (const auto& b : w.bodies) {
    const Transform& t = b->component->transform();
    h.Add(t.position());
    h.Add(t.rotation());
  }
  return h.value();
}

// A course at rest: stacks (islands of several bodies), loose boxes, a body of two colliders, a
// hinged pair, a step to stand on and a trigger volume, each box listening to its contacts.
struct Course {
  std::vector<Rigidbody*> boxes;
  std::vector<Ref<ContactRecorder>> listeners;  // a destroyed box's hooks go with it
  GameObject* step = nullptr;
  GameObject* ground = nullptr;
};

class AtRest : public PhysicsFixture {
 protected:
  Course Build() {
    Course c;
    c.ground = &Ground();
    c.step = &Object("Step", {6, 0.25f, 0});
    AddBox(*c.step, {3, 0.5f, 3});
    GameObject& volume = Object("Volume", {-6, 1, 0});
    AddBox(volume, {3, 2, 3}).SetIsTrigger(true);
    auto box = [&](const char* name, Vector3 at) {
      Rigidbody& b = DynamicBox(name, at);
      c.boxes.push_back(&b);
      c.listeners.emplace_back(&Record(b.gameObject()));
      return &b;
    };
    for (int i = 0; i < 3; ++i) box("Stacked", {0, 0.5f + 1.01f * static_cast<float>(i), 0});
    box("OnTheStep", {6, 1.0f, 0});
    box("InTheVolume", {-6, 0.5f, 0});
    Rigidbody* wide = box("Wide", {0, 0.5f, 4});
    GameObject& side = Object("Side", {1, 0.5f, 4}, &wide->gameObject());
    AddBox(side, Vector3::one());
    Rigidbody* a = box("HingedA", {4, 0.5f, -4});
    Rigidbody* b = box("HingedB", {5.1f, 0.5f, -4});
    b->gameObject().AddComponent<HingeJoint>().connectedBody = *a;
    return c;
  }

  // Steps until everything sleeps, then `rest` more, and records the state after each step.
  void Settle(std::vector<uint64_t>& trace, int rest) {
    for (int i = 0; i < 1000 && world().awakeBodyCount() > 0; ++i) Trace(trace);
    Trace(trace, rest);
  }
  void Trace(std::vector<uint64_t>& trace, int steps = 1) {
    for (int i = 0; i < steps; ++i) {
      Steps(1);
      trace.push_back(WorldState(world().impl()));
    }
  }
  // The hooks heard, in order, with the step each came at.
  static std::vector<uint64_t> Heard(const Course& c) {
    std::vector<uint64_t> heard;
    for (const Ref<ContactRecorder>& r : c.listeners)
      if (const ContactRecorder* listener = r.Get())
        for (const HookRecord& h : listener->records)
          heard.push_back(h.step * 4 + static_cast<uint64_t>(h.kind));
    return heard;
  }
};

struct Disturbance {
  const char* name;
  void (*poke)(Course&);
};

void PrintTo(const Disturbance& d, std::ostream* os) {
  *os << d.name;
}

class Disturbed : public AtRest, public ::testing::WithParamInterface<Disturbance> {
 protected:
  struct Run {
    std::vector<uint64_t> trace, heard;
    uint64_t stepsAtRest = 0;
  };
  // Settles the course, rests, disturbs it, and does so once more after it settled again.
  Run Play(bool skipAtRest) {
    Restart();
    world().impl().skipAtRest = skipAtRest;
    Course c = Build();
    Run run;
    Settle(run.trace, 40);
    GetParam().poke(c);
    Settle(run.trace, 40);
    GetParam().poke(c);
    Trace(run.trace, 200);
    run.heard = Heard(c);
    run.stepsAtRest = world().impl().stepsAtRest;
    return run;
  }
};

TEST_P(Disturbed, AWorldThatSkippedItsRestingStepsGoesOnAsOneThatWalkedThem) {
  const Run walked = Play(false);
  const Run skipped = Play(true);
  EXPECT_EQ(walked.stepsAtRest, 0u);
  EXPECT_GT(skipped.stepsAtRest, 40u) << "the course never came to rest";
  ASSERT_EQ(skipped.trace.size(), walked.trace.size());
  for (size_t i = 0; i < walked.trace.size(); ++i)
    ASSERT_EQ(skipped.trace[i], walked.trace[i]) << "the state parts at step " << i + 1;
  EXPECT_EQ(skipped.heard, walked.heard);
}

INSTANTIATE_TEST_SUITE_P(
    Pokes, Disturbed,
    ::testing::Values(Disturbance{"Nothing", [](Course&) {}},
                      Disturbance{"ABoxDroppedOnTheStack",
                                  [](Course&) {
                                    Rigidbody& b = GameObject::Create("Dropped").AddComponent<Rigidbody>();
                                    b.transform().SetPosition({0.2f, 5, 0});
                                    b.gameObject().AddComponent<BoxCollider>();
                                  }},
                      Disturbance{"AnImpulse",
                                  [](Course& c) {
                                    c.boxes[2]->AddForce({0, 3, 1}, ForceMode::Impulse);
                                  }},
                      Disturbance{"AVelocity",
                                  [](Course& c) {
                                    c.boxes[3]->SetVelocity({1, 2, 0});
                                  }},
                      Disturbance{"AWakeUpAlone", [](Course& c) { c.boxes[0]->WakeUp(); }},
                      Disturbance{"TheStackDestroyedFromBelow",
                                  [](Course& c) {
                                    for (Rigidbody* b : c.boxes)
                                      if (b && b->gameObject().name() == "Stacked") {
                                        Object::DestroyImmediate(b->gameObject());
                                        std::erase(c.boxes, b);
                                        return;
                                      }
                                  }},
                      Disturbance{"TheStepMovedAside",
                                  [](Course& c) {
                                    c.step->transform().Translate({0.4f, 0, 0});
                                  }},
                      // The box on it sleeps on in the air: the broad phase drops their pair in a later step.
                      Disturbance{"TheStepMovedFarAway",
                                  [](Course& c) {
                                    c.step->transform().Translate({0, 0, 30});
                                  }},
                      Disturbance{"TheStepTakenAway",
                                  [](Course& c) { c.step->GetComponent<BoxCollider>()->SetEnabled(false); }},
                      Disturbance{"ARayCast",
                                  [](Course&) {
                                    (void)Physics::Raycast({0, 10, 0}, {0, -1, 0});
                                  }},
                      Disturbance{"GravityTurned",
                                  [](Course&) {
                                    Physics::SetGravity({1, -9.81f, 0});
                                  }},
                      Disturbance{"ABoxSwitchedOffAndOn",
                                  [](Course& c) {
                                    c.boxes[4]->gameObject().SetActive(false);
                                    c.boxes[4]->gameObject().SetActive(true);
                                  }},
                      Disturbance{"ABoxMadeKinematic",
                                  [](Course& c) { c.boxes[3]->SetIsKinematic(!c.boxes[3]->isKinematic()); }},
                      // Broken the first time, made again the second.
                      Disturbance{"AHingeBrokenAndMadeAgain",
                                  [](Course& c) {
                                    GameObject& b = c.boxes[7]->gameObject();
                                    if (auto* hinge = b.GetComponent<HingeJoint>())
                                      Object::DestroyImmediate(*hinge);
                                    else
                                      b.AddComponent<HingeJoint>().connectedBody = *c.boxes[6];
                                  }},
                      Disturbance{"ALayerThatMissesTheGround",
                                  [](Course& c) {
                                    Physics::IgnoreLayerCollision(0, 5);
                                    c.boxes[5]->gameObject().SetLayer(5);
                                  }},
                      Disturbance{"AShortStep",
                                  [](Course&) { PhysicsWorld::Current().PhysicsStep(0.005f); }}),
    ByName());

}  // namespace
}  // namespace kb::testing
