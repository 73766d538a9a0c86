// `kickback screenshot`, run as CI runs it: offscreen, no display, no sound device.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "kickback_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using kb::test::ReadFile;
using kb::test::TempDir;

// Starts the real program through the shell, then judges it by its exit code, its printed text and
// the PNG it leaves behind. Screenshot builds the command line and collects the first two, and
// Decode turns the PNG into pixels for the size and colour checks. One test compares two runs with
// equal options; the other asks for pictures that cannot be made.
struct Shot {
  int exitCode = -1;
  std::string output;
};

// Runs the screenshot command with its output kept in a file of the folder, with a sanitizer
// build's leak check on as a player's run has it.
Shot Screenshot(const TempDir& folder, const std::vector<std::string>& args) {
  std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u ASAN_OPTIONS -u LSAN_OPTIONS SDL_AUDIODRIVER=dummy '" KB_APP_PATH
      "' screenshot";
  for (const std::string& arg : args) command += " '" + arg + "'";
  const fs::path log = folder / "output.txt";
  command += " > '" + log.string() + "' 2>&1";
  Shot shot;
  const int status = std::system(command.c_str());
  shot.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  shot.output = ReadFile(log);
  return shot;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  int Distinct() const {
    std::vector<int> colours;
    // Looks at every 97th pixel, three bytes each: a 270x480 picture gives 1337 samples. As 97 and
    // 270 share no factor, the sampled column shifts from row to row. An empty picture gives none.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3 * 97)
      colours.push_back(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    // unique only drops neighbours that are equal, hence the sort.
    std::sort(colours.begin(), colours.end());
    return static_cast<int>(std::unique(colours.begin(), colours.end()) - colours.begin());
  }
};

Picture Decode(const fs::path& file) {
  Picture p;
  int channels = 0;
  // The final 3 asks for three channels whatever the file holds, so the copy below can count on
  // three bytes a pixel.
  unsigned char* data = stbi_load(file.string().c_str(), &p.width, &p.height, &channels, 3);
  if (!data) return p;
  p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
  stbi_image_free(data);
  return p;
}

TEST(Screenshot, TheSameOptionsGiveTheSamePictureOfTheShippedGame) {
  TempDir folder;
  const std::vector<std::string> common = {"--frames", "45", "--seed", "11", "--size", "270x480"};
  std::vector<std::string> first = common, second = common;
  // Each run gets its own data folder, so the second cannot start from anything the first one
  // saved.
  first.insert(first.end(),
               {"--out", (folder / "a.png").string(), "--data-dir", (folder / "data-a").string()});
  second.insert(second.end(),
                {"--out", (folder / "b.png").string(), "--data-dir", (folder / "data-b").string()});
  const Shot a = Screenshot(folder, first), b = Screenshot(folder, second);
  ASSERT_EQ(a.exitCode, 0) << a.output;
  ASSERT_EQ(b.exitCode, 0) << b.output;
  EXPECT_NE(a.output.find("Wrote "), std::string::npos) << a.output;
  const Picture picture = Decode(folder / "a.png");
  EXPECT_EQ(picture.width, 270);
  EXPECT_EQ(picture.height, 480);
  EXPECT_GT(picture.Distinct(), 20) << "a picture, not a blank frame";
  // Compares the files byte for byte, so the PNG encoding has to repeat as well as the pixels.
  EXPECT_EQ(ReadFile(folder / "a.png"), ReadFile(folder / "b.png"));
}

TEST(Screenshot, APictureThatCannotBeMadeIsAnErrorNamingTheFile) {
  TempDir folder;
  const std::string out = (folder / "missing" / "folder" / "shot.png").string();
  const Shot unwritable =
      Screenshot(folder, {"--frames", "2", "--out", out, "--data-dir", (folder / "d").string()});
  EXPECT_EQ(unwritable.exitCode, 3) << unwritable.output;
  EXPECT_NE(unwritable.output.find(out), std::string::npos) << unwritable.output;
  EXPECT_FALSE(fs::exists(out));

  const Shot noFrames = Screenshot(folder, {"--frames", "0", "--out", (folder / "x.png").string()});
  EXPECT_NE(noFrames.exitCode, 0);
  EXPECT_NE(noFrames.output.find("--frames"), std::string::npos) << noFrames.output;

  const Shot badSize = Screenshot(folder, {"--size", "wide", "--out", (folder / "y.png").string()});
  EXPECT_NE(badSize.exitCode, 0);
  EXPECT_NE(badSize.output.find("WIDTHxHEIGHT"), std::string::npos) << badSize.output;
}

// Tap points are the engine screen's pixels (1080 x 1920) in every command: the tap that
// presses the start button headless presses it in a picture drawn at half that size too.
TEST(Screenshot, TheTapsThatStartLevel1HeadlessStartItInTheDefaultSizedPictureToo) {
  TempDir folder;
  // The start button's centre, after the splash has gone.
  const std::vector<std::string> play = {"--frames", "330", "--seed", "3", "--taps", "320@540:480"};
  std::vector<std::string> headless = {"headless"}, shot = play;
  headless.insert(headless.end(), play.begin(), play.end());
  headless.insert(headless.end(), {"--data-dir", (folder / "data-h").string(), "--report",
                                   (folder / "headless.json").string()});
  shot.insert(shot.end(), {"--out", (folder / "shot.png").string(), "--data-dir",
                           (folder / "data-s").string(), "--report", (folder / "shot.json").string()});
  const kb::test::Outcome ran = kb::test::RunKickback(headless);
  ASSERT_EQ(ran.exitCode, 0) << ran.output;
  const Shot drawn = Screenshot(folder, shot);
  ASSERT_EQ(drawn.exitCode, 0) << drawn.output;
  EXPECT_EQ(Decode(folder / "shot.png").width, 540) << "the default size";
  for (const char* report : {"headless.json", "shot.json"}) {
    const std::string text = ReadFile(folder / report);
    EXPECT_NE(text.find("\"level_state\": \"InPlay\""), std::string::npos) << report << "\n" << text;
    EXPECT_NE(text.find("\"level_number\": 1,"), std::string::npos) << report << "\n" << text;
  }
}

}  // namespace

