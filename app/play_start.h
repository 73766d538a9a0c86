#pragma once
// Starting play from the command line (--start-at): what the start button of the pre-play
// menu does, as soon as the level waits for it.
namespace kb::app {

// Starts play if the level is assembled, waits to be started and has its gun; false otherwise.
bool TryStartPlay();

}  // namespace kb::app
