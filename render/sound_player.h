#pragma once
// Plays the scene's sound sources: every time a source's play count grows, its clip sounds once.
// Clips are named by their purpose ("sounds/shot.wav", "break", "death", "cash"), and the
// window plays the matching synthesised sound.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "render/audio.h"

namespace kb {
class AudioSource;
}

namespace kb::render {

// The synthesised sound a clip name stands for, or nothing for a clip we have no sound for.
std::optional<GameSound> SoundForClip(std::string_view clip);

class SoundPlayer {
 public:
  explicit SoundPlayer(Audio& audio) : _audio(audio) {}
  void Update(const std::vector<const AudioSource*>& sources);

 private:
  struct Seen {
    uint64_t instance;
    int plays;
  };
  Audio& _audio;
  std::vector<Seen> _seen, _next;
  std::set<std::string, std::less<>> _unknownClips;  // said once each
};

}  // namespace kb::render
