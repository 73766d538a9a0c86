#pragma once
// Hands an address to whatever opens links here: the desktop's opener, or a new browser tab.
// When nothing can open it, the player is shown `notice`.
#include <string>

namespace kb {

void OpenOutside(const std::string& address, const std::string& notice);

}  // namespace kb
