#pragma once
// The engine as the game sees it: objects, components, time, scenes, assets, routines, log.
#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/random.h"
#include "platform/engine/routine.h"
#include "platform/engine/schema.h"
#include "platform/tasks.h"
