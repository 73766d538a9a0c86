// Sound through the browser's Web Audio (web/library.js): the synthesised game sounds are handed
// over once as samples and played from there. Browsers start audio only after the player has
// touched the page; until then a sound asked for is not heard.
#include <algorithm>

#include "render/audio.h"

extern "C" {
// web/library.js
int kb_audio_open(int sampleRate);
void kb_audio_load(int sound, const int16_t* samples, int count);
void kb_audio_play(int sound, float volume);
void kb_audio_pause(int paused);
}

namespace kb::render {

Audio::Audio() {
  if (!kb_audio_open(kSampleRate)) {
    _problem = "no sound: this browser has no Web Audio";
    return;
  }
  _open = true;
  for (int i = 0; i < kGameSoundCount; ++i) {
    std::vector<int16_t>& pcm = _pcm[static_cast<size_t>(i)];
    pcm = SynthesiseSound(static_cast<GameSound>(i));
    kb_audio_load(i, pcm.data(), static_cast<int>(pcm.size()));
  }
}

Audio::~Audio() = default;

void Audio::Play(GameSound sound, float volume) {
  if (!_open || !_enabled) return;
  kb_audio_play(static_cast<int>(sound), std::clamp(volume, 0.0f, 1.0f));
}

void Audio::SetPaused(bool paused) {
  if (_open) kb_audio_pause(paused ? 1 : 0);
}

}  // namespace kb::render
