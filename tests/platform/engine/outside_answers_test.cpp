// Answers from outside the process: asked for real and noted while recording, handed back from
// the recording while replaying.
#include "platform/tasks/outside_answers.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine_fixture.h"

using namespace kb;

namespace {

class Outside : public kbtest::EngineTest {
 protected:
  void TearDown() override {
    OutsideAnswers::Stop();
    EngineTest::TearDown();
  }
  uint64_t frame() { return engine->clock().frameCount; }
  // Runs frames as the replay runner does: the due answers first, then the frame.
  void ReplayFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      OutsideAnswers::BeforeFrame(frame() + 1);
      Step();
    }
  }

  // What reached the game, with the frame in which it did.
  std::vector<std::pair<uint64_t, std::string>> delivered;
  void AskOn(const std::string& channel, std::function<void(OutsideAnswers::Reply)> ask) {
    OutsideAnswers::Ask(channel, std::move(ask),
                        [this](const std::string& answer) { delivered.emplace_back(frame(), answer); });
  }
};

TEST_F(Outside, AWorkerThreadsAnswerReachesTheMainThreadAndIsNotedWithItsFrame) {
  OutsideAnswers::StartRecording();
  Step(3);
  std::thread worker;
  bool deliveredOnMain = false;
  OutsideAnswers::Ask(
      "connectivity",
      [&worker](OutsideAnswers::Reply reply) { worker = std::thread([reply] { reply("ok"); }); },
      [&](const std::string& answer) {
        deliveredOnMain = MainThread::IsMainThread();
        delivered.emplace_back(frame(), answer);
      });
  worker.join();  // the answer is waiting in the main-thread queue now
  EXPECT_TRUE(delivered.empty()) << "answers only arrive in a frame";
  Step();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_TRUE(deliveredOnMain);
  EXPECT_EQ(delivered[0], std::make_pair(uint64_t{4}, std::string("ok")));
  EXPECT_EQ(OutsideAnswers::recorded(), (std::vector<OutsideAnswer>{{4, "connectivity", "ok"}}));
}

TEST_F(Outside, WithoutRecordingAnswersPassThroughAndNothingIsNoted) {
  AskOn("ads", [](OutsideAnswers::Reply reply) { reply("filled"); });
  Step();
  EXPECT_EQ(delivered.size(), 1u);
  EXPECT_TRUE(OutsideAnswers::recorded().empty());
}

TEST_F(Outside, ReplayingHandsOutTheRecordedAnswersAtTheirFramesWithoutAskingOutside) {
  OutsideAnswers::StartReplaying({{6, "net", "fail"}, {3, "net", "ok"}, {4, "ads", "no fill"}});
  bool askedOutside = false;
  auto outside = [&](OutsideAnswers::Reply) { askedOutside = true; };
  AskOn("net", outside);  // first question of "net": the answer of frame 3
  AskOn("ads", outside);
  ReplayFrames(5);
  EXPECT_FALSE(askedOutside);
  EXPECT_EQ(delivered, (std::vector<std::pair<uint64_t, std::string>>{{3, "ok"}, {4, "no fill"}}));

  // The second answer of "net" is due in frame 6: a question asked now waits for it.
  AskOn("net", outside);
  ReplayFrames(1);
  EXPECT_EQ(delivered.back(), std::make_pair(uint64_t{6}, std::string("fail")));
  EXPECT_EQ(OutsideAnswers::unusedCount(), 0u);
  AskOn("net", outside);  // the recording has no answer for it: it never comes back
  AskOn("other", outside);
  ReplayFrames(10);
  EXPECT_EQ(delivered.size(), 3u);
  EXPECT_FALSE(askedOutside);
}

TEST_F(Outside, AQuestionAskedLateStillGetsItsAnswerInTheFrameItIsAsked) {
  OutsideAnswers::StartReplaying({{2, "net", "ok"}});
  ReplayFrames(4);
  AskOn("net", [](OutsideAnswers::Reply) {});  // asked between frames 4 and 5
  ReplayFrames(1);
  EXPECT_EQ(delivered, (std::vector<std::pair<uint64_t, std::string>>{{5, "ok"}}));
}

}  // namespace
