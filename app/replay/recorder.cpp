#include "app/replay/recorder.h"

#include <utility>

#include "app/replay/state_hash.h"
#include "platform/engine/engine_core.h"
#include "platform/prefs.h"

namespace kb::app {

std::vector<std::pair<std::string, int>> StoredPrefs(const std::filesystem::path& dataDir) {
  std::error_code ec;
  if (!std::filesystem::exists(dataDir / "prefs.sqlite", ec)) return {};
  return PrefsStore(dataDir).Entries();
}

RunRecorder::RunRecorder(std::string recordedBy, std::filesystem::path file) : _file(std::move(file)) {
  _replay.recordedBy = std::move(recordedBy);
}

RunRecorder::~RunRecorder() {
  if (_recording) OutsideAnswers::Stop();
}

void RunRecorder::Begin(const std::filesystem::path& dataDir, uint32_t seed, std::string scene, float frameSeconds) {
  _replay.seed = seed;
  _replay.scene = std::move(scene);
  _replay.frameSeconds = frameSeconds;
  _replay.launchPrefs = StoredPrefs(dataDir);
  OutsideAnswers::StartRecording();
  _recording = true;
}

void RunRecorder::NoteInput(InputEvent event) {
  event.frame = _replay.frames + 1;
  _replay.input.push_back(event);
}

void RunRecorder::AfterFrame(Engine& engine) {
  ++_replay.frames;
  if (_replay.frames % kHashEveryFrames == 0) _replay.hashes.push_back({_replay.frames, HashGameState(engine)});
}

std::string RunRecorder::Finish() {
  if (_recording) {
    _replay.answers = OutsideAnswers::recorded();
    OutsideAnswers::Stop();
    _recording = false;
  }
  return SaveReplay(_replay, _file);
}

}  // namespace kb::app
