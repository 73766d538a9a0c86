#pragma once
// The Android bridge as the game sees it. The game runs on the desktop, so the platform toast is a
// short message over the window when there is one, and an engine log line "Toast: <message>"
// when headless. Main thread only.
#include <functional>
#include <string_view>

namespace kb {

class Android {
 public:
  // Android's short toast duration.
  static constexpr float kShortToastSeconds = 2.0f;

  // Shows a short toast with this message.
  static void ShowToast(std::string_view message);

  // The window installs the overlay that draws toasts; without one (headless) they are logged.
  // An empty function removes it.
  using ToastOverlay = std::function<void(std::string_view message, float seconds)>;
  static void SetToastOverlay(ToastOverlay overlay);
};

}  // namespace kb
