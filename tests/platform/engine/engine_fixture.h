#pragma once
// A headless engine on the default settings, with the log captured and a recording component.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/engine/engine_internals.h"

namespace kbtest {

// Writes "<object>.<hook>" to the shared journal for every hook; hooks can be given extra work.
class Recorder : public kb::Component {
  KB_COMPONENT(Recorder)

 public:
  static std::vector<std::string>& journal();
  std::function<void(Recorder&)> onAwake, onStart, onUpdate, onDestroy;
  int updates = 0;
  int fixedUpdates = 0;  // counted, not journalled: steps depend on the step length
  void Ping() { Note("Ping"); }
  void Note(const std::string& what) { journal().push_back(name() + "." + what); }

 protected:
  void Awake() override;
  void OnEnable() override { Note("OnEnable"); }
  void Start() override;
  void Update() override;
  void LateUpdate() override { Note("LateUpdate"); }
  void FixedUpdate() override { ++fixedUpdates; }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
  void OnApplicationFocus(bool focused) override { Note(focused ? "Focus" : "Blur"); }
  void OnApplicationQuit() override { Note("Quit"); }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Frames at a fixed real delta (a 60 Hz headless run by default).
  void Step(int frames = 1, float delta = 1.0f / 60.0f);
  // An object at the root of the active scene carrying a Recorder, awake at once.
  Recorder& Make(const std::string& name, kb::Transform* parent = nullptr);
  // The journal lines since the last call (or the start), and clears it.
  std::vector<std::string> Take();
  // Captured log lines of a level.
  std::vector<std::string> Logged(kb::LogLevel level) const;

  std::unique_ptr<kb::Engine> engine;
  std::vector<std::pair<kb::LogLevel, std::string>> logs;
};

}  // namespace kbtest
