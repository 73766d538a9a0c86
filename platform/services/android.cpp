/*
 * Hands each toast to one process-wide overlay callback, or to the log while that callback is
 * empty; setting an empty one brings the log back.
 */
#include "platform/android.h"

#include <string>
#include <utility>

#include "platform/engine/log.h"

namespace kb {
namespace {

Android::ToastOverlay& Overlay() {
  static Android::ToastOverlay overlay;
  return overlay;
}

}  // namespace

void Android::ShowToast(std::string_view message) {
  if (Overlay())
    Overlay()(message, kShortToastSeconds);
  else
    Log::Info("Toast: " + std::string(message));
}

void Android::SetToastOverlay(ToastOverlay overlay) {
  Overlay() = std::move(overlay);
}

}  // namespace kb
