#pragma once
// Panels shared by the interface pictures: dark teal glass in a brass frame.

#include "Art.h"

namespace art {

void glassPanel(cairo_t* cr, double x, double y, double w, double h, double r);
void rivet(cairo_t* cr, double x, double y, double r);

}  // namespace art
