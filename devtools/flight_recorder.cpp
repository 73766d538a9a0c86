#include "devtools/flight_recorder.h"

#include <utility>

#include "app/replay/input_feed.h"
#include "app/replay/recorder.h"
#include "app/replay/state_hash.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/log.h"
#include "platform/input/input_system.h"
#include "platform/tasks/outside_answers.h"

namespace kb::devtools {

std::string FlightFileName(std::time_t now, int level) {
  std::tm local{};
  localtime_r(&now, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d_%H%M%S", &local);
  return std::string(date) + "-level" + std::to_string(level) + ".json";
}

FlightRecorder::FlightRecorder(FlightLimits limits) : _limits(limits) {
  _replay.recordedBy = "window";
  _replay.input.reserve(_limits.inputEvents);
  _replay.hashes.reserve(_limits.hashes);
}

FlightRecorder::~FlightRecorder() {
  StopWatching();
  if (_recording) OutsideAnswers::Stop();
}

void FlightRecorder::Begin(const std::filesystem::path& dataDir, uint32_t seed, std::string scene,
                           float frameSeconds) {
  _replay.seed = seed;
  _replay.scene = std::move(scene);
  _replay.frameSeconds = frameSeconds;
  _replay.launchPrefs = app::StoredPrefs(dataDir);
  OutsideAnswers::StartRecording();
  _recording = true;
}

void FlightRecorder::Watch(Engine& engine) {
  _watched = &engine;
  const double settingsWidth = engine.settings().screenWidth, settingsHeight = engine.settings().screenHeight;
  InputSystem::Of(engine).SetPushObserver(
      [this, settingsWidth, settingsHeight](const InputSystem::Event& event) {
        if (_stopped) return;
        if (_replay.input.size() >= _limits.inputEvents) {
          Stop(std::to_string(_limits.inputEvents) + " input events");
          return;
        }
        app::InputEvent& e = _replay.input.emplace_back(app::FromQueue(event, _replay.frames + 1));
        // In doubles, so the same size (or twice it, as the window opens) scales exactly.
        e.x = static_cast<float>(static_cast<double>(e.x) * settingsWidth / Screen::width());
        e.y = static_cast<float>(static_cast<double>(e.y) * settingsHeight / Screen::height());
      });
}

void FlightRecorder::StopWatching() {
  if (_watched && Engine::CurrentOrNull() == _watched)
    if (InputSystem* input = _watched->FindSystem<InputSystem>()) input->SetPushObserver({});
  _watched = nullptr;
}

void FlightRecorder::Stop(const std::string& why) {
  _stopped = true;
  // The frame about to run is not wholly recorded: the run kept ends with the frame before.
  std::erase_if(_replay.input, [this](const app::InputEvent& e) { return e.frame > _replay.frames; });
  Log::Warning("flight recorder: full at frame " + std::to_string(_replay.frames) + " (" + why +
               "); it stops here, F9 still saves the run up to this frame");
}

void FlightRecorder::AfterFrame(Engine& engine) {
  if (_stopped) return;
  if ((_replay.frames + 1) % app::kHashEveryFrames == 0 && _replay.hashes.size() >= _limits.hashes) {
    Stop(std::to_string(_limits.hashes) + " state hashes");
    return;
  }
  ++_replay.frames;
  if (_replay.frames % app::kHashEveryFrames == 0)
    _replay.hashes.push_back({_replay.frames, app::HashGameState(engine)});
}

app::Replay FlightRecorder::Snapshot() const {
  app::Replay replay = _replay;
  if (_recording)
    for (const OutsideAnswer& answer : OutsideAnswers::recorded())
      if (answer.frame <= replay.frames) replay.answers.push_back(answer);
  // Input fed for the frame about to run belongs to a frame the file does not hold.
  std::erase_if(replay.input, [&replay](const app::InputEvent& e) { return e.frame > replay.frames; });
  return replay;
}

FlightSave FlightRecorder::Save(const std::filesystem::path& dataDir, int level, std::time_t now) const {
  FlightSave saved;
  saved.file = dataDir / "recordings" / FlightFileName(now, level);
  saved.error = app::SaveReplay(Snapshot(), saved.file);
  return saved;
}

}  // namespace kb::devtools
