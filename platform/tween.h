#pragma once
// The tweening layer: world position and y, uniform and y scale, anchored position and image
// alpha; delay, eases (default, linear, authored curve), start and completion actions, killing
// the tweens of a target. Game time.
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"
