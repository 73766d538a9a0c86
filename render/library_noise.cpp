#include "render/library_noise.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/engine/log.h"

namespace kb::render {
namespace {

void SdlToLog(void*, int category, SDL_LogPriority, const char* message) {
  Log::Info("SDL (" + std::to_string(category) + "): " + std::string(message ? message : ""));
}

// ALSA's error handler, as asoundlib.h declares it. SDL opens ALSA at run time, so the library
// is opened here the same way (the same copy SDL gets) instead of being linked.
extern "C" void AlsaToLog(const char* file, int line, const char* function, int err, const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt ? fmt : "", args);
  va_end(args);
  std::string where =
      std::string(file ? file : "?") + ":" + std::to_string(line) + " (" + (function ? function : "?") + ")";
  if (err != 0) where += " error " + std::to_string(err);
  Log::Info("ALSA " + where + ": " + text);
}

using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaHandler = int (*)(AlsaHandler);

void QuietAlsa() {
  // Kept open for the life of the process: the handler must stay while SDL uses the library.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;  // no ALSA here: nothing of it to quiet
  if (auto set = reinterpret_cast<SetAlsaHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(AlsaToLog);
}

}  // namespace

void RouteLibraryMessagesToLog() {
  static const bool done = [] {
    SDL_LogSetOutputFunction(SdlToLog, nullptr);
    QuietAlsa();
    return true;
  }();
  (void)done;
}

}  // namespace kb::render
