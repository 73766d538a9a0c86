// The real kickback binary, run as a player or a script would run it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "kickback_process.h"
#include "support/local_http_server.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using kb::test::Outcome;
using kb::test::ReadFile;
using kb::test::RunKickback;
using kb::test::ShellQuote;
using kb::test::TempDir;
using kb::test::WriteFile;

// Frames advance the game clock by 1/60 s each, so 30 frames must print as 0.50 game seconds.
TEST(HeadlessRunner, RunsTheShippedSceneAndQuitsCleanly) {
  TempDir data;
  const Outcome run =
      RunKickback({"headless", "--frames", "30", "--seed", "7", "--data-dir", data.path().string()});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Ran 30 frames of "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(": 0.50 game seconds"), std::string::npos) << run.output;
  // The launch counts as gaining focus: one session starts.
  const std::string events = ReadFile(data.path() / "analytics" / "event_analytics.jsonl");
  size_t sessions = 0;
  // Each search resumes one character past the last hit; starting again at the hit itself would
  // never end.
  for (size_t at = events.find("\"session_start\""); at != std::string::npos;
       at = events.find("\"session_start\"", at + 1))
    ++sessions;
  EXPECT_EQ(sessions, 1u) << events;
}

// The engine's own lines are in the log file; the console has what the command reports, and
// the whole log only with --verbose.
TEST(HeadlessRunner, TheEngineLogGoesToTheLogFileAndToTheConsoleOnlyWithVerbose) {
  // Written at the 0.3 s the ad service takes to start.
  const char* engineLine = "Ad network: initialised with SDK key";
  TempDir data;
  const Outcome quiet = RunKickback({"headless", "--frames", "120", "--data-dir", data.path().string()});
  EXPECT_EQ(quiet.exitCode, 0) << quiet.output;
  EXPECT_EQ(quiet.output.find(engineLine), std::string::npos) << quiet.output;
  EXPECT_EQ(quiet.output.rfind("Ran 120 frames of scenes/game.json: 2.00 game seconds in ", 0), 0u)
      << quiet.output;
  const std::string logged = ReadFile(data / "logs" / "kickback.log");
  EXPECT_NE(logged.find(std::string(" info: ") + engineLine), std::string::npos) << logged;

  const Outcome verbose =
      RunKickback({"headless", "--verbose", "--frames", "120", "--data-dir", data.path().string()});
  EXPECT_EQ(verbose.exitCode, 0) << verbose.output;
  EXPECT_NE(verbose.output.find(engineLine), std::string::npos) << verbose.output;

  // A log file that cannot be written is one warning; the run goes on as ever.
  TempDir blocked;
  WriteFile(blocked / "logs", "a file where the folder would be");
  const Outcome unlogged = RunKickback({"headless", "--frames", "30", "--data-dir", blocked.path().string()});
  EXPECT_EQ(unlogged.exitCode, 0) << unlogged.output;
  EXPECT_EQ(unlogged.output.rfind("warning: the log file " + (blocked / "logs" / "kickback.log").string() +
                                      " cannot be written (",
                                  0),
            0u)
      << unlogged.output;
  EXPECT_EQ(unlogged.output.find("warning:", 1), std::string::npos) << unlogged.output;
}

// A copy of the project's settings with scenes of our own next to them.
class BrokenScene : public ::testing::TestWithParam<std::pair<const char*, const char*>> {
 protected:
  // The real settings are copied so that project loading succeeds and the scene under test is the
  // only cause of failure.
  void SetUp() override {
    fs::copy(fs::path(KB_ASSETS_DIR) / "settings", assets / "settings", fs::copy_options::recursive);
    WriteFile(assets / "scenes" / "not_json.json", "{ \"objects\": [ ");
    // Well-formed JSON that fails later than not_json.json does: the text parses, but the
    // component type is not known.
    WriteFile(assets / "scenes" / "unknown_component.json",
              R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "NoSuchComponent"}]}]})");
    WriteFile(data / "outside.json", R"({"objects": []})");
  }
  TempDir assets{"kickback-assets"}, data;
};

