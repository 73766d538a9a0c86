/*
 * Gathers a replay in memory while a run goes on and saves it when the run finishes. Input arrives
 * through an observer on the engine's queue, outside answers are collected by OutsideAnswers
 * between Begin and Finish, and AfterFrame keeps the frame count that stamps the events. Begin has
 * to come before the game touches its preferences, and Finish is what writes the file: destroying
 * the recorder without it only ends the listening.
 */
#include "app/replay/recorder.h"

#include <utility>

#include "app/replay/input_feed.h"
#include "app/replay/state_hash.h"
#include "platform/engine/engine_core.h"
#include "platform/prefs.h"

namespace kb::app {

std::vector<std::pair<std::string, int>> StoredPrefs(const std::filesystem::path& dataDir) {
  std::error_code ec;
  // A folder without a store gives an empty list and no store is opened for it; a failed lookup
  // counts the same.
  if (!std::filesystem::exists(dataDir / "prefs.sqlite", ec)) return {};
  return PrefsStore(dataDir).Entries();
}

RunRecorder::RunRecorder(std::string recordedBy, std::filesystem::path file) : _file(std::move(file)) {
  _replay.recordedBy = std::move(recordedBy);
}

RunRecorder::~RunRecorder() {
  // The observer holds a pointer to this object, so it must be taken off the queue before the
  // object goes.
  StopWatching();
  if (_recording) OutsideAnswers::Stop();
}

void RunRecorder::Watch(Engine& engine) {
  _watched = &engine;
  InputSystem::Of(engine).SetPushObserver([this](const InputSystem::Event& event) {
    // The count is of finished frames, so an event belongs to the next one: before the first frame
    // it gets 1, after 59 finished frames it gets 60.
    _replay.input.push_back(FromQueue(event, _replay.frames + 1));
  });
}

void RunRecorder::StopWatching() {
  // The engine may be gone already; then so is its queue and what it held.
  if (_watched && Engine::CurrentOrNull() == _watched)
    if (InputSystem* input = _watched->FindSystem<InputSystem>()) input->SetPushObserver({});
  _watched = nullptr;
}

void RunRecorder::Begin(const std::filesystem::path& dataDir, uint32_t seed, std::string scene,
                        float frameSeconds) {
  _replay.seed = seed;
  _replay.scene = std::move(scene);
  _replay.frameSeconds = frameSeconds;
  _replay.launchPrefs = StoredPrefs(dataDir);
  OutsideAnswers::StartRecording();
  _recording = true;
}

void RunRecorder::AfterFrame(Engine& engine) {
  // Counted first, so that the hash is stamped with the frame that has just run.
  ++_replay.frames;
  if (_replay.frames % kHashEveryFrames == 0)
    _replay.hashes.push_back({_replay.frames, HashGameState(engine)});
}

std::string RunRecorder::Finish() {
  StopWatching();
  if (_recording) {
    // The answers are fetched before the recording is stopped, and the flag is cleared so that the
    // destructor does not stop it again.
    _replay.answers = OutsideAnswers::recorded();
    OutsideAnswers::Stop();
    _recording = false;
  }
  return SaveReplay(_replay, _file);
}

}  // namespace kb::app
