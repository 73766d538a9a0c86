// Fuzzing the replay file reader. Every input is a replay file's text: it must either be
// refused with a message or read into a replay that writes out and reads back as the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const kb::app::ReplayLoad first = kb::app::ParseReplay(text, "fuzz.replay.json");
  if (!first.replay) return 0;
  const std::string written = kb::app::ReplayToJson(*first.replay);
  const kb::app::ReplayLoad again = kb::app::ParseReplay(written, "fuzz.replay.json");
  if (!again.replay || kb::app::ReplayToJson(*again.replay) != written) {
    std::fprintf(stderr, "a replay that was read does not read back alike: %s\n", again.error.c_str());
    std::abort();
  }
  return 0;
}
