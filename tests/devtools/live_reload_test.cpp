// Live reload on the shipped game headless: a level maker's save builds the running scene again
// from the files, keeping the level and the preferences; a save that no longer loads keeps the
// last good scene and says which file and where.
#include "devtools/live_reload.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/headless_session.h"
#include "game/Prefs.h"
#include "platform/engine/engine_core.h"
#include "platform/physics/collider.h"
#include "support/temp_dir.h"

namespace kb::test {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
const char* const kBlock = "templates/blocks/EB1_L1_H1.json";
const char* const kPlatformSize = "\"size\": [6.0, 1.0, 10.0]";

// The widths of every box collider in the running scene.
std::vector<float> BoxWidths(Engine& engine) {
  std::vector<float> widths;
  for (GameObject* root : engine.activeScene().rootObjects())
    for (BoxCollider* box : root->GetComponentsInChildren<BoxCollider>(true)) widths.push_back(box->size().x);
  return widths;
}

bool Holds(const std::vector<float>& values, float value) {
  for (float v : values)
    if (v == value) return true;
  return false;
}

class LiveReloadTest : public ::testing::Test {
 protected:
  LiveReloadTest() {
    fs::copy(KB_ASSETS_DIR, assets(), fs::copy_options::recursive);
    _session = std::make_unique<app::HeadlessSession>(app::SessionOptions{assets(), _top / "data", 7u, ""});
    _reload = std::make_unique<devtools::LiveReload>(
        assets(), [this](std::string_view line, float) { said.emplace_back(line); });
  }

  fs::path assets() const { return _top / "assets"; }
  Engine& engine() { return _session->engine(); }
  // Plays at level 3 with some cash, as a level maker part way into a run.
  void PlayLevel3() {
    ASSERT_TRUE(_session->ok()) << _session->error();
    AddOns::Prefs::SetUserLev(3);
    AddOns::Prefs::SetUserCash(77);
    ASSERT_TRUE(engine().LoadSceneNow(0).ok());
    Play(30);
  }
  // The level is laid out in the frames after a load.
  void Play(int frames) {
    for (int i = 0; i < frames; ++i) ASSERT_TRUE(_session->Step(kFrame));
  }
  void Edit(const std::string& file, const std::string& from, const std::string& to) {
    std::string text = ReadFile(assets() / file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    WriteFile(assets() / file, text);
  }
  // Frames as the window runs them, the reload looking after each; true once it reloaded.
  bool PlayUntilReloaded(int frames) {
    const int before = _reload->reloads();
    for (int i = 0; i < frames && _reload->reloads() == before; ++i) {
      if (!_session->Step(kFrame)) return false;
      _reload->AfterFrame(engine());
    }
    return _reload->reloads() > before;
  }

  TempDir _top{"kickback-live-reload"};
  std::unique_ptr<app::HeadlessSession> _session;
  std::unique_ptr<devtools::LiveReload> _reload;
  std::vector<std::string> said;
};

TEST_F(LiveReloadTest, ASavedBlockTemplateShowsInTheRunningLevelWithLevelAndPrefsKept) {
  PlayLevel3();
  ASSERT_FALSE(Holds(BoxWidths(engine()), 7.25f));
  Edit(kBlock, kPlatformSize, "\"size\": [7.25, 1.0, 10.0]");

  // Within a second of play.
  ASSERT_TRUE(PlayUntilReloaded(60)) << (said.empty() ? "" : said.back());
  Play(5);
  EXPECT_TRUE(Holds(BoxWidths(engine()), 7.25f));
  EXPECT_EQ(AddOns::Prefs::UserLev(), 3);
  EXPECT_EQ(AddOns::Prefs::UserCash(), 77);
  EXPECT_EQ(engine().activeScene().path(), "scenes/game.json");
  EXPECT_TRUE(_reload->problem().empty());
  Play(60);
}

struct BrokenSave {
  const char* name;
  // Spoils the block template in the copy.
  void (*spoil)(const fs::path& assets, const fs::path& outside);
  const char* message;  // what the error holds after the file's name
};

void PrintTo(const BrokenSave& save, std::ostream* out) {
  *out << save.name;
}

class BrokenSaveTest : public LiveReloadTest, public ::testing::WithParamInterface<BrokenSave> {};

TEST_P(BrokenSaveTest, KeepsTheLastGoodSceneAndNamesTheFileAndPlace) {
  PlayLevel3();
  Edit(kBlock, kPlatformSize, "\"size\": [7.25, 1.0, 10.0]");
  ASSERT_TRUE(_reload->Apply(engine(), {kBlock}));
  Play(5);
  const std::vector<GameObject*> roots = engine().activeScene().rootObjects();

  GetParam().spoil(assets(), _top.path());
  EXPECT_FALSE(_reload->Apply(engine(), {kBlock}));
  EXPECT_NE(_reload->problem().find(kBlock), std::string::npos) << _reload->problem();
  EXPECT_NE(_reload->problem().find(GetParam().message), std::string::npos) << _reload->problem();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), _reload->problem());
  // The same scene plays on, as it was before the save.
  EXPECT_EQ(engine().activeScene().rootObjects(), roots);
  EXPECT_TRUE(Holds(BoxWidths(engine()), 7.25f));
  Play(30);
  // And the game's own next load builds from the last good files.
  ASSERT_TRUE(engine().LoadSceneNow(0).ok());
  Play(5);
  EXPECT_TRUE(Holds(BoxWidths(engine()), 7.25f));
  EXPECT_EQ(AddOns::Prefs::UserLev(), 3);
}

void WrongType(const fs::path& assets, const fs::path&) {
  std::string text = ReadFile(assets / kBlock);
  text.replace(text.find("[7.25, 1.0, 10.0]"), 17, "[7.25, 1.0, \"wide\"]");
  WriteFile(assets / kBlock, text);
}
void Fifo(const fs::path& assets, const fs::path&) {
  fs::remove(assets / kBlock);
  ASSERT_EQ(mkfifo((assets / kBlock).c_str(), 0600), 0);
}
void LinkOut(const fs::path& assets, const fs::path& outside) {
  fs::rename(assets / kBlock, outside / "block.json");
  fs::create_symlink(outside / "block.json", assets / kBlock);
}
void Removed(const fs::path& assets, const fs::path&) {
  fs::remove(assets / kBlock);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, BrokenSaveTest,
    ::testing::Values(BrokenSave{"WrongType", WrongType, "/root/children/1/components/0/size"},
                      BrokenSave{"Fifo", Fifo, "not a regular file"},
                      BrokenSave{"LinkOutOfAssets", LinkOut, "leaves assets/"},
                      BrokenSave{"RemovedMidWrite", Removed, "missing file"}),
    [](const ::testing::TestParamInfo<BrokenSave>& save) { return std::string(save.param.name); });

TEST_F(LiveReloadTest, ASettingsChangeWaitsForTheNextStartAndSaysSo) {
  PlayLevel3();
  const std::vector<GameObject*> roots = engine().activeScene().rootObjects();
  EXPECT_FALSE(_reload->Apply(engine(), {"settings/ads.json"}));
  EXPECT_EQ(engine().activeScene().rootObjects(), roots);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "assets/settings/ads.json changed: it applies at the next start");
}

}  // namespace
}  // namespace kb::test
