// The finish line: the shuffled stack of multiplier blocks on the ending block, and the bullet
// that completes the level.
#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>
#include <set>

#include "game/LevelEnder.h"
#include "game/LevelManager.h"
#include "game/MultiplierReporter.h"
#include "platform/graphics.h"
#include "platform/physics.h"
#include "platform/services/analytics/recorder.h"
#include "support/headless_game.h"

namespace kb::test {
namespace {

// Builds finish lines and checks the stack, then shoots at the one in the shipped game.
// `StackTest` makes a `LevelEnder` in code, steps one frame so that it builds its blocks, and
// reads them back as children of the container. `BrokenTemplateTest` reuses that path with
// templates lacking one required part. `FinishLineTest` loads the real scene, starts play and
// launches balls at the blocks, then follows a hit through the label, the level state and the
// analytics call. Blocks are shuffled, so the checks look them up by multiplier or by reporter and
// do not assume an order.
constexpr const char* kShippedBlock = "templates/finish/MultiplierBlock.json";

// A small dynamic ball with the given tag, flying at `target` from 3 units in front of it.
GameObject& Launch(const std::string& tag, Vector3 target) {
  GameObject& ball = GameObject::Create(tag);
  ball.SetTag(tag);
  ball.SetLayer(tag == "Bullet" ? 9 : 6);
  ball.transform().SetPosition(target + Vector3{0, 0, -3});
  ball.AddComponent<SphereCollider>().SetRadius(0.1f);
  Rigidbody& body = ball.AddComponent<Rigidbody>();
  // Without gravity the ball flies straight along +z and meets the point it was aimed at.
  body.SetUseGravity(false);
  // At 30 units per second the 3 units take 0.1 s, well inside the 0.5 s the tests step after a
  // launch.
  body.SetVelocity({0, 0, 30});
  return ball;
}

// A finish line built in code on the shipped block template (or another one).
class StackTest : public ::testing::Test {
 protected:
  // Nothing is stacked when this returns: the ender builds during the next frame, so callers must
  // call `StepFrames(1)` before reading `Stack`. The fields are filled after `AddComponent`, which
  // is in time for that frame. A null `pfb` selects the shipped template.
  LevelEnder& MakeEnder(std::vector<MultiplierBlock> blocks, GameObject* pfb = nullptr) {
    GameObject& ending = GameObject::Create("Ending");
    GameObject& container = GameObject::Create("FinishLine");
    container.transform().SetParent(&ending.transform());
    container.transform().SetLocalPosition({0, 0, 4});
    LevelEnder& ender = ending.AddComponent<LevelEnder>();
    ender.multiplierBlocks = std::move(blocks);
    ender.multiplierBlockPfb = pfb ? pfb : ShippedTemplate();
    ender.multiplierBlocksContainer = container.transform();
    return ender;
  }
  GameObject* ShippedTemplate() {
    LoadResult result;
    GameObject* pfb = game.engine().assets().LoadTemplate(kShippedBlock, &result);
    EXPECT_TRUE(result.ok()) << result.error;
    return pfb;
  }
  // Children come in stacking order, bottom block first, which is what lets the tests compare
  // their heights by position in the list.
  static std::vector<Transform*> Stack(const LevelEnder& ender) {
    return ender.multiplierBlocksContainer->children();
  }
  // The last value is the label's text size, the same for each entry made here; the labelling test
  // expects it back as `fontSize`.
  static MultiplierBlock Entry(int multiplier, float height, Color color = Color::white()) {
    return MultiplierBlock{Material{color, ""}, multiplier, height, 0.75f};
  }

