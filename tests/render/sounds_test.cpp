// The synthesised sounds and which sound a clip name plays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

#include "render/sound_player.h"
#include "render/sound_synth.h"

using namespace kb::render;

namespace kb::render {
// Found by argument-dependent lookup, so the sound's name shows instead of its bytes.
static void PrintTo(GameSound sound, std::ostream* os) {
  *os << SoundName(sound);
}
}  // namespace kb::render

namespace {

// Every sound listed in the suite below runs the whole body as a test of its own.
class Synthesised : public ::testing::TestWithParam<GameSound> {};

TEST_P(Synthesised, IsAShortAudibleUnclippedSoundThatStartsAndEndsSilentTheSameEveryTime) {
  const std::vector<int16_t> pcm = SynthesiseSound(GetParam());
  const double seconds = static_cast<double>(pcm.size()) / kSampleRate;
  EXPECT_GT(seconds, 0.1);
  EXPECT_LT(seconds, 1.0) << "a game sound, not music";
  int peak = 0;
  double energy = 0;
  for (int16_t s : pcm) {
    // The magnitude is taken as an int, which can hold even 32768 and matches the type of the
    // peak, as std::max requires.
    peak = std::max(peak, std::abs(static_cast<int>(s)));
    energy += static_cast<double>(s) * s;
  }
  EXPECT_GT(peak, 20000) << "loud enough";
  // The bound is strict, so a sound with a single sample at either end of the int16_t range fails.
  EXPECT_LT(peak, 32767) << "never clipped";
  // This is the root mean square. A lone spike of 20000 among 10000 silent samples gives only 200,
  // so it fails here whatever its peak.
  EXPECT_GT(std::sqrt(energy / static_cast<double>(pcm.size())), 1000.0) << "not just a click";
  EXPECT_LT(std::abs(static_cast<int>(pcm.front())), 200) << "no click at the start";
  EXPECT_LT(std::abs(static_cast<int>(pcm.back())), 200) << "nor at the end";
  // A second synthesis must match sample for sample, so any noise in a sound has to come from a
  // repeatable source.
  EXPECT_EQ(pcm, SynthesiseSound(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(GameSounds, Synthesised,
                         ::testing::Values(GameSound::Shot, GameSound::Break, GameSound::Death,
                                           GameSound::Cash),
                         [](const auto& test) { return std::string(SoundName(test.param)); });

TEST(Synthesised, TheSoundsDifferFromOneAnother) {
  EXPECT_NE(SynthesiseSound(GameSound::Shot), SynthesiseSound(GameSound::Break));
  EXPECT_NE(SynthesiseSound(GameSound::Death), SynthesiseSound(GameSound::Cash));
}

TEST(SoundForClip, AClipIsKnownByItsFileNameWhateverItsFolderOrCase) {
  struct Case {
    const char* clip;
    std::optional<GameSound> sound;
  };
  // "shots/music.wav" plays nothing because only its folder mentions a shot, while "cash" shows
  // that neither a folder nor an extension is needed.
  for (const Case c :
       {Case{"sounds/shot.wav", GameSound::Shot}, Case{"Sounds/GunFire.ogg", GameSound::Shot},
        Case{"sounds/prop_break.wav", GameSound::Break}, Case{"sounds/thug_death.wav", GameSound::Death},
        Case{"cash", GameSound::Cash}, Case{"sfx/coins.wav", GameSound::Cash},
        Case{"shots/music.wav", std::nullopt}, Case{"", std::nullopt}})
    EXPECT_EQ(SoundForClip(c.clip), c.sound) << c.clip;
}

}  // namespace
