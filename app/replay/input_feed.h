#pragma once
// Between the input queue and a replay's events: what a recorder hears, and how a replay puts it
// back, through the same facade every input source uses.
#include "app/replay/replay_file.h"
#include "platform/input/input_system.h"

namespace kb::app {

InputEvent FromQueue(const InputSystem::Event& event, uint64_t frame);
void FeedInput(const InputEvent& event);

}  // namespace kb::app
