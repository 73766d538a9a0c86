// The static faces of the current engine: Time, Application, SceneManager, Screen.
#include <algorithm>
#include <string>

#include "platform/android.h"
#include "platform/engine/core.h"
#include "platform/engine/log.h"
#include "platform/engine/url_opener.h"

namespace kb {

using internal::Core;

namespace {
Engine::Clock& TheClock() {
  return Engine::Current().clock();
}
// Floor for both settable step lengths. Engine::Frame takes no fixed steps at all when the step is
// zero, and a zero cap would hold deltaTime at zero for good.
constexpr float kSmallestStep = 0.0001f;

// Shown over the game when the desktop has no program for a link.
std::string NoAppNotice(const std::string& address) {
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. It
  // is case-sensitive: "MAILTO:" gets the general text.
  return address.rfind("mailto:", 0) == 0 ? "No mail app found" : "No app found to open the link";
}
}  // namespace

float Time::deltaTime() {
  // Engine::Frame raises inFixedStep around the fixed updates and the physics step, so the same
  // game code reads the right step in either phase.
  const Engine::Clock& c = TheClock();
  return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
}
float Time::unscaledDeltaTime() {
  return TheClock().unscaledDeltaTime;
}
float Time::time() {
  const Engine::Clock& c = TheClock();
  return static_cast<float>(c.inFixedStep ? c.fixedTime : c.time);
}
float Time::realtimeSinceStartup() {
  // Summed from the frame deltas rather than read from a system clock, so it stands still within a
  // frame but keeps growing while timeScale is 0.
  return static_cast<float>(TheClock().realtime);
}
float Time::timeSinceLevelLoad() {
  const Engine::Clock& c = TheClock();
  return static_cast<float>(c.time - c.sceneLoadTime);
}
float Time::timeScale() {
  return TheClock().timeScale;
}
void Time::SetTimeScale(float scale) {
  // At 0 the frame delta is 0 and the accumulator gains nothing, which pauses scaled time. With
  // the arguments in this order a NaN also becomes 0.
  TheClock().timeScale = std::max(0.0f, scale);
}
float Time::fixedDeltaTime() {
  return TheClock().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float step) {
  // The step loop in Engine::Frame reads this anew on each pass, so a change made during a fixed
  // step counts from the next one.
  TheClock().fixedDeltaTime = std::max(kSmallestStep, step);
}
float Time::maximumDeltaTime() {
  return TheClock().maximumDeltaTime;
}
void Time::SetMaximumDeltaTime(float step) {
  // The cap applies before the time scale: with a cap of 0.1 and a scale of 2, a frame of 0.5 s
  // gives a deltaTime of 0.2.
  TheClock().maximumDeltaTime = std::max(kSmallestStep, step);
}
uint64_t Time::frameCount() {
  return TheClock().frameCount;
}

const std::string& Application::version() {
  return Engine::Current().settings().version;
}
int Application::targetFrameRate() {
  return TheClock().targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
  TheClock().targetFrameRate = fps;
}

// Handed to the desktop without a shell, so nothing in the address is ever run as a command.
void Application::OpenURL(std::string_view url) {
  Engine& engine = Engine::Current();
  std::string address(url);
  // The opener would read a leading dash as one of its own options.
  if (address.empty() || address.front() == '-') {
    Log::Warning("open URL: not an address: \"" + address + "\"");
    return;
  }
  // Recorded before the headless check, so a headless run still shows which links the game asked
  // for. Refused addresses never get here.
  engine.openedUrls().push_back(address);
  Log::Info("open URL: " + address);
  if (engine.options().headless) return;
  OpenOutside(address, NoAppNotice(address));
}

void Application::Quit() {
  Engine::Current().RequestQuit();
}
const std::filesystem::path& Application::persistentDataPath() {
  return Engine::Current().options().dataDir;
}
bool Application::isHeadless() {
  return Engine::Current().options().headless;
}

void SceneManager::LoadScene(int buildIndex) {
  Engine::Current().RequestSceneLoad(buildIndex);
}
int SceneManager::activeSceneIndex() {
  return Engine::Current().activeScene().buildIndex();
}

int Screen::width() {
  return Core::StateOf(Engine::Current()).screenWidth;
}
int Screen::height() {
  return Core::StateOf(Engine::Current()).screenHeight;
}
void Screen::SetSize(int width, int height) {
  Engine::Internals& state = Core::StateOf(Engine::Current());
  // At least 1 each way, so dividing one side by the other stays defined.
  state.screenWidth = std::max(1, width);
  state.screenHeight = std::max(1, height);
}

}  // namespace kb
