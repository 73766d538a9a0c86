/*
 * Keeps playback as a counter, a start time and a stopped flag, from which isPlaying is worked out
 * against the real-time clock.
 */
#include "platform/effects/audio_source.h"

#include "platform/engine/engine_core.h"

namespace kb {

KB_REGISTER(AudioSource, s) {
  s.Field("clip", &AudioSource::clip);
  s.Field("volume", &AudioSource::volume);
  s.Field("clipLength", &AudioSource::clipLength);
  s.Field("playOnAwake", &AudioSource::playOnAwake);
  s.Operation("Play", &AudioSource::Play);
  s.Operation("Stop", &AudioSource::Stop);
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::Play() {
  ++_playCount;
  _playTime = Time::realtimeSinceStartup();
  _stopped = false;
}

void AudioSource::Stop() {
  _stopped = true;
}

bool AudioSource::isPlaying() const {
  // The start time is -1 until the first Play, so a source that never played answers false.
  return _playTime >= 0 && !_stopped && Time::realtimeSinceStartup() - _playTime < clipLength;
}

}  // namespace kb
