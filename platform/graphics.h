#pragma once
// What objects look like, as data: meshes with their materials, the sun, and text labels in the
// world. The game and its templates only describe looks; the window draws them, and a headless
// run keeps them as plain data.
#include "platform/graphics/looks.h"
