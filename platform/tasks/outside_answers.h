#pragma once
// Answers from outside the process: the result of an HTTP request, the outcome a simulated
// service drew, anything that is not a function of the seed and the taps. A run that depends on
// one cannot be repeated from its seed and taps alone, so every such answer passes through here.
//
//   kb::OutsideAnswers::Ask("connectivity",
//       [](kb::OutsideAnswers::Reply reply) { StartRequest(..., reply); },  // the real question
//       [this](const std::string& answer) { Connected(answer == "ok"); });  // on the main thread
//
// Normally `ask` runs and whatever it hands to `reply` reaches `deliver` through the main-thread
// queue (so a reply from a worker thread is safe). While recording, each answer is also noted
// with the frame in which it reached the game. While replaying, `ask` is never called: each
// question on a channel gets the next recorded answer of that channel, delivered in the frame in
// which it arrived when it was recorded (or, if the question comes later than that, in the
// next frame). A question with no recorded answer left never gets one, as a request that never
// came back.
//
// Main thread only, except `reply`, which may be called from any thread, once.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

struct OutsideAnswer {
  uint64_t frame = 0;  // the engine frame (Time::frameCount) in which the game received it
  std::string channel;
  std::string answer;
  bool operator==(const OutsideAnswer&) const = default;
};

class OutsideAnswers {
 public:
  using Reply = std::function<void(std::string answer)>;

  static void Ask(std::string_view channel, std::function<void(Reply)> ask,
                  std::function<void(const std::string&)> deliver);

  // Recording: from now on every delivered answer is noted (the list starts empty).
  static void StartRecording();
  static const std::vector<OutsideAnswer>& recorded();
  // Replaying: questions are answered from `answers` (in frame order) and the outside is not asked.
  static void StartReplaying(std::vector<OutsideAnswer> answers);
  // Back to asking the outside, nothing noted; what was recorded is dropped.
  static void Stop();
  // While replaying, call before each frame runs: posts the answers due in that frame to the
  // main-thread queue, so they are delivered where the real answers were (the frame's drain).
  static void BeforeFrame(uint64_t frame);
  // Recorded answers not handed out yet (replaying), for a report at the end of a replay.
  static size_t unusedCount();
};

}  // namespace kb
