/*
 * Flips the overlay object's own active flag when the key goes down, and logs an error on waking
 * if none is assigned.
 */
#include "diagnostics/OverlayToggle.h"

KB_REGISTER(OverlayToggle, s) {
  s.Field("overlay", &OverlayToggle::overlay);
}

void OverlayToggle::Awake() {
  if (!overlay) kb::Log::Error("OverlayToggle on '" + name() + "': no overlay object to show");
}

void OverlayToggle::Update() {
  if (overlay && kb::Input::GetKeyDown(kKey)) overlay->SetActive(!overlay->activeSelf());
}
