#pragma once
// Runs a test as a user whose environment names this locale (LC_ALL), as the game reads it at
// start; the environment and the game's reading of it are put back afterwards.
#include <cstdlib>
#include <optional>
#include <string>

#include "common/NumberLocale.h"

namespace kb::test {

class ScopedUserLocale {
 public:
  explicit ScopedUserLocale(const std::string& name) {
    if (const char* was = std::getenv("LC_ALL")) _previous = was;
    setenv("LC_ALL", name.c_str(), 1);
    AddOns::NumberLocale::ReadEnvironment();
  }
  ~ScopedUserLocale() {
    if (_previous)
      setenv("LC_ALL", _previous->c_str(), 1);
    else
      unsetenv("LC_ALL");
    AddOns::NumberLocale::ReadEnvironment();
  }
  ScopedUserLocale(const ScopedUserLocale&) = delete;
  ScopedUserLocale& operator=(const ScopedUserLocale&) = delete;

 private:
  std::optional<std::string> _previous;
};

}  // namespace kb::test
