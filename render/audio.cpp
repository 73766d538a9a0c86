/*
 * Opens an SDL audio device, synthesises each game sound once into a buffer and wraps it as a
 * mixer chunk, so that playing only has to start a chunk on a free channel. A failed start leaves
 * a message in _problem and _open false. Play, SetPaused and the destructor test _open first, so a
 * silent object is used like a sounding one.
 */
#include "render/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "render/library_noise.h"

namespace kb::render {

Audio::Audio() {
  RouteLibraryMessagesToLog();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    _problem = std::string("no sound: ") + SDL_GetError();
    return;
  }
  // No format changes allowed: SDL converts, so the synthesised samples play at their pitch.
  if (Mix_OpenAudioDevice(kSampleRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
    _problem = std::string("no sound: ") + Mix_GetError();
    // The destructor does nothing while _open is false, so the subsystem started above is given
    // back here.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  _open = true;
  Mix_AllocateChannels(16);
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  for (int i = 0; i < kGameSoundCount; ++i) {
    const std::vector<int16_t> mono = SynthesiseSound(static_cast<GameSound>(i));
    // The device may have opened in stereo: the chunk's samples must match it.
    std::vector<int16_t>& pcm = _pcm[static_cast<size_t>(i)];
    pcm.clear();
    const int copies = std::max(channels, 1);
    pcm.reserve(mono.size() * static_cast<size_t>(copies));
    for (int16_t s : mono)
      for (int c = 0; c < copies; ++c) pcm.push_back(s);
    // The chunk points into pcm instead of copying it, so _pcm must stay unchanged while the
    // chunks live.
    _chunks[static_cast<size_t>(i)] = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(pcm.data()),
                                                        static_cast<Uint32>(pcm.size() * sizeof(int16_t)));
  }
}

Audio::~Audio() {
  if (!_open) return;
  Mix_HaltChannel(-1);
  for (Mix_Chunk*& chunk : _chunks)
    if (chunk) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Audio::Play(GameSound sound, float volume) {
  if (!_open || !_enabled) return;
  Mix_Chunk* chunk = _chunks[static_cast<size_t>(sound)];
  if (!chunk) return;
  // Volume belongs to the chunk, so this also changes copies of the same sound still playing.
  Mix_VolumeChunk(chunk, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  Mix_PlayChannel(-1, chunk, 0);
}

}  // namespace kb::render

namespace kb::render {

void Audio::SetPaused(bool paused) {
  if (!_open) return;
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

}  // namespace kb::render