  HeadlessGame game;
};

TEST_F(StackTest, BlocksStackWithoutGapsInEveryShuffledOrder) {
  // The tall block of (2, 1), (3, 1), (5, 2) at the bottom, in the middle or on top.
  const std::map<int, std::vector<float>> centresByTallPlace{
      {0, {1.0f, 2.5f, 3.5f}}, {1, {0.5f, 2.0f, 3.5f}}, {2, {0.5f, 1.5f, 3.0f}}};
  // Collects the distinct orders seen over all rounds. With fair shuffles a given order would miss
  // all 40 rounds with a chance of (5/6)^40, about 0.07%.
  std::set<std::vector<int>> orders;
  for (int round = 0; round < 40; ++round) {
    // Each centre is the height already stacked plus half the block's own. With the tall block in
    // the middle: 0 + 0.5 = 0.5, then 1 + 1 = 2, then 3 + 0.5 = 3.5.
    LevelEnder& ender = MakeEnder({Entry(2, 1), Entry(3, 1), Entry(5, 2)});
    game.StepFrames(1);
    const std::vector<Transform*> stack = Stack(ender);
    ASSERT_EQ(stack.size(), 3u);
    std::vector<int> order;
    std::vector<float> centres;
    for (Transform* block : stack) {
      order.push_back(block->GetComponentInChildren<MultiplierReporter>()->multiplier);
      centres.push_back(block->localPosition().y);
      EXPECT_EQ(block->localPosition().x, 0.0f);
      EXPECT_EQ(block->localPosition().z, 0.0f);
    }
    // Multiplier 5 belongs to the one entry of height 2, so its place in the order selects the
    // expected row.
    const int tall = static_cast<int>(std::find(order.begin(), order.end(), 5) - order.begin());
    // Exact comparison of floats works here because the heights and their halves are multiples of
    // 0.5, which binary floats hold without rounding.
    EXPECT_EQ(centres, centresByTallPlace.at(tall)) << "tall block at " << tall;
    orders.insert(order);
    // Takes the container and its blocks along at once, so finish lines do not pile up over the
    // rounds.
    Object::DestroyImmediate(ender.gameObject());
  }
  // Three distinct blocks have 3! = 6 orders; fewer would mean that the shuffle leaves some out.
  EXPECT_EQ(orders.size(), 6u) << "every order of three blocks turns up";
}

TEST_F(StackTest, EachBlockIsLabelledSizedAndReportsItsOwnMultiplier) {
  // The two entries differ in multiplier and height, so a block that mixed values from both would
  // show up whichever way the shuffle falls.
  LevelEnder& ender = MakeEnder({Entry(10, 1.5f, Color{1, 0, 0, 1}), Entry(2, 0.5f, Color{0, 1, 0, 1})});
  game.StepFrames(1);
  for (Transform* block : Stack(ender)) {
    const auto* reporter = block->GetComponentInChildren<MultiplierReporter>();
    ASSERT_NE(reporter, nullptr);
    const auto* label = block->GetComponentInChildren<TextMesh>();
    ASSERT_NE(label, nullptr);
    // The reporter must point at the label of its own copy, since this is the object it hides when
    // the block is hit.
    EXPECT_EQ(reporter->multiplierText.Get(), &label->gameObject());
    EXPECT_EQ(label->fontSize, 0.75f);
    const float height = reporter->multiplier == 10 ? 1.5f : 0.5f;
    EXPECT_EQ(label->text, reporter->multiplier == 10 ? "x10" : "x2");
    // The second direct child is the bar, and it alone carries the height. Scaling the whole block
    // instead would stretch the label with it.
    EXPECT_EQ(block->GetChild(1).localScale(), (Vector3{1, height, 1}));
  }
}

TEST_F(StackTest, EveryMeshTakesTheEntrysOneMaterialInactiveOnesToo) {
  // A template whose bar hides a mesh with two slots under an inactive child.
  GameObject& pfb = GameObject::Create("TwoSlotBlock");
  GameObject& label = GameObject::Create("Label");
  label.AddComponent<TextMesh>();
  // The label has to be parented before the bar: the ender takes the second direct child as the
  // bar, so child order is part of the template's contract.
  label.transform().SetParent(&pfb.transform());
  GameObject& bar = GameObject::Create("Bar");
  bar.transform().SetParent(&pfb.transform());
  bar.AddComponent<MeshRenderer>();
  bar.AddComponent<BoxCollider>();
  bar.AddComponent<MultiplierReporter>();
  GameObject& hidden = GameObject::Create("Hidden");
  hidden.transform().SetParent(&bar.transform());
  // Two slots, one of them textured, show that the whole material list is replaced and not just
  // its first slot or its colour.
  hidden.AddComponent<MeshRenderer>().materials = {Material{Color::white(), "a.png"}, Material{}};
  hidden.SetActive(false);

  const Material red{Color{1, 0, 0, 1}, ""};
  LevelEnder& ender = MakeEnder({Entry(3, 1, red.color)}, &pfb);
  game.StepFrames(1);
  ASSERT_EQ(Stack(ender).size(), 1u);
  GameObject& copy = Stack(ender)[0]->gameObject();
  copy.SetActive(true);
  // The argument `true` includes inactive objects; without it the mesh under `Hidden` would be
  // left out and the count would be 1.
  const std::vector<MeshRenderer*> meshes = copy.GetComponentsInChildren<MeshRenderer>(true);
  ASSERT_EQ(meshes.size(), 2u);
  for (const MeshRenderer* mesh : meshes) EXPECT_EQ(mesh->materials, std::vector<Material>{red});
}

// One template with a part left out. The three flags say which parts are present, and `missing` is
// the text the logged error must contain to name the absent one. `name` serves as both the
// template's name and the test's suffix.
struct BrokenTemplate {
  const char* name;
  bool label, reporter, bar;
  const char* missing;
};

// GoogleTest finds this overload by argument lookup and prints the name in failure messages, where
// it would otherwise dump the struct's bytes.
void PrintTo(const BrokenTemplate& c, std::ostream* os) {
  *os << c.name;
}

// `StackTest` already derives from `Test`, so just the parameter interface is added;
// `TestWithParam` would bring in a second `Test` base.
class BrokenTemplateTest : public StackTest, public ::testing::WithParamInterface<BrokenTemplate> {};

TEST_P(BrokenTemplateTest, BuildsNoStackAndNamesTheTemplate) {
  const BrokenTemplate& c = GetParam();
  GameObject& pfb = GameObject::Create(c.name);
  // This child is there in each case, with or without a label, so the bar becomes the second child
  // when present and leaving it out really leaves one child.
  GameObject& first = GameObject::Create("First");
  first.transform().SetParent(&pfb.transform());
  if (c.label) first.AddComponent<TextMesh>();
  if (c.bar) GameObject::Create("Bar").transform().SetParent(&pfb.transform());
  // The reporter sits on the root, so the case without a bar still has one and fails for the bar
  // alone.
  if (c.reporter) pfb.AddComponent<MultiplierReporter>();

  // Two entries but one expected error: the template is judged once for the stack, not once per
  // block.
  LevelEnder& ender = MakeEnder({Entry(2, 1), Entry(3, 1)}, &pfb);
  game.StepFrames(1);
  EXPECT_TRUE(Stack(ender).empty());
  ASSERT_EQ(game.log().Count(LogLevel::Error), 1) << game.log().Dump();
  const std::string error = game.log().lines(LogLevel::Error)[0].text;
  EXPECT_THAT(error, ::testing::HasSubstr(std::string("\"") + c.name + "\""));
  EXPECT_THAT(error, ::testing::HasSubstr(c.missing));
}

// The lambda turns each case's name into the test suffix, so names here must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Contract, BrokenTemplateTest,
                         ::testing::Values(BrokenTemplate{"NoLabel", false, true, true, "text label"},
                                           BrokenTemplate{"NoReporter", true, false, true,
                                                          "MultiplierReporter"},
                                           BrokenTemplate{"NoBar", true, true, false, "second direct child"}),
                         [](const auto& param) { return std::string(param.param.name); });

// An empty list is a valid finish line without multipliers, unlike a broken template, so it must
// not log an error.
TEST_F(StackTest, NoEntriesBuildNothingAndSayNothing) {
  LevelEnder& ender = MakeEnder({});
  game.StepFrames(1);
  EXPECT_TRUE(Stack(ender).empty());
  EXPECT_EQ(game.log().Count(LogLevel::Error), 0);
}

// The shipped game: level 1 in play, with the finish line of its ending block.
class FinishLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.LoadScene(0));
    game.StepFrames(2);  // assembly, then the finish line's first frame
    ASSERT_TRUE(LevelManager::instance);
    // A completion counts just while the level is in play, so without this call the bullets would
    // hide labels and complete nothing.
    LevelManager::instance->StartLevelPlay();
    reporters = GameObject::FindWithTag("Level")->GetComponentsInChildren<MultiplierReporter>();
    // The tests index `reporters` up to 2 and also look at the blocks left over, so a shorter
    // stack has to stop them here.
    ASSERT_GE(reporters.size(), 4u);
  }
  // The middle of a block's struck face.
  static Vector3 FaceOf(const MultiplierReporter& r) { return r.transform().position(); }

  // Declared before the game, so it is in place when the game starts and is destroyed after it.
  analytics::Recorder rec;
  HeadlessGame game;
  // Borrowed from the loaded level and valid as long as that level stands; another load would
  // leave them dangling.
  std::vector<MultiplierReporter*> reporters;
};

