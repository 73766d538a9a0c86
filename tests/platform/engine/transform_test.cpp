// Placement of objects: local and world values through parents, re-parenting, Euler angles.
#include <array>

#include "engine_fixture.h"

using namespace kb;

namespace {

// Sines and cosines of angles such as 90 degrees are not exact in float, so computed components
// are compared within this margin.
constexpr float kTol = 1e-4f;

// Each component has its own non-fatal check, so one failure still reports the other axes and lets
// a table loop go on. The text in what tells which case failed.
void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, kTol) << what;
  EXPECT_NEAR(actual.y, expected.y, kTol) << what;
  EXPECT_NEAR(actual.z, expected.z, kTol) << what;
}

class Transforms : public kbtest::EngineTest {};

// A child's world placement from its parent's placement and its own local values.
struct Placement {
  const char* name;
  Vector3 parentPosition, parentEuler, parentScale;
  Vector3 childLocal;
  // Serves both ways: as the expected result of the child's local position, and as the input that
  // must map back to childLocal.
  Vector3 childWorld;
};

TEST_F(Transforms, WorldPositionsFollowTheParent) {
  // The order is scale, then rotation, then translation. In "all", (0,0,1) is scaled to (0,0,2),
  // turned by 180 degrees to (0,0,-2) and moved by (1,1,1) to (1,1,-1). In "scaled", (1,1,1)
  // becomes (2,3,4) and then (2,4,4).
  const Placement cases[] = {
      {"identity", {}, {}, Vector3::one(), {1, 2, 3}, {1, 2, 3}},
      {"moved", {10, 0, -5}, {}, Vector3::one(), {1, 2, 3}, {11, 2, -2}},
      {"yaw 90 turns forward to right", {}, {0, 90, 0}, Vector3::one(), {0, 0, 1}, {1, 0, 0}},
      {"pitch 90 turns forward down", {}, {90, 0, 0}, Vector3::one(), {0, 0, 1}, {0, -1, 0}},
      {"roll 90 turns right up", {}, {0, 0, 90}, Vector3::one(), {1, 0, 0}, {0, 1, 0}},
      {"scaled", {0, 1, 0}, {}, {2, 3, 4}, {1, 1, 1}, {2, 4, 4}},
      {"all", {1, 1, 1}, {0, 180, 0}, {2, 2, 2}, {0, 0, 1}, {1, 1, -1}},
  };
  for (const Placement& c : cases) {
    GameObject& parent = GameObject::Create("parent");
    GameObject& child = GameObject::Create("child");
    parent.transform().SetPosition(c.parentPosition);
    parent.transform().SetEulerAngles(c.parentEuler);
    parent.transform().SetLocalScale(c.parentScale);
    // With false the child keeps its local values, so its world placement comes from the parent
    // and the local position set next.
    child.transform().SetParent(&parent.transform(), false);
    child.transform().SetLocalPosition(c.childLocal);
    ExpectNear(child.transform().position(), c.childWorld, c.name);
    ExpectNear(parent.transform().InverseTransformPoint(c.childWorld), c.childLocal, c.name);
    // Writing a world position under a parent has to be turned into a local one. In "scaled" the
    // target (2,5,4) needs local y (5 - 1) / 3, so ignoring the parent's offset or scale would
    // show up in the read below.
    child.transform().SetPosition(c.childWorld + Vector3(0, 1, 0));
    ExpectNear(child.transform().position(), c.childWorld + Vector3(0, 1, 0), c.name);
  }
}

