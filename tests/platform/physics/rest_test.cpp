// A world at rest (everything asleep, nothing done to it since) steps without walking its
// objects, pairs and manifolds. Whatever then disturbs it, it must go on exactly as a world that
// walked everything at every step: the same Bullet state to the bit (island tags, companion ids,
// hit fractions, deactivation times, the broad phase's trees, stages and pair order, every
// manifold point) and the same poses and contact hooks in the scene.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <ostream>
#include <random>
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

// Everything of Bullet's that a step reads or writes but the broad phase's trees, and the
// scene's poses.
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
  for (const auto& b : w.bodies) {
    const Transform& t = b->component->transform();
    h.Add(t.position());
    h.Add(t.rotation());
  }
  return h.value();
}

// The broad phase's trees and counts: what its steps owed by steps at rest leave as they were.
uint64_t BroadphaseState(const btDbvtBroadphase& bp) {
  StateHash h;
  h.Add(bp.m_stageCurrent);
  h.Add(bp.m_fixedleft);
  h.Add(bp.m_cid);
  h.Add(bp.m_pid);
  h.Add(bp.m_newpairs);
  h.Add(bp.m_needcleanup);
  h.Add(bp.m_updates_call);
  h.Add(bp.m_updates_done);
  h.Add(bp.m_updates_ratio);
  for (const btDbvt& set : bp.m_sets) {
    h.Add(set.m_leaves);
    h.Add(set.m_opath);
    HashTree(h, set.m_root);
  }
  for (const btDbvtProxy* stage : bp.m_stageRoots)
    for (const btDbvtProxy* p = stage; p; p = p->links[1]) h.Add(p->m_uniqueId);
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
  // After each step: the world's state, and the broad phase's while it owes no step (0 when it does).
  struct Traces {
    std::vector<uint64_t> world, broadphase;
    uint64_t owedSteps = 0;  // steps after which the broad phase owed some
  };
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

  // Steps until everything sleeps (new bodies join the world at the first step), then `rest`
  // more, and records the state after each step.
  void Settle(Traces& trace, int rest) {
    for (int i = 0; i < 1000 && (i == 0 || world().awakeBodyCount() > 0); ++i) Trace(trace);
    Trace(trace, rest);
  }
  void Trace(Traces& trace, int steps = 1) {
    physics_detail::WorldImpl& w = world().impl();
    for (int i = 0; i < steps; ++i) {
      Steps(1);
      trace.world.push_back(WorldState(w));
      const bool owes = w.world.broadphaseStepsOwed() > 0;
      trace.broadphase.push_back(owes ? 0 : BroadphaseState(w.broadphase));
      trace.owedSteps += owes;
    }
  }
  // One play of the course: its traces, the hooks heard, and how it ended.
  struct Run {
    Traces trace;
    std::vector<uint64_t> heard;
    uint64_t stepsAtRest = 0;
    uint64_t broadphaseAtEnd = 0;         // with every step it owed taken
    uint64_t resortingWhenDisturbed = 0;  // settled objects still to re-sort when first disturbed
  };
  // A fresh engine, skipping at rest or walking every step, and the course built in it.
  physics_detail::WorldImpl& Begin(bool skipAtRest, Course& course) {
    Restart();
    physics_detail::WorldImpl& w = world().impl();
    w.skipAtRest = skipAtRest;
    course = Build();
    return w;
  }
  void Finish(physics_detail::WorldImpl& w, const Course& course, Run& run) {
    run.heard = Heard(course);
    run.stepsAtRest = w.stepsAtRest;
    w.world.CatchUpBroadphase();
    run.broadphaseAtEnd = BroadphaseState(w.broadphase);
  }
  static void ExpectSamePlay(const Run& walked, const Run& skipped) {
    EXPECT_EQ(walked.stepsAtRest, 0u);
    EXPECT_GT(skipped.stepsAtRest, 0u) << "the course never came to rest";
    ASSERT_EQ(skipped.trace.world.size(), walked.trace.world.size());
    for (size_t i = 0; i < walked.trace.world.size(); ++i) {
      ASSERT_EQ(skipped.trace.world[i], walked.trace.world[i]) << "the state parts at step " << i + 1;
      if (skipped.trace.broadphase[i] != 0) {
        ASSERT_EQ(skipped.trace.broadphase[i], walked.trace.broadphase[i])
            << "the broad phase parts at step " << i + 1;
      }
    }
    EXPECT_EQ(skipped.broadphaseAtEnd, walked.broadphaseAtEnd);
    EXPECT_EQ(skipped.heard, walked.heard);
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
  // Settles the course and disturbs it while the broad phase is still re-sorting the settled
  // objects; settles it again, rests long enough for the broad phase to finish, disturbs it again.
  Run Play(bool skipAtRest) {
    Course c;
    physics_detail::WorldImpl& w = Begin(skipAtRest, c);
    Run run;
    Settle(run.trace, 6);
    run.resortingWhenDisturbed =
        static_cast<uint64_t>(w.broadphase.m_fixedleft);  // as it stands, steps owed or not
    GetParam().poke(c);
    Settle(run.trace, 40);
    GetParam().poke(c);
    Trace(run.trace, 200);
    Finish(w, c, run);
    return run;
  }
};

TEST_P(Disturbed, AWorldThatSkippedItsRestingStepsGoesOnAsOneThatWalkedThem) {
  const Run walked = Play(false);
  const Run skipped = Play(true);
  EXPECT_GT(skipped.stepsAtRest, 40u) << "the course never came to rest for long";
  EXPECT_GT(skipped.trace.owedSteps, 40u) << "the broad phase never owed a step";
  EXPECT_GT(walked.resortingWhenDisturbed, 0u) << "not disturbed while the broad phase re-sorted";
  ExpectSamePlay(walked, skipped);
}

const Disturbance kDisturbances[] = {
    Disturbance{"Nothing", [](Course&) {}},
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
    Disturbance{"AShortStep", [](Course&) { PhysicsWorld::Current().PhysicsStep(0.005f); }}};

INSTANTIATE_TEST_SUITE_P(Pokes, Disturbed, ::testing::ValuesIn(kDisturbances), ByName());

// Disturbances one after another, each of a kind and after a rest drawn at random (so some come
// while the broad phase still re-sorts, some long after), every kind but the one that destroys:
// a run of them must play as in a world that walked every step.
class Sequence : public AtRest, public ::testing::WithParamInterface<unsigned> {
 protected:
  Run Play(bool skipAtRest) {
    Course c;
    physics_detail::WorldImpl& w = Begin(skipAtRest, c);
    std::vector<const Disturbance*> kinds;
    for (const Disturbance& d : kDisturbances)
      if (std::string(d.name) != "TheStackDestroyedFromBelow") kinds.push_back(&d);
    std::mt19937 draw(GetParam());
    Run run;
    for (int k = 0; k < 12; ++k) {
      Settle(run.trace, static_cast<int>(draw() % 40));
      kinds[draw() % kinds.size()]->poke(c);
    }
    Trace(run.trace, 200);
    Finish(w, c, run);
    return run;
  }
};

TEST_P(Sequence, DisturbancesAtRandomMomentsPlayAsInAWorldThatWalkedEveryStep) {
  const Run walked = Play(false);
  const Run skipped = Play(true);
  ExpectSamePlay(walked, skipped);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Sequence, ::testing::Values(1u, 2u, 3u, 4u),
                         [](const ::testing::TestParamInfo<unsigned>& p) {
                           return "Seed" + std::to_string(p.param);
                         });

}  // namespace
}  // namespace kb::testing