TEST_F(FinishLineTest, TheShippedStackRunsFromX2ToX10WithDifferentHeights) {
  std::set<int> multipliers;
  std::set<float> heights;
  for (const MultiplierReporter* r : reporters) {
    multipliers.insert(r->multiplier);
    // The height is read from the parent because the reporter sits on a child of the scaled part.
    heights.insert(r->transform().parent()->localScale().y);
    EXPECT_EQ(r->multiplierText->GetComponent<TextMesh>()->text, "x" + std::to_string(r->multiplier));
  }
  EXPECT_EQ(*multipliers.begin(), 2);
  EXPECT_EQ(*multipliers.rbegin(), 10);
  // A set drops duplicates, so equal sizes mean that no multiplier occurs twice.
  EXPECT_EQ(multipliers.size(), reporters.size());
  EXPECT_GT(heights.size(), 1u);
  EXPECT_EQ(game.log().Count(LogLevel::Error), 0) << game.log().Dump();
}

TEST_F(FinishLineTest, TheFirstBulletCompletesTheLevelWithItsBlocksMultiplier) {
  MultiplierReporter& struck = *reporters[1];
  Launch("Bullet", FaceOf(struck));
  game.StepSeconds(0.5f);
  EXPECT_FALSE(struck.multiplierText->activeSelf()) << "the struck label disappears";
  EXPECT_EQ(LevelManager::instance->currentLevelState, LevelState::Ended);
  // Counts the analytics calls themselves, as the level state alone would not show a completion
  // reported twice.
  int completions = 0;
  for (const analytics::Json& call : rec.Calls(analytics::Service::EventAnalytics, "custom_event"))
    completions += call.value("event_name", "") == "level_completed";
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(LevelManager::instance->completedMultiplier(), struck.multiplier);

  // A later bullet hides its block's label too, but the level was won already.
  MultiplierReporter& later = *reporters[0];
  Launch("Bullet", FaceOf(later));
  game.StepSeconds(0.5f);
  EXPECT_FALSE(later.multiplierText->activeSelf());
  EXPECT_EQ(LevelManager::instance->completedMultiplier(), struck.multiplier);
  // The blocks that were not shot keep their labels, so a hit acts on its own block and not on the
  // whole stack.
  for (const MultiplierReporter* other : reporters) {
    if (other == &struck || other == reporters[0]) continue;
    EXPECT_TRUE(other->multiplierText->activeSelf());
  }
}

TEST_F(FinishLineTest, SomethingThatIsNotABulletNeitherHidesTheLabelNorCompletes) {
  MultiplierReporter& struck = *reporters[0];
  Launch("Gun", FaceOf(struck));
  // Aimed at another block than the first ball, so that each tag is tested on a label of its own.
  Launch("Untagged", FaceOf(*reporters[2]));
  game.StepSeconds(0.5f);
  EXPECT_TRUE(struck.multiplierText->activeSelf());
  EXPECT_TRUE(reporters[2]->multiplierText->activeSelf());
  // Still in play means that neither contact reached the level manager as a completion.
  EXPECT_EQ(LevelManager::instance->currentLevelState, LevelState::InPlay);
}

}  // namespace
}  // namespace kb::test
