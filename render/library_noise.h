#pragma once
// SDL's and ALSA's own messages (a missing sound card is eight ALSA lines) go to the engine log
// as info lines, so they are in the log file and, with --verbose, on the console, but do not
// bury the game's one clear line about what is missing. Safe to call more than once.
namespace kb::render {

void RouteLibraryMessagesToLog();

}  // namespace kb::render
