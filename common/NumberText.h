#pragma once
// Numbers as text the way the player's device writes them: integers in plain decimal, floats in
// the shortest form that reads back to the same value, with the user's decimal mark (common/NumberLocale.h).
#include <string>

#include "platform/event_params.h"

namespace AddOns {

std::string ToText(int value);
std::string ToText(float value);
// Integers, floats and texts as above; an entry without a value gives "".
std::string ToText(const kb::EventValue& value);

}  // namespace AddOns
