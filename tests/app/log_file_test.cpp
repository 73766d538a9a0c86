// The run's log file: bounded in size, whole lines only, shared by processes side by side, and a
// file that cannot be written told once without stopping anything.
#include "app/console/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kb::app {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Warnings {
  std::vector<std::string> said;
  LogFile::Warn Hear() {
    return [this](const std::string& text) { said.push_back(text); };
  }
};

TEST(LogFile, EachLineHasItsTimeAndLevelAndEndsTheLine) {
  TempDir data;
  Warnings warnings;
  {
    LogFile file(LogFilePath(data.path()), warnings.Hear());
    file.Write(LogLevel::Info, "RemoteConfig invoke called");
    file.Write(LogLevel::Warning, "no sound: no card; the game plays silent");
    file.Write(LogLevel::Error, "assets/scenes/x.json: /objects: expected array");
  }
  const std::vector<std::string> lines = Lines(data / "logs" / "kickback.log");
  ASSERT_EQ(lines.size(), 3u);
  // "2027-01-02 22:49:40.123 info: ..."
  EXPECT_EQ(lines[0].substr(23), " info: RemoteConfig invoke called");
  EXPECT_EQ(lines[1].substr(23), " warning: no sound: no card; the game plays silent");
  EXPECT_EQ(lines[2].substr(23), " error: assets/scenes/x.json: /objects: expected array");
  EXPECT_EQ(lines[0][4], '-');
  EXPECT_EQ(lines[0][19], '.');
  EXPECT_TRUE(warnings.said.empty());
}

TEST(LogFile, AFullFileIsMovedAsideSoTheTwoStayBoundedAndEveryLineIsWhole) {
  TempDir data;
  Warnings warnings;
  const fs::path path = LogFilePath(data.path());
  {
    LogFile file(path, warnings.Hear(), {.fileBytes = 1000, .lineBytes = 200});
    for (int i = 0; i < 500; ++i)
      file.Write(LogLevel::Info, "line " + std::to_string(i) + std::string(40, 'x'));
    file.Write(LogLevel::Info, std::string(5000, 'y'));  // cut to 200 bytes, still one line
  }
  fs::path older = path;
  older += ".1";
  ASSERT_TRUE(fs::exists(older));
  EXPECT_LE(fs::file_size(path), 1000u);
  EXPECT_LE(fs::file_size(older), 1000u);
  for (const fs::path& file : {older, path}) {
    const std::string text = ReadFile(file);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    for (const std::string& line : Lines(file)) EXPECT_NE(line.find(" info: "), std::string::npos) << line;
  }
  const std::vector<std::string> last = Lines(path);
  EXPECT_NE(last.back().find(std::string(200, 'y') + "... (4800 more bytes cut)"), std::string::npos);
  // The newest lines are the ones kept.
  EXPECT_NE((ReadFile(older) + ReadFile(path)).find(" info: line 499x"), std::string::npos);
  EXPECT_TRUE(warnings.said.empty());
}

// Level checks run side by side on one data folder: a process whose file was moved aside by
// another follows it to the new file rather than moving that one aside as well.
TEST(LogFile, TwoWritersOnOneFileKeepEveryLineOfTheLastTwoFiles) {
  TempDir data;
  Warnings warnings;
  const fs::path path = LogFilePath(data.path());
  LogFile a(path, warnings.Hear(), {.fileBytes = 2000, .lineBytes = 200});
  LogFile b(path, warnings.Hear(), {.fileBytes = 2000, .lineBytes = 200});
  for (int i = 0; i < 60; ++i) {
    a.Write(LogLevel::Info, "a " + std::to_string(i));
    b.Write(LogLevel::Info, "b " + std::to_string(i));
  }
  fs::path older = path;
  older += ".1";
  // 120 lines of about 30 bytes in files of 2000: lost only what went before the last two files.
  const size_t kept = Lines(older).size() + Lines(path).size();
  EXPECT_GE(kept, 2000u / 32u + 1u) << "lines lost to a second move";
  EXPECT_NE(Lines(path).back().find("b 59"), std::string::npos);
  EXPECT_TRUE(warnings.said.empty());
}

TEST(LogFile, AFileThatCannotBeWrittenIsToldOnceAndNothingElseHappens) {
  Warnings warnings;
  {
    LogFile full("/dev/full", warnings.Hear());  // every write: no space left on the device
    for (int i = 0; i < 5; ++i) full.Write(LogLevel::Info, "a line");
    EXPECT_FALSE(full.usable());
  }
  ASSERT_EQ(warnings.said.size(), 1u);
  EXPECT_EQ(warnings.said[0],
            "the log file /dev/full cannot be written (No space left on device); the run goes on without it");

  TempDir data;
  test::WriteFile(data / "logs", "a file where the folder would be");
  Warnings blocked;
  LogFile file(LogFilePath(data.path()), blocked.Hear());
  file.Write(LogLevel::Warning, "a line");
  ASSERT_EQ(blocked.said.size(), 1u);
  EXPECT_NE(blocked.said[0].find((data / "logs" / "kickback.log").string() + " cannot be written ("),
            std::string::npos)
      << blocked.said[0];
}

}  // namespace
}  // namespace kb::app
