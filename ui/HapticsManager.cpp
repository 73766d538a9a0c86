/*
 * Turns vibration requests into platform vibration calls and keeps a bounded log of what was
 * asked. PlayHaptics is static: it records the request, checks the player's setting, then hands
 * over to the one kept instance. A single flag gates the three kinds; a short vibration clears it
 * and a delayed call sets it again.
 */
#include "ui/HapticsManager.h"

#include <stdexcept>
#include <string>

#include "common/Debugger.h"
#include "platform/vibration.h"
#include "ui/UIManager.h"

KB_ENUM(HapticsType, {"Short", 0}, {"Medium", 1}, {"Heavy", 2})

kb::Ref<HapticsManager> HapticsManager::inst;

KB_REGISTER(HapticsManager, s) {
  s.Field("continuesHapticsDelay", &HapticsManager::continuesHapticsDelay);
}

namespace {

// Only the latest requests are kept, so a long run does not grow with every shot.
constexpr size_t kKeptRequests = 1024;

// Reserved at full size on first use, so adding a request does not reallocate; no instance is
// needed.
std::vector<HapticsManager::Request>& RequestLog() {
  static std::vector<HapticsManager::Request> log = [] {
    std::vector<HapticsManager::Request> reserved;
    reserved.reserve(kKeptRequests);
    return reserved;
  }();
  return log;
}

// No particular strength, and a running vibration is not cut short.
constexpr int32_t kAmplitude = -1;
constexpr bool kCancel = false;

}  // namespace

void HapticsManager::Awake() {
  // A later copy leaves before it touches inst, so the kept instance and its running cooldown are
  // undisturbed.
  if (inst && inst.Get() != this) {
    kb::Object::Destroy(gameObject());
    return;
  }
  inst = this;
  kb::GameObject& object = gameObject();
  if (object.transform().parent()) object.transform().SetParent(nullptr);
  kb::Object::DontDestroyOnLoad(object);
  _hapticsDelayed = true;
}

void HapticsManager::PlayHaptics(HapticsType hapticsType, int64_t intensity) {
  std::vector<Request>& log = RequestLog();
  // At 1,024 entries the oldest 512 go in one step, so the remaining ones are not shifted on every
  // request.
  if (log.size() == kKeptRequests) log.erase(log.begin(), log.begin() + kKeptRequests / 2);
  log.push_back({hapticsType, intensity});
  if (!UIManager::HapticsAllowed) return;
  HapticsManager* self = inst.Get();
  if (!self) {
    AddOns::Debugger::LogError("Haptics Instance is null !");
    return;
  }
  switch (hapticsType) {
    case HapticsType::Short:
      self->DoHaptics_Short(intensity);
      return;
    case HapticsType::Medium:
      self->DoHaptics_Medium();
      return;
    case HapticsType::Heavy:
      self->DoHaptics_Heavy();
      return;
  }
  throw std::out_of_range("hapticsType: " + std::to_string(static_cast<int32_t>(hapticsType)) +
                          " is not a HapticsType");
}

void HapticsManager::DoHaptics_Short(int64_t intensity) {
  // The flag is true when a vibration may start. With a delay of 0.2, a short request at 1.00 s
  // vibrates and one at 1.15 s is dropped.
  if (!_hapticsDelayed) return;
  _hapticsDelayed = false;
  Invoke("DelayHaptics", continuesHapticsDelay, [this] { DelayHaptics(); });
  kb::Vibration::Vibrate(intensity, kAmplitude, kCancel);
}

void HapticsManager::DoHaptics_Medium() {
  // Reads the flag without clearing it, so two medium requests in a row can both vibrate.
  if (_hapticsDelayed) kb::Vibration::Vibrate(50, kAmplitude, kCancel);
}

void HapticsManager::DoHaptics_Heavy() {
  if (_hapticsDelayed) kb::Vibration::Vibrate(60, kAmplitude, kCancel);
}

void HapticsManager::DelayHaptics() {
  _hapticsDelayed = true;
}

const std::vector<HapticsManager::Request>& HapticsManager::Requests() {
  return RequestLog();
}

void HapticsManager::ClearRequests() {
  RequestLog().clear();
}
