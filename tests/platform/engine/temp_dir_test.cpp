// The tests' temporary folder: everything inside goes with it, nothing outside is touched.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kb {
namespace {

namespace fs = std::filesystem;

TEST(TempDir, GoesWithItsLockedFoldersAndLeavesWhatItsLinksPointAtAsItWas) {
  test::TempDir outside;
  const fs::path file = outside / "kept.txt";
  test::WriteFile(file, "kept");
  // Read-only is a mode that a cleanup following the links would disturb, so the permission check
  // at the end can notice it.
  fs::permissions(file, fs::perms::owner_read);
  fs::path inner;
  {
    test::TempDir dir;
    inner = dir.path();
    test::WriteFile(dir / "locked" / "deep.txt", "gone");
    fs::create_symlink(file, dir / "link.txt");
    fs::create_directory_symlink(outside.path(), dir / "up");
    // This comes last because nothing can be written into the folder afterwards. Cleanup has to
    // restore access before an ordinary user could delete deep.txt.
    fs::permissions(dir / "locked", fs::perms::none);
  }
  EXPECT_FALSE(fs::exists(inner));
  EXPECT_TRUE(fs::exists(file)) << "a link is removed, not what it points at";
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read);
  EXPECT_EQ(test::ReadFile(file), "kept");
}

}  // namespace
}  // namespace kb
