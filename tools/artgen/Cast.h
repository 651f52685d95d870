#pragma once
// The cast's looks, shared by their sheets and the menu's picture.

#include "Humanoid.h"

namespace art {

Style yelborStyle();
// Cog standing on the stage origin: walk frame 0-3, facing row 0-3.
void buildCog(Stage& st, int frame, int row);

}  // namespace art
