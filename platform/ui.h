#pragma once
// The interface layer: canvases, layout rectangles, images, text labels, buttons, hit tests and
// the world / screen / canvas conversions. Headless it lays out and hit-tests; the window draws
// the draw list it gives.
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
