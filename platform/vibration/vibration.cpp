#include "platform/vibration.h"

#include "platform/engine/engine_core.h"

namespace kb {

namespace {

// Kept per engine, so one test's requests never show in another's. Only the latest are kept, so
// a long run (a phone left playing for hours) does not grow with every shot.
constexpr size_t kKeptRequests = 1024;

class VibrationRecord final : public EngineSystem {
 public:
  VibrationRecord() { requests.reserve(kKeptRequests); }
  std::vector<VibrationRequest> requests;
  Vibration::Listener listener;
};

VibrationRecord* Record(bool create) {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return nullptr;
  return create ? &engine->GetOrCreateSystem<VibrationRecord>() : engine->FindSystem<VibrationRecord>();
}

const std::vector<VibrationRequest> kNone;

}  // namespace

void Vibration::Vibrate(int64_t milliseconds, int32_t amplitude, bool cancel) {
  VibrationRecord* record = Record(true);
  if (!record) return;
  Engine& engine = Engine::Current();
  const VibrationRequest request{milliseconds, amplitude, cancel, engine.clock().time,
                                 engine.clock().realtime};
  std::vector<VibrationRequest>& kept = record->requests;
  if (kept.size() == kKeptRequests) kept.erase(kept.begin(), kept.begin() + kKeptRequests / 2);
  kept.push_back(request);
  if (milliseconds > 0 && record->listener) record->listener(request);
}

const std::vector<VibrationRequest>& Vibration::Requests() {
  VibrationRecord* record = Record(false);
  return record ? record->requests : kNone;
}

void Vibration::ClearRequests() {
  if (VibrationRecord* record = Record(false)) record->requests.clear();
}

void Vibration::SetListener(Listener listener) {
  if (VibrationRecord* record = Record(true)) record->listener = std::move(listener);
}

}  // namespace kb
