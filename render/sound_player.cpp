/*
 * Compares each source's play count with the one from the previous Update and plays a sound when
 * it has grown. The sound is picked from words in the clip's file name.
 */
#include "render/sound_player.h"

#include <algorithm>
#include <cctype>

#include "platform/effects.h"
#include "platform/engine/log.h"

namespace kb::render {

// Only the part after the last slash counts, in lower case: "sounds/GunShot.wav" gives Shot.
// Earlier groups win, so "coin_break.wav" is Break, not Cash.
std::optional<GameSound> SoundForClip(std::string_view clip) {
  std::string name(
      clip.substr(clip.find_last_of('/') == std::string_view::npos ? 0 : clip.find_last_of('/') + 1));
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  const auto has = [&](std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return name.find(w) != std::string::npos; });
  };
  if (has({"shot", "shoot", "fire", "gun"})) return GameSound::Shot;
  if (has({"break", "crash", "smash", "shatter"})) return GameSound::Break;
  if (has({"death", "die", "dead", "kill", "thug"})) return GameSound::Death;
  if (has({"cash", "coin", "money"})) return GameSound::Cash;
  return std::nullopt;
}

void SoundPlayer::Update(const std::vector<const AudioSource*>& sources) {
  _next.clear();
  for (const AudioSource* source : sources) {
    const uint64_t id = source->instanceId();
    const auto before =
        std::find_if(_seen.begin(), _seen.end(), [&](const Seen& s) { return s.instance == id; });
    // A source not seen last time starts from 0, so plays made before its first Update are heard.
    const int heard = before == _seen.end() ? 0 : before->plays;
    _next.push_back({id, source->playCount()});
    // Growth from 2 to 5 still sounds once.
    if (source->playCount() <= heard) continue;
    if (auto sound = SoundForClip(source->clip)) {
      _audio.Play(*sound, source->volume);
    } else if (_unknownClips.insert(source->clip).second) {
      Log::Warning("no sound for the clip \"" + source->clip + "\" (known: shot, break, death, cash)");
    }
  }
  // Sources missing from this call are forgotten here.
  _seen.swap(_next);
}

}  // namespace kb::render
