#pragma once
// Hands an address to whatever opens links here: the desktop's opener, or a new browser tab.
#include <string>

namespace kb {

void OpenOutside(const std::string& address);

}  // namespace kb