TEST_F(Transforms, ReparentingKeepsTheWorldPlacementOrTheLocalValues) {
  GameObject& parent = GameObject::Create("parent");
  parent.transform().SetPositionAndRotation({5, 0, 0}, Quaternion::Euler(0, 90, 0));
  // The scale is uniform on purpose for this test: a turned child under an uneven scale would be
  // skewed, and no plain scale could then restore its world shape exactly.
  parent.transform().SetLocalScale({2, 2, 2});
  for (bool stays : {true, false}) {
    GameObject& child = GameObject::Create("child");
    child.transform().SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(10, 20, 30));
    child.transform().SetParent(&parent.transform(), stays);
    if (stays) {
      ExpectNear(child.transform().position(), {1, 2, 3}, "world position kept");
      ExpectNear(child.transform().eulerAngles(), {10, 20, 30}, "world rotation kept");
      // The parent doubles everything, so a world scale of one means the child's local scale was
      // halved.
      ExpectNear(child.transform().lossyScale(), Vector3::one(), "world scale kept");
    } else {
      ExpectNear(child.transform().localPosition(), {1, 2, 3}, "local position kept");
      // Local (1,2,3) doubles to (2,4,6). Yaw 90 sends z to +x and x to -z, giving (6,4,-2), and
      // the parent's position makes it (11,4,-2).
      ExpectNear(child.transform().position(), {5 + 3 * 2, 2 * 2, -1 * 2}, "moved with the parent");
    }
    // Detaching also leaves the shared parent without children before the next pass.
    child.transform().SetParent(nullptr, true);
    EXPECT_EQ(child.transform().parent(), nullptr);
  }
}

// World values are kept between reads: each change above an object must still reach it, and a
// read in between must not leave a stale value behind.
struct ChangeAbove {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing; they get
  // the transforms as arguments.
  void (*change)(Transform& grandparent, Transform& parent);
  Vector3 grandchildWorld;
};

TEST_F(Transforms, WorldValuesReadEarlierFollowEveryChangeAbove) {
  // Each case starts afresh with the grandchild at (1,0,4): one to the right of a parent that sits
  // on the grandparent at (0,0,4). Turning the grandparent by 90 degrees sends that offset to
  // (0,0,-1), hence (0,0,3). Tripling its scale gives (3,0,4). Taking the parent out drops the
  // grandparent's offset and leaves (1,0,0).
  const ChangeAbove cases[] = {
      {"grandparent moved",
       [](Transform& g, Transform&) {
         g.SetLocalPosition({0, 5, 0});
       },
       {1, 5, 0}},
      {"grandparent turned",
       [](Transform& g, Transform&) {
         g.SetLocalEulerAngles({0, 90, 0});
       },
       {0, 0, 3}},
      {"grandparent scaled",
       [](Transform& g, Transform&) {
         g.SetLocalScale({3, 3, 3});
       },
       {3, 0, 4}},
      {"parent moved",
       [](Transform&, Transform& p) {
         p.SetPosition({0, 0, 2});
       },
       {1, 0, 2}},
      {"parent taken out, keeping its local values",
       [](Transform&, Transform& p) { p.SetParent(nullptr, false); },
       {1, 0, 0}},
  };
  for (const ChangeAbove& c : cases) {
    GameObject& grandparent = GameObject::Create("grandparent");
    GameObject& parent = GameObject::Create("parent");
    GameObject& grandchild = GameObject::Create("grandchild");
    grandparent.transform().SetLocalPosition({0, 0, 4});
    parent.transform().SetParent(&grandparent.transform(), false);
    grandchild.transform().SetParent(&parent.transform(), false);
    grandchild.transform().SetLocalPosition({1, 0, 0});
    // Read every derived value once so that each is kept.
    ExpectNear(grandchild.transform().position(), {1, 0, 4}, c.name);
    (void)grandchild.transform().rotation();
    (void)grandchild.transform().lossyScale();
    (void)grandchild.transform().worldToLocalMatrix();
    // The change has to come after the reads above. Without them there would be no earlier value
    // that could go stale, and the checks below would prove less.
    c.change(grandparent.transform(), parent.transform());
    ExpectNear(grandchild.transform().position(), c.grandchildWorld, c.name);
    // The local origin must land on the object's position, which ties the point transform to the
    // position read on the line before.
    ExpectNear(grandchild.transform().TransformPoint({0, 0, 0}), c.grandchildWorld, c.name);
    ExpectNear(grandchild.transform().InverseTransformPoint(c.grandchildWorld), {0, 0, 0}, c.name);
    // The world image of the local X axis, built from rotation and scale alone. Comparing it with
    // TransformPoint catches a matrix that was refreshed while the rotation or scale was not, or
    // the reverse. With the grandparent turned it is (0,0,-1), with it scaled (3,0,0).
    const Vector3 worldX =
        grandchild.transform().rotation() * Vector3::right() * grandchild.transform().lossyScale().x;
    ExpectNear(grandchild.transform().TransformPoint({1, 0, 0}) - c.grandchildWorld, worldX, c.name);
  }
}

