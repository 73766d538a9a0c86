#include <emscripten.h>

#include "platform/engine/url_opener.h"

namespace kb {

// A new tab, cut off from the game's page (it cannot reach back through window.opener). Opened
// so, the browser tells the page nothing of how it went, so there is no notice to show.
EM_JS(void, kb_open_tab, (const char* address),
      { window.open(UTF8ToString(address), '_blank', 'noopener,noreferrer'); });

void OpenOutside(const std::string& address, const std::string&) {
  kb_open_tab(address.c_str());
}

}  // namespace kb
