#pragma once
// Particle effects and sound playback. Both are components whose requests (play, stop,
// visibility) are kept as plain state; the window draws the particles and plays the sounds from
// it, and a headless run keeps it as a record that tests can read.
#include "platform/effects/audio_source.h"
#include "platform/effects/feedback_cues.h"
#include "platform/effects/particle_system.h"