// A run of moves above an object, with one read of the object (or of the one between) after the
// first move: whatever was read then must change again with the moves after it. The reads cover
// both holders of a stamp: a kept world value, and a reader of changeStamp() such as physics.
struct ReadBetweenMoves {
  const char* name;
  uint64_t (*read)(const Transform& parent, const Transform& grandchild);  // a stamp held, or 0
  bool heldByGrandchild;  // the stamp returned is the grandchild's, else the parent's
};

// Each case builds a chain, moves it, reads one value, moves the root again and compares the
// result with a chain that had no read before its moves. Only one kind of read happens per case,
// so a value that fails to follow can be traced to that read.
TEST_F(Transforms, ARunOfMovesReachesWhateverWasReadBetweenThem) {
  const ReadBetweenMoves cases[] = {
      {"grandchild's stamp", [](const Transform&, const Transform& g) { return g.changeStamp(); }, true},
      {"parent's stamp", [](const Transform& p, const Transform&) { return p.changeStamp(); }, false},
      {"grandchild's position",
       [](const Transform&, const Transform& g) {
         (void)g.position();
         // Zero tells the loop that this case holds no stamp, so only the final values are
         // compared.
         return uint64_t{0};
       },
       true},
      {"grandchild's rotation",
       [](const Transform&, const Transform& g) {
         (void)g.rotation();
         return uint64_t{0};
       },
       true},
      {"grandchild's scale",
       [](const Transform&, const Transform& g) {
         (void)g.lossyScale();
         return uint64_t{0};
       },
       true},
      {"grandchild's inverse",
       [](const Transform&, const Transform& g) {
         (void)g.worldToLocalMatrix();
         return uint64_t{0};
       },
       true},
      {"parent's matrix",
       [](const Transform& p, const Transform&) {
         (void)p.localToWorldMatrix();
         return uint64_t{0};
       },
       false},
  };
  // The second run of moves, all at the top; a chain built afresh and moved the same way is the
  // oracle.
  auto place = [](Transform& root) {
    // Position with rotation and scale are set by separate calls, so more than one change follows
    // the read.
    root.SetPositionAndRotation({20, 1, 0}, Quaternion::Euler(0, 30, 0));
    root.SetLocalScale({2, 2, 2});
  };
  // Builds root, parent and grandchild with fixed local values below the root. The pitch on the
  // parent and the offset on the grandchild make the final position depend on rotation as well as
  // translation.
  auto chain = [](const char* name) {
    Transform& root = GameObject::Create(name).transform();
    Transform& parent = GameObject::Create("parent").transform();
    Transform& grandchild = GameObject::Create("grandchild").transform();
    parent.SetParent(&root, false);
    parent.SetLocalPositionAndRotation({1, 0, 0}, Quaternion::Euler(10, 0, 0));
    grandchild.SetParent(&parent, false);
    grandchild.SetLocalPosition({0, 1, 0});
    return std::array<Transform*, 3>{&root, &parent, &grandchild};
  };
  auto fresh = chain("fresh");
  // The reference chain gets its moves before anything on it is read, and it is not moved again,
  // so every case can compare against it.
  place(*fresh[0]);
  for (const ReadBetweenMoves& c : cases) {
    auto [root, parent, grandchild] = chain(c.name);
    root->SetPosition({10, 0, 0});
    // This is the position the parent already has from chain(), so the local values below the root
    // still match the reference. The root's own position from the line before is overwritten by
    // place().
    parent->SetLocalPosition({1, 0, 0});
    const uint64_t held = c.read(*parent, *grandchild);
    place(*root);
    if (held != 0) {
      // The stamp must differ from the one held before the moves, or a reader that compares stamps
      // would miss them.
      EXPECT_NE((c.heldByGrandchild ? grandchild : parent)->changeStamp(), held) << c.name;
    }
    // Exact equality works here, without a tolerance, because both chains end with the same local
    // values and go through the same calculations.
    EXPECT_EQ(grandchild->position(), fresh[2]->position()) << c.name;
    EXPECT_EQ(grandchild->rotation(), fresh[2]->rotation()) << c.name;
    EXPECT_EQ(grandchild->lossyScale(), fresh[2]->lossyScale()) << c.name;
    EXPECT_EQ(grandchild->InverseTransformPoint({1, 2, 3}), fresh[2]->InverseTransformPoint({1, 2, 3}))
        << c.name;
    EXPECT_EQ(parent->TransformPoint({1, 2, 3}), fresh[1]->TransformPoint({1, 2, 3})) << c.name;
  }
}

