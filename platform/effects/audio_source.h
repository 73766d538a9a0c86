#pragma once
// A sound on an object. Play starts its clip from the beginning; the window's audio plays it,
// a headless run records the request.
#include <string>

#include "platform/engine/component.h"

namespace kb {

class AudioSource final : public Component {
  KB_COMPONENT(AudioSource)

 public:
  // ---- authored ----
  std::string clip;         // a sound file under assets/ ("sounds/shot.wav")
  float volume = 1.0f;      // 0..1
  float clipLength = 0.3f;  // seconds the sound lasts (what isPlaying answers headless)
  bool playOnAwake = false;

  void Play();
  void Stop();
  // Within clipLength seconds of real time after the last Play, unless stopped.
  bool isPlaying() const;
  // Plays since creation; the window's audio starts a sound for every increase it sees.
  int playCount() const { return _playCount; }
  double lastPlayTime() const { return _playTime; }

 protected:
  void OnEnable() override;

 private:
  int _playCount = 0;
  double _playTime = -1;  // real time
  bool _stopped = false;
};

}  // namespace kb
