// The scripted finger of headless runs: its text form and the frames its taps land in.
#include "platform/input/tap_script.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "support/headless_game.h"

namespace kb::test {
namespace {

struct BadScript {
  const char* name;
  const char* text;
  // Compared as a whole, so the item number counted from 1, the quoted item and the wording all
  // have to match.
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the bytes
// of the struct.
void PrintTo(const BadScript& c, std::ostream* os) {
  *os << c.name;
}

class TapScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(TapScriptErrors, NameTheItemAndWhatIsWrong) {
  std::string error;
  EXPECT_FALSE(TapScript::Parse(GetParam().text, &error).has_value());
  EXPECT_EQ(error, GetParam().message);
}

// A tap is released in the frame after its last held one, and the next tap must start later still.
// "10-20" is released in frame 21, so the next press can come in frame 22 at the earliest, and
// "10,11" fails because 11 is the release frame. The lambda at the end turns each name into part
// of the test name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Texts, TapScriptErrors,
    ::testing::Values(BadScript{"Letters", "10,x", "item 2 'x': expected a frame number of at least 1"},
                      BadScript{"FrameZero", "0", "item 1 '0': expected a frame number of at least 1"},
                      BadScript{"NegativeFrame", "-3", "item 1 '-3': expected a frame number of at least 1"},
                      BadScript{"BadEnd", "12-a", "item 1 '12-a': expected a frame number after '-'"},
                      BadScript{"EndBeforeStart", "12-5",
                                "item 1 '12-5': the last held frame comes before the press"},
                      BadScript{"PointWithoutColon", "5@100",
                                "item 1 '5@100': expected a screen point X:Y in pixels after '@'"},
                      BadScript{"PointNotNumbers", "5@a:b",
                                "item 1 '5@a:b': expected a screen point X:Y in pixels after '@'"},
                      BadScript{"Overlap", "10-20,15",
                                "item 2 '15': starts before the tap before it has been released (frame 21)"},
                      BadScript{"PressInTheReleaseFrame", "10,11",
                                "item 2 '11': starts before the tap before it has been released (frame 11)"},
                      BadScript{"OutOfOrder", "30,10",
                                "item 2 '10': starts before the tap before it has been released (frame 31)"},
                      BadScript{"EmptyItem", "10,,20", "item 2 '': expected a frame number of at least 1"}),
    [](const ::testing::TestParamInfo<BadScript>& p) { return std::string(p.param.name); });

TEST(TapScriptText, ReadsFramesHoldsAndPoints) {
  std::string error;
  // Spaces around items are skipped. A lone frame such as 60 is both press and last held frame,
  // and a tap without '@' leaves its point empty.
  const auto script = TapScript::Parse(" 60, 120-130@10.5:20 ,200", &error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->taps().size(), 3u);
  EXPECT_EQ(script->taps()[0].pressFrame, 60);
  EXPECT_EQ(script->taps()[0].lastHeldFrame, 60);
  EXPECT_FALSE(script->taps()[0].point);
  EXPECT_EQ(script->taps()[1].lastHeldFrame, 130);
  EXPECT_EQ(*script->taps()[1].point, Vector2(10.5f, 20));
  // Empty text is a valid script without taps, unlike an empty item between commas, which is an
  // error.
  EXPECT_TRUE(TapScript::Parse("", &error)->empty());
}

// Fed before each frame, a tap is held in exactly the frames it names.
TEST(TapScriptFeeding, ATapIsHeldFromItsPressFrameThroughItsLastHeldFrame) {
  HeadlessGame game;
  // The error pointer may be null when the caller only needs to know whether parsing worked.
  auto script = TapScript::Parse("3,5-7@10:20", nullptr);
  ASSERT_TRUE(script);
  std::vector<long long> heldFrames, pressedFrames;
  std::vector<Vector2> points;
  // Frames are counted from 1 here and passed to the script, which does not ask the engine.
  // Running to 10 goes past the last release, in frame 8, so a tap held too long would show up.
  for (long long frame = 1; frame <= 10; ++frame) {
    // Feeding has to come before the step: events pushed now are seen in the frame that runs next.
    // Fed afterwards, each tap would land one frame late.
    script->FeedFrame(frame);
    game.StepFrames(1);
    if (Input::primaryButtonHeld()) heldFrames.push_back(frame);
    if (Input::primaryButtonPressed()) {
      pressedFrames.push_back(frame);
      points.push_back(Input::pointerPosition());
    }
  }
  // "3" is held in frame 3 only and "5-7" in 5, 6 and 7. Each tap counts as pressed only in its
  // first frame, which gives 3 and 5.
  EXPECT_EQ(heldFrames, (std::vector<long long>{3, 5, 6, 7}));
  EXPECT_EQ(pressedFrames, (std::vector<long long>{3, 5}));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], Vector2(Screen::width() / 2.0f, Screen::height() / 2.0f)) << "default: the centre";
  EXPECT_EQ(points[1], Vector2(10, 20));
}

}  // namespace
}  // namespace kb::test