TEST_F(Transforms, ChildrenKeepAnOrderThatCanBeChanged) {
  GameObject& parent = GameObject::Create("parent");
  std::vector<Transform*> kids;
  for (const char* n : {"a", "b", "c"}) {
    kids.push_back(&GameObject::Create(n).transform());
    kids.back()->SetParent(&parent.transform());
  }
  // From a, b, c this gives c, a, b. Moving a to index 1 on the next line puts it where it already
  // is, so the order stays "cab" and b is at index 2.
  kids[2]->SetAsFirstSibling();
  kids[0]->SetSiblingIndex(1);
  std::string order;
  for (Transform* t : parent.transform().children()) order += t->name();
  EXPECT_EQ(order, "cab");
  EXPECT_EQ(kids[1]->GetSiblingIndex(), 2);
  EXPECT_EQ(parent.transform().Find("b"), kids[1]);
  EXPECT_EQ(parent.transform().Find("zz"), nullptr);

  // The tree is now parent with c and b, and a below b, so a is reached by the path "b/a" from the
  // parent.
  kids[0]->SetParent(&kids[1]->gameObject().transform());
  EXPECT_EQ(parent.transform().Find("b/a"), kids[0]);
  parent.transform().SetParent(kids[0]);  // into its own subtree: refused
  EXPECT_EQ(parent.transform().parent(), nullptr);
  // Exactly one error also shows that the valid moves and the failed Find above logged none.
  EXPECT_EQ(Logged(LogLevel::Error).size(), 1u);
}

TEST_F(Transforms, EulerAnglesRoundTripInZeroTo360) {
  // The set includes pitches at and near the poles, such as 270 and 89, where yaw and roll turn
  // about nearly the same axis and different triples can describe the same rotation.
  const Vector3 cases[] = {{0, 0, 0},       {30, 0, 0},  {0, 45, 0},   {0, 0, 60},    {10, 20, 30},
                           {300, 200, 100}, {89, 10, 5}, {270, 90, 0}, {45, 359, 181}};
  for (Vector3 e : cases) {
    Vector3 back = Quaternion::Euler(e).eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      // The range is half open: a full turn has to come back as 0, not 360.
      EXPECT_LT(back[i], 360.0f);
    }
    // Rotations are compared instead of the triples, since the angles that come back may differ
    // from those put in and still mean the same turn.
    float angle = Quaternion::Angle(Quaternion::Euler(back), Quaternion::Euler(e));
    EXPECT_LT(angle, 0.05f) << e.x << " " << e.y << " " << e.z;
  }
  ExpectNear(Quaternion::Euler(-30, 0, 0).eulerAngles(), {330, 0, 0}, "negative angles wrap");
}

TEST_F(Transforms, DirectionsAndLookRotationAgree) {
  GameObject& o = GameObject::Create("o");
  // Looking along +x equals a yaw of 90 degrees: up stays put, and right swings from +x to -z.
  o.transform().SetRotation(Quaternion::LookRotation({1, 0, 0}));
  ExpectNear(o.transform().forward(), {1, 0, 0}, "forward");
  ExpectNear(o.transform().up(), {0, 1, 0}, "up");
  ExpectNear(o.transform().right(), {0, 0, -1}, "right");
  ExpectNear(Quaternion::FromToRotation({0, 0, 1}, {0, 1, 0}) * Vector3(0, 0, 1), {0, 1, 0}, "from-to");
  // The turn is added to the one already there: 90 + 90 degrees of yaw leave forward at -z.
  o.transform().Rotate({0, 90, 0});
  ExpectNear(o.transform().forward(), {0, 0, -1}, "rotated about its own up");
  uint64_t stamp = o.transform().changeStamp();
  o.transform().Translate({0, 1, 0});
  // The check asks for a larger stamp, not just a different one, so a stamp must grow with a
  // change.
  EXPECT_GT(o.transform().changeStamp(), stamp);
}

}  // namespace
