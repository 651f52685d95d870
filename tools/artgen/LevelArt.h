#pragma once
// The painter of a level's look: the ground (floor, pits, shadows, light),
// everything that stands up from it, and the height of each standing pixel
// above its own floor point, from which the upper layer is cut.

#include <cairo.h>

#include "Level.h"

namespace art {

struct LevelCanvas {
    int w = 0, h = 0;
    cairo_surface_t* ground = nullptr;  // drawn under the actors
    cairo_surface_t* solid = nullptr;   // walls, machines, rails, overhead things
    cairo_surface_t* height = nullptr;  // red = screen pixels above the floor point; alpha = covered
};

void paintLevel(const Layout& layout, LevelCanvas& canvas);

}  // namespace art
