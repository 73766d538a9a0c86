#pragma once
// Sound through SDL_mixer: the synthesised game sounds loaded once, played on free channels.
// Without a sound device (SDL_AUDIODRIVER=dummy, a server with no card) the game runs silent and
// says so once.
#include <array>
#include <string>

#include "render/sound_synth.h"

struct Mix_Chunk;

namespace kb::render {

class Audio {
 public:
  Audio();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  bool available() const { return _open; }
  const std::string& problem() const { return _problem; }
  // Plays when sound is on; volume 0..1.
  void Play(GameSound sound, float volume = 1.0f);
  void SetEnabled(bool on) { _enabled = on; }
  // The app went to the background: what is playing holds until it comes back.
  void SetPaused(bool paused);
  bool enabled() const { return _enabled; }

 private:
  bool _open = false;
  bool _enabled = true;
  std::string _problem;
  std::array<std::vector<int16_t>, kGameSoundCount> _pcm;
  std::array<Mix_Chunk*, kGameSoundCount> _chunks{};
};

}  // namespace kb::render