namespace {

// Pixels of this colour (give or take the framebuffer's rounding), in the picture's top and
// bottom halves.
struct ColourCount {
  int top = 0, bottom = 0;
};
ColourCount Count(const Picture& p, unsigned char r, unsigned char g, unsigned char b) {
  ColourCount c;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const unsigned char* px = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
      auto near = [](unsigned char a, unsigned char e) { return std::abs(int(a) - int(e)) <= 4; };
      if (near(px[0], r) && near(px[1], g) && near(px[2], b)) ++(y < p.height / 2 ? c.top : c.bottom);
    }
  return c;
}

}  // namespace

// The physics view over the shipped game in play: the colliders' outlines change much of the
// picture, the gun's yellow height probe runs down from the gun to the course below it and its
// orange aim ray is drawn too; the same run without the view has neither colour anywhere.
TEST(Screenshot, ThePhysicsViewDrawsTheOutlinesAndTheGunsProbesOverThePicture) {
  TempDir folder;
  const std::vector<std::string> run{"--frames",   "420", "--seed", "5",
                                     "--start-at", "1",   "--taps", "330,360,390"};
  std::vector<std::string> plain = run, viewed = run;
  plain.insert(plain.end(),
               {"--out", (folder / "plain.png").string(), "--data-dir", (folder / "a").string()});
  viewed.insert(viewed.end(), {"--out", (folder / "view.png").string(), "--data-dir", (folder / "b").string(),
                               "--physics-view"});
  const Shot a = Screenshot(folder, plain), b = Screenshot(folder, viewed);
  ASSERT_EQ(a.exitCode, 0) << a.output;
  ASSERT_EQ(b.exitCode, 0) << b.output;
  const Picture withView = Decode(folder / "view.png"), without = Decode(folder / "plain.png");
  ASSERT_EQ(withView.rgb.size(), without.rgb.size());
  size_t changed = 0;
  for (size_t i = 0; i < withView.rgb.size(); i += 3)
    changed += withView.rgb[i] != without.rgb[i] || withView.rgb[i + 1] != without.rgb[i + 1] ||
               withView.rgb[i + 2] != without.rgb[i + 2];
  EXPECT_GT(changed, 3000u) << "the outlines";
  const ColourCount height = Count(withView, 255, 255, 0), aim = Count(withView, 255, 77, 0);
  EXPECT_GT(height.bottom, 100) << "the height probe runs down the lower half";
  EXPECT_GT(aim.top + aim.bottom, 100) << "the aim ray";
  const ColourCount plainHeight = Count(without, 255, 255, 0), plainAim = Count(without, 255, 77, 0);
  EXPECT_EQ(plainHeight.top + plainHeight.bottom, 0);
  EXPECT_EQ(plainAim.top + plainAim.bottom, 0);
}

