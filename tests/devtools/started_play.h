#pragma once
// The shipped game stepped into play, as the devtools' fixtures need it: a tap on START at the
// first frame it can be hit, then on to the frame asked for.
#include <cstdint>
#include <optional>

#include "app/headless_session.h"
#include "app/play_start.h"

namespace kb::test {

// Steps `session` through frames 1..`frames` at 1/60 s each. The frame play started at, or
// nothing when a step failed or play never started.
inline std::optional<uint64_t> StepIntoPlay(app::HeadlessSession& session, uint64_t frames) {
  app::PlayStarter starter(1);
  for (uint64_t frame = 1; frame <= frames; ++frame) {
    starter.BeforeFrame(frame);
    if (!session.Step(1.0f / 60.0f)) return std::nullopt;
    starter.AfterFrame(frame);
  }
  return starter.startFrame();
}

}  // namespace kb::test
