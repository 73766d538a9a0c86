#pragma once
// 3D physics as the game sees it: rigid bodies, colliders, ray casts, and the collision and
// trigger hooks of kb::Component (raised after each physics step, see component.h).
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_queries.h"
#include "platform/physics/rigidbody.h"
