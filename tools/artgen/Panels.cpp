#include "Panels.h"

namespace art {

void rivet(cairo_t* cr, double x, double y, double r) {
    paintShaded(cr, [=](cairo_t* c) { ellipsePath(c, x, y, r, r); }, mat(pal::brass, 0.5, 0.45), r, 1);
}

void glassPanel(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Frame: an outline, a brass band, a dark inner edge.
    PathFn outer = [=](cairo_t* c) { roundedRect(c, x, y, w, h, r); };
    PathFn inner = [=](cairo_t* c) { roundedRect(c, x + 5, y + 5, w - 10, h - 10, r - 3); };
    cairo_new_path(cr);
    outer(cr);
    fillGradient(cr, 0, y, 0, y + h, {{0, lighter(pal::brass, 0.35)}, {0.5, pal::brass}, {1, pal::brassDeep}});
    strokePath(cr, outer, pal::outline, 2);
    // Glass: deep teal, lighter towards the upper left, a little see-through.
    cairo_new_path(cr);
    inner(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    fillGradient(cr, x, y, x + w * 0.3, y + h, {{0, hex(0x1f4a52), 0.94}, {1, hex(0x10262d), 0.94}});
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    strokePath(cr, inner, pal::outline, 1.5);
    const double d = 2.6;
    rivet(cr, x + d + 0.5, y + d + 0.5, 2);
    rivet(cr, x + w - d - 0.5, y + d + 0.5, 2);
    rivet(cr, x + d + 0.5, y + h - d - 0.5, 2);
    rivet(cr, x + w - d - 0.5, y + h - d - 0.5, 2);
}

}  // namespace art
