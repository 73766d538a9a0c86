/*
 * Keeps a run in memory as a replay: seed, launch prefs, screen size, input, outside answers and
 * periodic state hashes. Begin and Watch start it, the input observer and AfterFrame fill it, and
 * Save writes a trimmed copy. The count of finished frames ties these together: input is stamped
 * with the frame about to run, and whatever belongs to an unfinished frame is left out of the
 * file.
 */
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
  // Room for both limits is taken up front, and recording stops when a list would pass its limit,
  // so neither list reallocates during play.
  _replay.input.reserve(_limits.inputEvents);
  _replay.hashes.reserve(_limits.hashes);
}

FlightRecorder::~FlightRecorder() {
  // The observer holds this object's address, so it must be removed before the object goes.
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
  // The layout the game has now is the one it keeps: a replay lays it out the same.
  _replay.screenWidth = Screen::width();
  _replay.screenHeight = Screen::height();
  InputSystem::Of(engine).SetPushObserver([this](const InputSystem::Event& event) {
    if (_stopped) return;
    if (_replay.input.size() >= _limits.inputEvents) {
      Stop("full (" + std::to_string(_limits.inputEvents) + " input events)");
      return;
    }
    // Input arrives ahead of the frame that reads it: with 10 frames finished, it is stamped 11.
    _replay.input.push_back(app::FromQueue(event, _replay.frames + 1));
  });
}

void FlightRecorder::StopWatching() {
  // An engine that is no longer current may be gone, so its pointer is compared before it is
  // followed.
  if (_watched && Engine::CurrentOrNull() == _watched)
    if (InputSystem* input = _watched->FindSystem<InputSystem>()) input->SetPushObserver({});
  _watched = nullptr;
}

void FlightRecorder::Stop(const std::string& why) {
  _stopped = true;
  // The frame about to run is not wholly recorded: the run kept ends with the frame before.
  std::erase_if(_replay.input, [this](const app::InputEvent& e) { return e.frame > _replay.frames; });
  Log::Warning("flight recorder: stopped at frame " + std::to_string(_replay.frames) + ", " + why +
               "; F9 still saves the run up to this frame");
}

void FlightRecorder::AfterFrame(Engine& engine) {
  if (_stopped) return;
  if (Screen::width() != _replay.screenWidth || Screen::height() != _replay.screenHeight) {
    Stop("the window changed size (a replay lays the game out once)");
    return;
  }
  // Checked before the count goes up, so a frame whose hash has no room is not part of the run:
  // with room for 2 hashes, the run ends one frame short of the third.
  if ((_replay.frames + 1) % app::kHashEveryFrames == 0 && _replay.hashes.size() >= _limits.hashes) {
    Stop("full (" + std::to_string(_limits.hashes) + " state hashes)");
    return;
  }
  ++_replay.frames;
  if (_replay.frames % app::kHashEveryFrames == 0)
    _replay.hashes.push_back({_replay.frames, app::HashGameState(engine)});
}

// Answers are added to the copy alone, so saving twice does not list them twice.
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