namespace {

// Share of the pixels in the rectangle (shares of the picture, top-left origin) for which `pick`
// holds.
template <class Pick>
double ShareOf(const Picture& p, double x0, double y0, double x1, double y1, Pick pick) {
  int hits = 0, all = 0;
  for (int y = static_cast<int>(y0 * p.height); y < static_cast<int>(y1 * p.height); ++y)
    for (int x = static_cast<int>(x0 * p.width); x < static_cast<int>(x1 * p.width); ++x, ++all)
      if (pick(&p.rgb[(static_cast<size_t>(y) * p.width + x) * 3])) ++hits;
  return all ? static_cast<double>(hits) / all : 0.0;
}

bool Dark(const unsigned char* px) {
  return px[0] < 45 && px[1] < 45 && px[2] < 55;
}
bool Light(const unsigned char* px) {
  return px[0] > 170 && px[1] > 170 && px[2] > 170;
}

}  // namespace

// The inspector over the shipped game in play: its dark windows with light text across the top
// (the scene tree, the engine state, the preferences), along the bottom left (the gun selected)
// and at the bottom right (the log), and the middle of the picture, where the course and the gun
// are, left as the game drew it.
TEST(Screenshot, TheInspectorDrawsItsWindowsOverThePictureAndLeavesTheCourseClear) {
  TempDir folder;
  const std::vector<std::string> run{"--frames",   "420", "--seed", "5",
                                     "--start-at", "1",   "--taps", "330,360,390"};
  std::vector<std::string> plain = run, inspected = run;
  plain.insert(plain.end(),
               {"--out", (folder / "plain.png").string(), "--data-dir", (folder / "a").string()});
  inspected.insert(inspected.end(), {"--out", (folder / "inspector.png").string(), "--data-dir",
                                     (folder / "b").string(), "--inspector"});
  const Shot a = Screenshot(folder, plain), b = Screenshot(folder, inspected);
  ASSERT_EQ(a.exitCode, 0) << a.output;
  ASSERT_EQ(b.exitCode, 0) << b.output;
  const Picture with = Decode(folder / "inspector.png"), without = Decode(folder / "plain.png");
  ASSERT_EQ(with.rgb.size(), without.rgb.size());
  struct Region {
    const char* name;
    double x0, y0, x1, y1;
  };
  for (const Region& r :
       {Region{"scene tree", 0.03, 0.05, 0.56, 0.29}, Region{"engine", 0.6, 0.04, 0.97, 0.17},
        Region{"selected", 0.03, 0.64, 0.5, 0.97}, Region{"preferences", 0.6, 0.2, 0.8, 0.29},
        Region{"log", 0.56, 0.82, 0.97, 0.98}}) {
    EXPECT_GT(ShareOf(with, r.x0, r.y0, r.x1, r.y1, Dark), 0.35) << r.name << ": the window's background";
    EXPECT_LT(ShareOf(without, r.x0, r.y0, r.x1, r.y1, Dark), 0.2) << r.name << ": the game's own picture";
    EXPECT_GT(ShareOf(with, r.x0, r.y0, r.x1, r.y1, Light), 0.03) << r.name << ": its text";
  }
  // The middle band: the course, the multipliers and the gun, untouched.
  size_t changed = 0, all = 0;
  for (int y = static_cast<int>(0.33 * with.height); y < static_cast<int>(0.58 * with.height); ++y)
    for (int x = 0; x < with.width; ++x, ++all) {
      const size_t i = (static_cast<size_t>(y) * with.width + x) * 3;
      changed += with.rgb[i] != without.rgb[i] || with.rgb[i + 1] != without.rgb[i + 1] ||
                 with.rgb[i + 2] != without.rgb[i + 2];
    }
  EXPECT_LT(changed, all / 100) << "the inspector covers the middle of the course";
}
