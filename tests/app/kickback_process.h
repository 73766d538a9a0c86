#pragma once
// Running the real kickback binary from a test, as a player or a script would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kb::test {

struct Outcome {
  int exitCode = -1;   // -1: the process did not exit normally
  std::string output;  // stdout and stderr together
};

inline std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// `environment` is put in front of the command: "XDG_DATA_HOME=/tmp/x".
inline Outcome RunKickback(const std::vector<std::string>& args, const std::string& environment = "") {
  std::string command = environment + " " + ShellQuote(KB_APP_PATH);
  for (const std::string& arg : args) command += " " + ShellQuote(arg);
  command += " 2>&1";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return outcome;
  }
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.output.append(buffer, n);
  const int status = pclose(pipe);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

}  // namespace kb::test
