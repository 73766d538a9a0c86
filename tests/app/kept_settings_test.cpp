// The player's sound, music and haptics settings on a kept data folder, across runs of the real
// binary that end every way a run ends: none of them changes a setting the player did not touch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Prefs.h"
#include "kickback_process.h"
#include "platform/prefs.h"
#include "support/temp_dir.h"

namespace {

using AddOns::Prefs;
using kb::PrefsStore;
using kb::test::Outcome;
using kb::test::RunKickback;
using kb::test::TempDir;

struct RunCase {
  const char* name;
  std::vector<std::string> args;
  const char* before = "";  // put in front of the command (a time limit)
};

void PrintTo(const RunCase& c, std::ostream* os) {
  *os << c.name;
}

std::string Settings(const TempDir& data) {
  PrefsStore store(data.path());
  std::string out;
  for (const char* key : {Prefs::SoundToggleKey, Prefs::MusicToggleKey, Prefs::HapticsToggleKey})
    out += std::to_string(store.GetInt(key, -1));
  return out;
}

class KeptSettings : public ::testing::TestWithParam<RunCase> {};

TEST_P(KeptSettings, ThreeRunsInARowLeaveTheStoredSettingsAsTheyWere) {
  TempDir data;
  {
    PrefsStore store(data.path());
    store.SetInt(Prefs::SoundToggleKey, 1);
    store.SetInt(Prefs::MusicToggleKey, 0);
    store.SetInt(Prefs::HapticsToggleKey, 1);
  }
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"--data-dir", data.path().string()});
  for (int run = 1; run <= 3; ++run) {
    const Outcome outcome = RunKickback(args, GetParam().before);
    EXPECT_EQ(Settings(data), "101") << "after run " << run << ":\n" << outcome.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, KeptSettings,
    ::testing::Values(RunCase{"NoFrame", {"headless", "--frames", "0"}},
                      RunCase{"OneFrame", {"headless", "--frames", "1"}},
                      RunCase{"TwoSeconds", {"headless", "--frames", "120", "--start-at", "10"}},
                      RunCase{"Autoplay", {"autoplay", "--levels", "1", "--seed", "3"}},
                      RunCase{"Terminated", {"headless", "--frames", "100000000"}, "timeout -s TERM 0.4"}),
    [](const ::testing::TestParamInfo<RunCase>& p) { return std::string(p.param.name); });

}  // namespace
