#include "Panels.h"

namespace art {

void rivet(cairo_t* cr, double x, double y, double r) {
    paintShaded(cr, [=](cairo_t* c) { ellipsePath(c, x, y, r, r); }, mat(pal::brass, 0.5, 0.45), r, 1);
}

void glassPanel(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Frame: an outline, a brass band, a dark inner edge.
    PathFn outer = [=](cairo_t* c) { roundedRect(c, x, y, w, h, r); };
    PathFn inner = [=](cairo_t* c) { roundedRect(c, x + 5, y + 5, w - 10, h - 10, r - 3); };
    cairo_pattern_t* band = cairo_pattern_create_linear(0, y, 0, y + h);
    const Rgb t = lighter(pal::brass, 0.35), m = pal::brass, b = pal::brassDeep;
    cairo_pattern_add_color_stop_rgb(band, 0, t.r, t.g, t.b);
    cairo_pattern_add_color_stop_rgb(band, 0.5, m.r, m.g, m.b);
    cairo_pattern_add_color_stop_rgb(band, 1, b.r, b.g, b.b);
    cairo_new_path(cr);
    outer(cr);
    cairo_set_source(cr, band);
    cairo_fill(cr);
    cairo_pattern_destroy(band);
    strokePath(cr, outer, pal::outline, 2);
    // Glass: deep teal, lighter towards the upper left, a little see-through.
    cairo_pattern_t* glass = cairo_pattern_create_linear(x, y, x + w * 0.3, y + h);
    const Rgb g0 = hex(0x1f4a52), g1 = hex(0x10262d);
    cairo_pattern_add_color_stop_rgba(glass, 0, g0.r, g0.g, g0.b, 0.94);
    cairo_pattern_add_color_stop_rgba(glass, 1, g1.r, g1.g, g1.b, 0.94);
    cairo_new_path(cr);
    inner(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pattern_destroy(glass);
    strokePath(cr, inner, pal::outline, 1.5);
    const double d = 2.6;
    rivet(cr, x + d + 0.5, y + d + 0.5, 2);
    rivet(cr, x + w - d - 0.5, y + d + 0.5, 2);
    rivet(cr, x + d + 0.5, y + h - d - 0.5, 2);
    rivet(cr, x + w - d - 0.5, y + h - d - 0.5, 2);
}

}  // namespace art
