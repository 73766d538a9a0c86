#pragma once
// One number for the state of a running game: every object of the active and the kept scenes
// (name, active flag, layer, placement, rigid-body velocities, in hierarchy order), the level's
// state and number, the cash, and the clock's time and time scale. Two runs of the same binary
// that hash alike after a frame are, as far as play goes, in the same place.
#include <cstdint>
#include <string>

namespace kb {
class Engine;
}

namespace kb::app {

uint64_t HashGameState(Engine& engine);
// What the hash is made of, as text after frame `frame`: a line per object, in the hash's order.
// Two builds' traces of one replay show where and in what their states first part.
void TraceGameState(Engine& engine, uint64_t frame, std::string& out);

// Replays compare hashes after every this many frames.
constexpr uint64_t kHashEveryFrames = 60;

}  // namespace kb::app
