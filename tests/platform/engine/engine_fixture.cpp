/*
 * Runs a fresh engine for each test and records what its components and its log report. Recorder
 * hooks write their line to one static journal before they run the test's extra work, and Take
 * hands those lines over and leaves the journal empty. SetUp clears the journal, which outlives a
 * test, and installs the log sink before it creates the engine. TearDown destroys the engine
 * before it resets the sink, so messages from shutdown still reach logs.
 */
#include "engine_fixture.h"

namespace kbtest {

std::vector<std::string>& Recorder::journal() {
  static std::vector<std::string> lines;
  return lines;
}

void Recorder::Awake() {
  Note("Awake");
  if (onAwake) onAwake(*this);
}

void Recorder::Start() {
  Note("Start");
  if (onStart) onStart(*this);
}

void Recorder::Update() {
  // Counted before the callback runs, so onUpdate sees 1 during the first Update.
  ++updates;
  Note("Update");
  if (onUpdate) onUpdate(*this);
}

void Recorder::OnDestroy() {
  Note("OnDestroy");
  if (onDestroy) onDestroy(*this);
}

void EngineTest::SetUp() {
  Recorder::journal().clear();
  kb::Log::SetSink(
      [this](kb::LogLevel level, std::string_view line) { logs.emplace_back(level, std::string(line)); });
  kb::EngineOptions options;
  options.seed = 7;
  engine = std::make_unique<kb::Engine>(options);
}

void EngineTest::TearDown() {
  engine.reset();
  kb::Log::ResetSink();
}

void EngineTest::Step(int frames, float delta) {
  for (int i = 0; i < frames; ++i) engine->Frame(delta);
}

Recorder& EngineTest::Make(const std::string& name, kb::Transform* parent) {
  kb::GameObject& object = kb::GameObject::Create(name);
  if (parent) object.transform().SetParent(parent, false);
  return object.AddComponent<Recorder>();
}

std::vector<std::string> EngineTest::Take() {
  std::vector<std::string> out;
  out.swap(Recorder::journal());
  return out;
}

std::vector<std::string> EngineTest::Logged(kb::LogLevel level) const {
  std::vector<std::string> out;
  for (auto& [l, text] : logs)
    if (l == level) out.push_back(text);
  return out;
}

KB_REGISTER(Recorder, s) {
  s.Operation("Ping", &Recorder::Ping);
}

}  // namespace kbtest
