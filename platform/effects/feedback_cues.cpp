/*
 * Turns moments of play into cues kept with the current engine. The three posting functions each
 * fill in a cue and hand it to Post, which stamps it with both clocks, stores it and then calls
 * the listener. Posting, or setting a listener or subject, creates the record on demand, while
 * reading and clearing do not. Without an engine, requests are dropped and readers get an empty
 * list or null.
 */
#include "platform/effects/feedback_cues.h"

#include "platform/engine/engine_core.h"
#include "platform/engine/game_object.h"

namespace kb {
namespace {

// Kept per engine, so one test's cues never show in another's.
constexpr size_t kKeptCues = 256;

class CueRecord final : public EngineSystem {
 public:
  // Room for the full record up front, so posting never has to grow the vector.
  CueRecord() { cues.reserve(kKeptCues); }
  std::vector<FeedbackCue> cues;
  FeedbackCues::Listener listener;
  Ref<Transform> subject;
};

CueRecord* Record(bool create) {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return nullptr;
  return create ? &engine->GetOrCreateSystem<CueRecord>() : engine->FindSystem<CueRecord>();
}

void Post(FeedbackCue cue) {
  CueRecord* record = Record(true);
  if (!record) return;
  Engine& engine = Engine::Current();
  cue.gameTime = engine.clock().time;
  cue.realTime = engine.clock().realtime;
  std::vector<FeedbackCue>& kept = record->cues;
  // At 256 cues the oldest 128 go in one move, leaving 129 after the push, so the shift is paid
  // once per 128 posts.
  if (kept.size() == kKeptCues) kept.erase(kept.begin(), kept.begin() + kKeptCues / 2);
  kept.push_back(std::move(cue));
  if (record->listener) record->listener(kept.back());
}

const std::vector<FeedbackCue> kNone;

}  // namespace

void FeedbackCues::Strike(const GameObject& block, Vector3 point, int multiplier) {
  FeedbackCue cue;
  cue.kind = CueKind::Strike;
  cue.position = point;
  cue.amount = multiplier;
  cue.object = block;
  Post(std::move(cue));
}

void FeedbackCues::CashPop(Vector3 position, int cash) {
  FeedbackCue cue;
  cue.kind = CueKind::CashPop;
  cue.position = position;
  cue.amount = cash;
  Post(std::move(cue));
}

void FeedbackCues::Dropped() {
  FeedbackCue cue;
  cue.kind = CueKind::Dropped;
  Post(std::move(cue));
}

void FeedbackCues::SetSubject(const Transform* subject) {
  // Clearing the subject needs no record, so null does not create one.
  if (CueRecord* record = Record(subject != nullptr)) record->subject = subject;
}

Transform* FeedbackCues::subject() {
  const CueRecord* record = Record(false);
  return record ? record->subject.Get() : nullptr;
}

const std::vector<FeedbackCue>& FeedbackCues::Cues() {
  const CueRecord* record = Record(false);
  return record ? record->cues : kNone;
}

void FeedbackCues::Clear() {
  // The listener and the subject stay as they are.
  if (CueRecord* record = Record(false)) record->cues.clear();
}

void FeedbackCues::SetListener(Listener listener) {
  if (CueRecord* record = Record(true)) record->listener = std::move(listener);
}

}  // namespace kb
