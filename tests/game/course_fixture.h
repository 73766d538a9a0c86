#pragma once
// A course to play on: a temporary assets folder with block templates of chosen lengths, the
// two catalogues and a game scene, and a headless game on it whose analytics record in memory.
//
//   assets.AddBlock("Starting", 5); assets.AddBlock("Ending", 6); assets.AddLevel({});
//   StartGame();                  // writes the files, loads scene 0, runs the first frame
//   EXPECT_EQ(PlacedKinds(), (std::vector<std::string>{"Starting", "Ending"}));
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "gun/GunController.h"
#include "platform/engine.h"
#include "platform/services/analytics/recorder.h"
#include "support/dev_log_capture.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"

namespace kb::test {

struct SceneOptions {
  bool gun = true;
  bool ui = false;
  bool analytics = true;  // the game-analytics facade (the event handler is always there)
  Vector3 levelManagerPosition;
  int customLevel = 0;
  float heightToUnfollowCamTarget = -5.0f;
  float slowestTimeScale = 0.3f;
  Vector3 gunBodyPosition{0.0f, 2.0f, 0.0f};
  Vector3 camPosOffset{0.0f, -3.0f, 6.0f};
  float cameraSmoothness = 0.0f;
};

class CourseAssets {
 public:
  CourseAssets();
  const std::filesystem::path& root() const { return _dir.path(); }

  // templates/<name>.json: root named `name`; a "BlockScaler" child of local z scale `half`
  // unless `half` is empty, then a platform child. Returns the template's path.
  std::string AddTemplate(const std::string& name, std::optional<float> half);
  // The same with one "BlockScaler" child per entry of `halves`, in that child order.
  std::string AddTemplate(const std::string& name, const std::vector<float>& halves);
  // A catalogue entry; `templatePath` empty writes a null template.
  void AddEntry(const std::string& kind, const std::string& templatePath);
  void AddBlock(const std::string& kind, float half) { AddEntry(kind, AddTemplate(kind, half)); }
  void AddLevel(const std::vector<std::string>& kinds);

  void Write(const SceneOptions& options) const;

 private:
  TempDir _dir{"kickback-course"};
  std::vector<std::string> _entries;
  std::vector<std::string> _levels;
};

class CourseTest : public ::testing::Test {
 protected:
  // Writes the assets, loads scene 0 and runs one frame (the level is then assembled).
  void StartGame(const SceneOptions& options = {}, float firstFrameSeconds = HeadlessGame::kFrameSeconds);

  HeadlessGame& game() { return *_game; }
  LevelManager& levels() { return *LevelManager::instance; }
  GameManager& session() { return *GameManager::Instance; }
  GunController& gun() { return *GunController::instance; }
  Transform& gunBody() { return *gun().gunTr; }

  // The placed blocks under the level root, in child order, and their kinds (template names).
  std::vector<Transform*> PlacedBlocks() const;
  std::vector<std::string> PlacedKinds() const;
  std::vector<float> PlacedCentres() const;  // local z
  int LevelRootCount() const;

  // The level events sent to the event-analytics service, as compact JSON
  // ({"event_name":…,"parameters":{…}}).
  std::vector<std::string> Events() const;
  // The game-analytics progression events, as compact JSON.
  std::vector<std::string> Progressions() const;

  analytics::Recorder rec;  // before the game: its services go to the recorder
  DevLogCapture devLog;
  CourseAssets assets;

 private:
  std::unique_ptr<HeadlessGame> _game;
};

}  // namespace kb::test