// Each parameter pairs the scene to load with the text its error must contain: the path when the
// file itself is at fault, the type name when its content is.
TEST_P(BrokenScene, PrintsTheLoadErrorAndExitsWith2) {
  const auto [scene, named] = GetParam();
  const Outcome run = RunKickback({"headless", "--scene", scene, "--frames", "5", "--assets",
                                   assets.path().string(), "--data-dir", data.path().string()});
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_NE(run.output.find("did not load"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(named), std::string::npos) << run.output;
  // A successful run prints "Ran N frames", so its absence shows that the game stopped before the
  // first frame.
  EXPECT_EQ(run.output.find("Ran "), std::string::npos) << "no frame may run on a failed load\n"
                                                        << run.output;
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenScene,
                         ::testing::Values(std::pair{"scenes/not_json.json", "scenes/not_json.json"},
                                           std::pair{"scenes/unknown_component.json", "NoSuchComponent"},
                                           std::pair{"scenes/missing.json", "scenes/missing.json"},
                                           std::pair{"../outside.json", "outside.json"}));

// Here "scenes" is a string where the shipped settings have a list. The exit code is the one a
// broken scene gives, and the message names the file from assets/ on, whatever the real folder is
// called.
TEST(HeadlessRunner, BrokenProjectSettingsAreALoadFailureToo) {
  TempDir assets{"kickback-assets"}, data;
  WriteFile(assets / "settings" / "project.json", R"({"scenes": "scenes/game.json"})");
  const Outcome run =
      RunKickback({"headless", "--assets", assets.path().string(), "--data-dir", data.path().string()});
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_NE(run.output.find("assets/settings/project.json"), std::string::npos) << run.output;
}

TEST(HeadlessRunner, ArgumentsAreCheckedAndExplained) {
  struct Case {
    std::vector<std::string> args;
    bool succeeds;
    const char* shows;
  };
  // Each shown text must appear in the output. For the taps, items count from 1, so the x in
  // "10,x" is item 2; "10-20,15" is refused because frame 15 falls inside the press held from 10
  // to 20.
  const std::vector<Case> cases = {
      {{"--help"}, true, "headless"},
      {{"headless", "--help"}, true, "--data-dir"},
      {{"headless", "--frames", "-1"}, false, "--frames"},
      {{"headless", "--frames", "many"}, false, "--frames"},
      {{"headless", "--seed", "-4"}, false, "--seed"},
      {{"headless", "--assets", "/no/such/folder"}, false, "/no/such/folder"},
      {{"headless", "--colour", "red"}, false, "--colour"},
      {{"headless", "--taps", "10,x"}, false, "item 2 'x'"},
      {{"headless", "--taps", "10-20,15"}, false, "before the tap before it has been released"},
      {{"headless", "--start-at", "0"}, false, "--start-at"},
      {{"fly"}, false, "fly"},
  };
  for (const Case& c : cases) {
    // The joined arguments serve only to identify the case in a failure message.
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    const Outcome run = RunKickback(c.args);
    // A refused argument may give any code but 0 and 2, since 2 would claim that the game's data
    // did not load. The exact usage code is pinned in command_line_test.cpp.
    if (c.succeeds)
      EXPECT_EQ(run.exitCode, 0) << line << "\n" << run.output;
    else
      EXPECT_TRUE(run.exitCode != 0 && run.exitCode != 2) << line << "exit " << run.exitCode << "\n"
                                                          << run.output;
    EXPECT_NE(run.output.find(c.shows), std::string::npos) << line << "\n" << run.output;
  }
  // Options are checked in one help text, so an option that drops out of it is named by the
  // failure message.
  const std::string help = RunKickback({"headless", "--help"}).output;
  for (const char* option : {"--scene", "--frames", "--seed", "--data-dir", "--assets", "--taps",
                             "--start-at", "--report", "--connectivity-url"})
    EXPECT_NE(help.find(option), std::string::npos) << option << "\n" << help;
}

// A scripted run and its report: the field names and types outside checks rely on.
class ScriptedRun : public ::testing::Test {
 protected:
  // Runs the game with seed 3 and a fresh data folder, then returns the parsed report. The folder
  // is local to the call, so the report has to be read before returning. The check on the exit
  // code is an EXPECT because ASSERT needs a function returning void.
  nlohmann::json Run(const std::vector<std::string>& extra, int frames = 600) {
    TempDir data;
    const fs::path report = data / "report.json";
    std::vector<std::string> args = {
        "headless",           "--frames", std::to_string(frames), "--seed", "3", "--data-dir",
        data.path().string(), "--report", report.string()};
    // The extra options follow the common ones and reach the program in the order the test gives
    // them.
    args.insert(args.end(), extra.begin(), extra.end());
    const Outcome run = RunKickback(args);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // With exceptions off, malformed text yields a discarded value instead of throwing; that value
    // is not an object, which the is_object check in the next test catches.
    return nlohmann::json::parse(ReadFile(report), nullptr, false);
  }
};

TEST_F(ScriptedRun, TheReportHasEveryFieldWithItsType) {
  // The splash covers the start button for its first five seconds; the start tap waits for it.
  const nlohmann::json r = Run({"--start-at", "10", "--taps", "400,460"}, 520);
  ASSERT_TRUE(r.is_object()) << r;
  EXPECT_EQ(r["frames"], 520);
  EXPECT_TRUE(r["game_seconds"].is_number());
  // 520 frames at 60 per second are about 8.667 s; the tolerance leaves room for rounding in the
  // sum of steps and in the printed number.
  EXPECT_NEAR(r["game_seconds"].get<double>(), 520.0 / 60, 1e-3);
  EXPECT_TRUE(r["wall_seconds"].is_number());
  ASSERT_TRUE(r["start_frame"].is_number_integer());
  // The start was asked for at frame 10 but cannot happen before the splash ends at 5 s, frame
  // 300. The upper bound keeps it ahead of the first tap at 400, which would otherwise not count
  // as a shot.
  EXPECT_GT(r["start_frame"].get<int>(), 300) << "after the splash";
  EXPECT_LT(r["start_frame"].get<int>(), 400);
  // Level numbers count from 1 and the index from 0, so the first level is 1 and 0 in the same
  // report.
  EXPECT_EQ(r["level_number"], 1);
  EXPECT_EQ(r["saved_level"], 1);
  EXPECT_EQ(r["level_index"], 0);
  EXPECT_EQ(r["level_state"], "InPlay");
  ASSERT_TRUE(r["gun_position"].is_array());
  EXPECT_EQ(r["gun_position"].size(), 3u);
  // Both taps, at 400 and 460, fall before the last frame, 520, and after the start.
  EXPECT_EQ(r["shots"], 3) << "the opening shot and two taps";
  EXPECT_TRUE(r["bullets_in_flight"].is_number_integer());
  ASSERT_TRUE(r["ads"].is_object()) << r;
  EXPECT_EQ(r["ads"]["interstitials_shown"], 0) << "no level has ended";
  EXPECT_EQ(r["ads"]["rewarded_shown"], 0);
  EXPECT_EQ(r["ads"]["app_open_shown"], 0);
  EXPECT_EQ(r["ads"]["banner_showing"], true)
      << "allowed by the interface, shown 3 s after the service is up";
  EXPECT_TRUE(r["kills"].is_number_integer());
  EXPECT_TRUE(r["cash_per_level"].is_number_integer());
  EXPECT_EQ(r["multiplier"], 0) << "no multiplier block struck";
  EXPECT_TRUE(r["panel"].is_null()) << "no panel open while playing";
}

// Outside checks read the report by the names --help gives them.
TEST_F(ScriptedRun, HelpNamesEveryFieldOfTheReport) {
  const nlohmann::json r = Run({}, 10);
  std::string help = RunKickback({"headless", "--help"}).output;
  // CLI11 wraps long descriptions: the names are looked for in the text without its line breaks.
  std::string flat;
  for (char c : help)
    if (c != '\n' && !(c == ' ' && !flat.empty() && flat.back() == ' ')) flat += c;
  for (const auto& [field, value] : r.items()) {
    EXPECT_NE(flat.find(field), std::string::npos) << field << "\n" << help;
    if (!value.is_object()) continue;
    for (const auto& [inner, unused] : value.items()) {
      EXPECT_NE(flat.find(inner), std::string::npos) << inner;
    }
  }
}

// The same taps and length as the test above, without --start-at: the missing start alone accounts
// for the null start frame and the zero shots.
TEST_F(ScriptedRun, WithoutAStartTheGunWaitsAndNothingIsFired) {
  const nlohmann::json r = Run({"--taps", "400,460"}, 520);
  EXPECT_TRUE(r["start_frame"].is_null());
  EXPECT_EQ(r["level_state"], "ToBeStarted");
  EXPECT_EQ(r["shots"], 0) << "taps before play fire nothing";
  EXPECT_EQ(r["bullets_in_flight"], 0);
}

// The shipped tuning: firing is how the gun travels the course.
TEST_F(ScriptedRun, TapsCarryTheGunAlongTheCourse) {
  const nlohmann::json idle = Run({"--start-at", "10"}, 900);
  const nlohmann::json tapped = Run({"--start-at", "10", "--taps", "400,440,480,520"}, 900);
  EXPECT_GE(tapped["shots"].get<int>(), 5);
  EXPECT_EQ(tapped["level_state"], "InPlay");
  EXPECT_GT(tapped["gun_position"][2].get<double>(), idle["gun_position"][2].get<double>() + 5)
      << "tapped " << tapped << "\nidle " << idle;
}

// The parent folders do not exist, so the file cannot be created. The run then ends with 3, apart
// from 64, which a --report naming a folder gets before anything runs.
TEST(HeadlessRunner, AReportThatCannotBeWrittenFailsTheRun) {
  TempDir data;
  const Outcome run = RunKickback({"headless", "--frames", "2", "--data-dir", data.path().string(),
                                   "--report", (data / "no" / "such" / "folder" / "r.json").string()});
  EXPECT_EQ(run.exitCode, 3) << run.output;
  EXPECT_NE(run.output.find("--report: cannot write"), std::string::npos) << run.output;
}

TEST(HeadlessRunner, DataFolderDefaultsToTheXdgDataHome) {
  TempDir home;
  // The second argument of RunKickback puts variable settings in front of the command, so paths in
  // it go through ShellQuote to survive the shell.
  const Outcome xdg =
      RunKickback({"headless", "--frames", "1"}, "XDG_DATA_HOME=" + ShellQuote((home / "xdg").string()));
  EXPECT_EQ(xdg.exitCode, 0) << xdg.output;
  EXPECT_TRUE(fs::is_directory(home / "xdg" / "kickback"));

  // Unset, or not an absolute path: under the home folder.
  const Outcome relative =
      RunKickback({"headless", "--frames", "1"},
                  "HOME=" + ShellQuote(home.path().string()) + " XDG_DATA_HOME=relative/path");
  EXPECT_EQ(relative.exitCode, 0) << relative.output;
  EXPECT_TRUE(fs::is_directory(home / ".local" / "share" / "kickback"));
  // Had the relative value been used, the folder would have appeared under a working directory
  // instead.
  EXPECT_FALSE(fs::exists("relative/path"));
}

TEST(Kickback, WithoutADisplaySaysSoInOneLineAndPlaysTheDemo) {
  TempDir home;
  const Outcome run = RunKickback(
      {}, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR XDG_DATA_HOME=" +
              ShellQuote(home.path().string()));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // One plain sentence, and nothing from the libraries before it.
  EXPECT_EQ(run.output.rfind("Kickback cannot open its window because there is no display (SDL has only its "
                             "offscreen video driver), so it plays the headless demo: 600 frames of the "
                             "shipped scene.\n",
                             0),
            0u)
      << run.output;
  EXPECT_NE(run.output.find("Ran 600 frames of "), std::string::npos) << run.output;
}

// The connectivity check makes real requests only to an address given on the command line.
TEST(HeadlessRunner, ChecksConnectivityAgainstAGivenAddressOnly) {
  kb::test::LocalHttpServer server;
  TempDir data;
  // The run's 5 s of game time take a few milliseconds, and its checks are sent from a worker:
  // on a busy machine the run may end before the worker is scheduled. So a few runs are allowed;
  // a runner that never asks the given address fails them all.
  for (int attempt = 0; attempt < 5 && server.requests == 0; ++attempt) {
    const Outcome run = RunKickback({"headless", "--frames", "300", "--data-dir", data.path().string(),
                                     "--connectivity-url", server.Url("/generate_204")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
  }
  // A request sent just before a run ended may still be on its way through the server.
  for (int wait = 0; wait < 100 && server.requests == 0; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(server.requests, 1) << "a check every 2 s of each run's 5 s";
  const Outcome refused = RunKickback({"headless", "--frames", "1", "--data-dir", data.path().string(),
                                       "--connectivity-url", "http://example.org/"});
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_NE(refused.output.find("http:// to this machine"), std::string::npos) << refused.output;
}

// An address the check may not ask is a wrong command line, told before anything runs.
TEST(HeadlessRunner, RefusesAConnectivityAddressOutsideTheRuleAsAUsageError) {
  kb::test::LocalHttpServer elsewhere("127.0.0.2");
  const std::string port = std::to_string(elsewhere.listening() ? elsewhere.port() : 8080);
  struct Case {
    std::string url, says;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:28085@127.0.0.2:" + port + "/", "carries user info"},
      {"http://127.0.0.2:" + port + "/", "http:// to this machine"},
      {"http://127.0.0.1:99999/", "its port is not a number from 1 to 65535"},
      {"http://127.0.0.1:0/", "its port is not a number from 1 to 65535"},
      {"http://127.0.0.1:8080/a b", "contains spaces"},
      {"https://example.org/\n", "contains spaces"},
  };
  TempDir data;
  for (const Case& c : cases) {
    const Outcome run = RunKickback(
        {"headless", "--frames", "120", "--data-dir", data.path().string(), "--connectivity-url", c.url});
    EXPECT_EQ(run.exitCode, 64) << c.url << "\n" << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.url << "\n" << run.output;
    EXPECT_EQ(run.output.find("Ran "), std::string::npos) << c.url << ": it ran\n" << run.output;
  }
  EXPECT_EQ(elsewhere.requests, 0);
}

}  // namespace
