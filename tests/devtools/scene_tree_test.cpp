// The inspector's scene tree lists the running game's objects as they are, children under their
// parent, and follows the game as it changes them.
#include "devtools/scene_tree.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/headless_session.h"
#include "gun/GunController.h"
#include "platform/engine/engine_core.h"
#include "support/temp_dir.h"

namespace kb::test {
namespace {

TEST(SceneTree, ListsEveryObjectUnderItsParentAndFollowsTheGame) {
  TempDir top{"kickback-scene-tree"};
  app::HeadlessSession session(app::SessionOptions{KB_ASSETS_DIR, top / "data", 7u, ""});
  ASSERT_TRUE(session.ok()) << session.error();
  GunController* gun = nullptr;
  for (GameObject* root : session.engine().activeScene().rootObjects())
    if (!gun) gun = root->GetComponentInChildren<GunController>(true);
  ASSERT_NE(gun, nullptr);

  std::vector<devtools::SceneRow> rows = devtools::SceneRows(session.engine());
  auto gunRow = std::find_if(rows.begin(), rows.end(), [gun](const devtools::SceneRow& row) {
    return row.object == &gun->gameObject();
  });
  ASSERT_NE(gunRow, rows.end());
  EXPECT_EQ(gunRow->name, gun->gameObject().name());
  EXPECT_EQ(gunRow->layer, gun->gameObject().layer());
  EXPECT_TRUE(gunRow->active);
  // Each row deeper than the one before is its child.
  for (size_t i = 1; i < rows.size(); ++i)
    if (rows[i].depth > rows[i - 1].depth) {
      EXPECT_EQ(rows[i].depth, rows[i - 1].depth + 1);
      EXPECT_EQ(rows[i].object->transform().parent(), &rows[i - 1].object->transform());
    }

  gun->gameObject().SetActive(false);
  rows = devtools::SceneRows(session.engine());
  gunRow = std::find_if(rows.begin(), rows.end(),
                        [gun](const devtools::SceneRow& row) { return row.object == &gun->gameObject(); });
  ASSERT_NE(gunRow, rows.end());
  EXPECT_FALSE(gunRow->active);
}

}  // namespace
}  // namespace kb::test
