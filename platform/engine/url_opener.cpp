#include "platform/engine/url_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "platform/android.h"
#include "platform/engine/log.h"
#include "platform/tasks.h"

extern char** environ;

namespace kb {

// Handed to the desktop without a shell, so nothing in the address is ever run as a command.
void OpenOutside(const std::string& address, const std::string& notice) {
  std::string text = address;
  char opener[] = "xdg-open";
  char* argv[] = {opener, text.data(), nullptr};
  pid_t pid = 0;
  // The opener tries program after program and says so on its output: none of that is the
  // game's to print; its exit code tells whether one opened the link.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawnp(&pid, opener, &quiet, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) {
    Log::Warning("open URL: xdg-open could not be started");
    Android::ShowToast(notice);
    return;
  }
  // The opener may take a while to hand over; it is reaped off the main thread so that it
  // neither holds up the frame nor stays behind as a zombie. It fails when the desktop has
  // nothing to open the link with: the player hears of it on the main thread.
  std::thread([pid, notice] {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    MainThread::Post([notice, code] {
      Log::Warning("open URL: xdg-open found nothing to open it with (exit " + std::to_string(code) + ")");
      Android::ShowToast(notice);
    });
  }).detach();
}

}  // namespace kb
