/*
 * Runs a callback in a forked process and brings its text back through a pipe, along with the
 * child's wait status.
 */
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

namespace kb::test {

ChildOutcome RunInChild(const std::function<std::string()>& body) {
  ChildOutcome outcome;
  int ends[2];
  if (pipe(ends) != 0) {
    outcome.report = "no pipe";
    return outcome;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    const std::string report = body();
    if (write(ends[1], report.data(), report.size()) < 0) _exit(3);
    _exit(0);
  }
  // While the parent held a write end, the read below would never reach end of file.
  close(ends[1]);
  char buffer[4096];
  // Read before waiting: a report larger than the pipe would block the child for ever.
  for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) outcome.report.append(buffer, got);
  close(ends[0]);
  waitpid(child, &outcome.status, 0);
  return outcome;
}

}  // namespace kb::test
