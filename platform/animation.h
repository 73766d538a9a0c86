#pragma once
// Animation controllers: named triggers that start short authored clips of local transforms.
#include "platform/animation/animator.h"
#include "platform/animation/look_at.h"
