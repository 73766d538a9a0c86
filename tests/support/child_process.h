#pragma once
// Running part of a test in a forked child process: what the child does to itself (dropping
// root, a mount namespace of its own) stays there. The child says what went wrong as text.
#include <functional>
#include <string>

namespace kb::test {

struct ChildOutcome {
  std::string report;  // what `body` returned: empty when all went as expected
  int status = -1;     // as waitpid gives it; the child exits 0 after `body` returns
};

ChildOutcome RunInChild(const std::function<std::string()>& body);

}  // namespace kb::test
