/*
 * Sends outside answers through one journal whose mode decides their path. When asking or
 * recording, Ask runs the real question and its reply crosses the main-thread queue before
 * delivery. When replaying, questions and stored answers wait in per-channel queues, and PostDue
 * pairs them, called from Ask for late questions and from BeforeFrame for answers that fall due.
 * Both Start methods call Stop first, which empties the journal, so copy recorded() before
 * switching.
 */
#include "platform/tasks/outside_answers.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <utility>

#include "platform/engine/engine_core.h"
#include "platform/tasks.h"

namespace kb {
namespace {

enum class Mode { Asking, Recording, Replaying };

using Deliver = std::function<void(const std::string&)>;

struct ReplayChannel {
  std::deque<OutsideAnswer> answers;  // still to hand out, in frame order
  std::deque<Deliver> questions;      // asked, not answered yet
};

struct Journal {
  Mode mode = Mode::Asking;
  std::vector<OutsideAnswer> recorded;
  // The transparent comparison lets Ask look up a string_view without building a string.
  std::map<std::string, ReplayChannel, std::less<>> replay;
};

Journal& TheJournal() {
  static Journal journal;
  return journal;
}

uint64_t CurrentFrame() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->clock().frameCount : 0;
}

// Posts the answers of `channel` that have both a question and a frame no later than `frame`.
void PostDue(ReplayChannel& channel, uint64_t frame) {
  // Stops at the first answer that is not due. With answers for frames 5 and 9, two questions and
  // frame 7, the first is posted and the second question waits for frame 9.
  while (!channel.questions.empty() && !channel.answers.empty() && channel.answers.front().frame <= frame) {
    MainThread::Post([deliver = std::move(channel.questions.front()),
                      answer = channel.answers.front().answer] { deliver(answer); });
    channel.questions.pop_front();
    channel.answers.pop_front();
  }
}

}  // namespace

void OutsideAnswers::Ask(std::string_view channel, std::function<void(Reply)> ask, Deliver deliver) {
  Journal& journal = TheJournal();
  if (journal.mode == Mode::Replaying) {
    auto found = journal.replay.find(channel);
    if (found == journal.replay.end()) return;  // never answered when it was recorded
    found->second.questions.push_back(std::move(deliver));
    PostDue(found->second, CurrentFrame());
    return;
  }
  // Shared, so a reply that comes after Stop still reaches the game as an ordinary answer.
  auto target = std::make_shared<Deliver>(std::move(deliver));
  ask([target, name = std::string(channel)](std::string answer) {
    MainThread::Post([target, name, answer = std::move(answer)] {
      // The mode is read on delivery, so a question asked before StartRecording is still noted if
      // its answer arrives during the recording.
      Journal& j = TheJournal();
      if (j.mode == Mode::Recording) j.recorded.push_back({CurrentFrame(), name, answer});
      (*target)(answer);
    });
  });
}

void OutsideAnswers::StartRecording() {
  Stop();
  TheJournal().mode = Mode::Recording;
}

const std::vector<OutsideAnswer>& OutsideAnswers::recorded() {
  return TheJournal().recorded;
}

void OutsideAnswers::StartReplaying(std::vector<OutsideAnswer> answers) {
  Stop();
  Journal& journal = TheJournal();
  journal.mode = Mode::Replaying;
  // Stable, so answers of one channel within the same frame keep their recorded order.
  std::stable_sort(answers.begin(), answers.end(),
                   [](const OutsideAnswer& a, const OutsideAnswer& b) { return a.frame < b.frame; });
  for (OutsideAnswer& answer : answers) {
    // The channel name is used as the key before the answer is moved away on the next line.
    auto& channel = journal.replay[answer.channel];
    channel.answers.push_back(std::move(answer));
  }
}

void OutsideAnswers::Stop() {
  Journal& journal = TheJournal();
  journal.mode = Mode::Asking;
  journal.recorded.clear();
  journal.replay.clear();
}

void OutsideAnswers::BeforeFrame(uint64_t frame) {
  for (auto& [name, channel] : TheJournal().replay) PostDue(channel, frame);
}

size_t OutsideAnswers::unusedCount() {
  size_t unused = 0;
  for (const auto& [name, channel] : TheJournal().replay) unused += channel.answers.size();
  return unused;
}

}  // namespace kb
