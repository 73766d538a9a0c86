#include "platform/engine/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "platform/engine/log.h"

extern char** environ;

namespace kb {

// Handed to the desktop without a shell, so nothing in the address is ever run as a command.
void OpenOutside(const std::string& address) {
  std::string text = address;
  char opener[] = "xdg-open";
  char* argv[] = {opener, text.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) {
    Log::Warning("open URL: xdg-open could not be started");
    return;
  }
  // The opener may take a while to hand over; it is reaped off the main thread so that it
  // neither holds up the frame nor stays behind as a zombie.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
}

}  // namespace kb
