#pragma once
// The game's sounds, made at start-up from a few oscillators and noise (no sound files ship):
// the gun's shot, a prop breaking, a thug's death and the cash arriving.
#include <cstdint>
#include <string_view>
#include <vector>

namespace kb::render {

enum class GameSound { Shot, Break, Death, Cash };
inline constexpr int kGameSoundCount = 4;
std::string_view SoundName(GameSound sound);

inline constexpr int kSampleRate = 44100;

// Mono signed 16-bit samples at kSampleRate. The same sound is the same samples every time.
std::vector<int16_t> SynthesiseSound(GameSound sound);

}  // namespace kb::render
