// The interface pictures: the loading gauge, the HUD bar frame, its two
// bars and the sword icon, and the text-box panel.
//
// HUD places (window pixels, drawn by the level): the frame at (112, 720);
// the health bar at (112, 721), 23 high, and the stamina bar at (112, 743),
// 24 high, each shown from its left edge for 33 to 230 pixels; the counter
// "0" at (360, 755); item icon k at (395 + 46k, 737). The frame's sockets and
// troughs sit under those places.

#include <cmath>

#include "Generators.h"
#include "Panels.h"
#include "vQKConstants.h"

namespace art {

namespace {

constexpr double kHudX = 112, kHudY = 720;

void heart(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy + r * 0.9);
    cairo_curve_to(cr, cx - r * 1.5, cy - r * 0.1, cx - r * 0.8, cy - r * 1.2, cx, cy - r * 0.45);
    cairo_curve_to(cr, cx + r * 0.8, cy - r * 1.2, cx + r * 1.5, cy - r * 0.1, cx, cy + r * 0.9);
    cairo_close_path(cr);
}

void bolt(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx + r * 0.25, cy - r);
    cairo_line_to(cr, cx - r * 0.55, cy + r * 0.15);
    cairo_line_to(cr, cx - r * 0.02, cy + r * 0.15);
    cairo_line_to(cr, cx - r * 0.3, cy + r);
    cairo_line_to(cr, cx + r * 0.6, cy - r * 0.2);
    cairo_line_to(cr, cx + r * 0.05, cy - r * 0.2);
    cairo_close_path(cr);
}

// A bar: a brass cap with its symbol, then a glossy fill with notches.
void bar(cairo_t* cr, int w, int h, Rgb fill, void (*symbol)(cairo_t*, double, double, double)) {
    const double capW = 33;
    // Fill.
    roundedRect(cr, capW - 6, 4, w - capW + 4, h - 8, 4);
    fillGradient(cr, 0, 0, 0, h, {{0, lighter(fill, 0.45)}, {0.45, fill}, {1, darker(fill, 0.45)}});
    // Gloss line and notches every ten points of the bar.
    setColour(cr, pal::white, 0.45);
    roundedRect(cr, capW - 2, 5.5, w - capW - 4, 3, 1.5);
    cairo_fill(cr);
    for (double x = capW + 49.25; x < w - 4; x += 49.25) {
        setColour(cr, darker(fill, 0.6), 0.55);
        cairo_rectangle(cr, std::floor(x), 5, 1.5, h - 10);
        cairo_fill(cr);
    }
    // Cap: a brass roundel holding the symbol.
    const double cx = 15, cy = h / 2.0, r = h / 2.0 - 0.5;
    paintShaded(cr, [=](cairo_t* c) { ellipsePath(c, cx, cy, r, r); }, mat(pal::brass, 0.45, 0.4), r, 0);
    setColour(cr, pal::outline);
    cairo_set_line_width(cr, 1.5);
    ellipsePath(cr, cx, cy, r - 0.75, r - 0.75);
    cairo_stroke(cr);
    symbol(cr, cx, cy + 0.5, r * 0.62);
    setColour(cr, pal::outline);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke_preserve(cr);
    setColour(cr, lighter(fill, 0.15));
    cairo_fill(cr);
}

void drawLoading(Output& out) {
    Sheet s{"Sprites/Util/loading.png", vQK::kLoadingFrameSize, vQK::kLoadingFrameSize, 5, 1, {"0 nothing .. 4 done"}};
    out.sheet(s, [](cairo_t* cr, int f, int) {
        const double cx = 64, cy = 64;
        // Bezel and glass face.
        paintShaded(cr, [&](cairo_t* c) { ellipsePath(c, cx, cy, 54, 54); }, mat(pal::brass, 0.5, 0.4), 40, 2);
        paintFlat(cr, [&](cairo_t* c) { ellipsePath(c, cx, cy, 45, 45); }, pal::outline);
        cairo_pattern_t* g = cairo_pattern_create_radial(cx - 12, cy - 14, 4, cx, cy, 44);
        const Rgb a = hex(0x24545a), b = hex(0x0f2228);
        cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
        cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
        cairo_set_source(cr, g);
        ellipsePath(cr, cx, cy, 43, 43);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        // Four segments, one per loading step, lit clockwise from the top.
        for (int i = 0; i < 4; ++i) {
            const double a0 = -M_PI / 2 + i * M_PI / 2 + 0.12, a1 = a0 + M_PI / 2 - 0.24;
            const bool lit = i < f;
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy, 38, a0, a1);
            cairo_arc_negative(cr, cx, cy, 27, a1, a0);
            cairo_close_path(cr);
            setColour(cr, lit ? pal::tealGlow : hex(0x2a3c40));
            cairo_fill_preserve(cr);
            setColour(cr, pal::outline, 0.8);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            if (lit) glow(cr, cx + 33 * std::cos((a0 + a1) / 2), cy + 33 * std::sin((a0 + a1) / 2), 20,
                          pal::tealGlow, 0.35);
        }
        // A cog at the centre, turned half a tooth further each step.
        const double turn = f * M_PI / 16;
        PathFn cog = [&](cairo_t* c) { gearPath(c, cx, cy, 8, 14, 19, turn); };
        paintShaded(cr, cog, mat(f == 4 ? lighter(pal::brass, 0.2) : pal::brass, 0.45, 0.4), 12, 1.5);
        paintShaded(cr, [&](cairo_t* c) { ellipsePath(c, cx, cy, 5, 5); }, mat(pal::tealDeep), 4, 1.2);
        // Glass sheen.
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, 40, M_PI * 1.05, M_PI * 1.55);
        cairo_arc_negative(cr, cx + 4, cy + 4, 34, M_PI * 1.55, M_PI * 1.05);
        cairo_close_path(cr);
        setColour(cr, pal::white, 0.18);
        cairo_fill(cr);
        if (f == 4) glow(cr, cx, cy, 60, pal::tealGlow, 0.25);
    });
}

void drawSubBar(Output& out) {
    Sheet s{"Sprites/Util/subbar.png", 780, 48, 1, 1, {"HUD frame"}};
    out.sheet(s, [](cairo_t* cr, int, int) {
        // The plate behind everything, brass-rimmed, open to the window's
        // bottom edge.
        PathFn plate = [](cairo_t* c) { roundedRect(c, 0.5, 0.5, 779, 56, 12); };
        paintFlat(cr, plate, hex(0x1b2328), 0.88);
        strokePath(cr, plate, pal::outline, 3);
        strokePath(cr, plate, pal::brass, 1.5);
        // Troughs under the two bars.
        for (int i = 0; i < 2; ++i) {
            const double y = 1 + i * 22 + 3.5, h = 23 + i - 7;
            PathFn trough = [=](cairo_t* c) { roundedRect(c, 27, y, 203, h, 4); };
            paintFlat(cr, trough, hex(0x0c1114));
            strokePath(cr, trough, hex(0x3a3f45), 1);
        }
        // The counter's brass cog beside the "0".
        const double cx = 236, cy = 29;
        PathFn cog = [=](cairo_t* c) { gearPath(c, cx, cy, 6, 6, 8.5); };
        paintShaded(cr, cog, mat(pal::brass, 0.45, 0.4), 6, 1.2);
        paintFlat(cr, [=](cairo_t* c) { ellipsePath(c, cx, cy, 2.2, 2.2); }, pal::outline);
        // Ten item sockets under the icons at 395 + 46k, 737.
        for (int k = 0; k < 10; ++k) {
            const double x = 395 + 46 * k - kHudX - 4, y = 737 - kHudY - 4;
            PathFn socket = [=](cairo_t* c) { roundedRect(c, x, y, 42, 40, 6); };
            paintFlat(cr, socket, hex(0x0f1619));
            strokePath(cr, socket, k == 5 ? pal::brass : pal::brassDeep, 1.5);
        }
    });
}

void drawBars(Output& out) {
    Sheet h{"Sprites/Util/Icons/healthbar_overlay.png", 230, 23, 1, 1, {"health"}};
    out.sheet(h, [](cairo_t* cr, int, int) { bar(cr, 230, 23, pal::rose, heart); });
    Sheet st{"Sprites/Util/Icons/staminabar_overlay.png", 230, 24, 1, 1, {"stamina"}};
    out.sheet(st, [](cairo_t* cr, int, int) { bar(cr, 230, 24, hex(0x3cc0a0), bolt); });
}

void drawSwordIcon(Output& out) {
    Sheet s{"Sprites/Util/Icons/sword.png", 34, 30, 1, 1, {"sword"}};
    out.sheet(s, [](cairo_t* cr, int, int) {
        cairo_translate(cr, 17, 15);
        cairo_rotate(cr, -M_PI / 4);
        PathFn blade = [](cairo_t* c) {
            cairo_move_to(c, -4, -3);
            cairo_line_to(c, 14, -3);
            cairo_line_to(c, 19, 0);
            cairo_line_to(c, 14, 3);
            cairo_line_to(c, -4, 3);
            cairo_close_path(c);
        };
        paintShaded(cr, blade, mat(pal::steel, 0.42, 0.5), 3, 1.3);
        PathFn guard = [](cairo_t* c) { roundedRect(c, -7, -8, 3.5, 16, 1.7); };
        paintShaded(cr, guard, mat(pal::brass), 2, 1.2);
        PathFn grip = [](cairo_t* c) { roundedRect(c, -15, -2, 8.5, 4, 2); };
        paintShaded(cr, grip, mat(pal::leather), 2, 1.2);
        paintShaded(cr, [](cairo_t* c) { ellipsePath(c, -16.5, 0, 3, 3); }, mat(pal::brass), 2, 1.2);
    });
}

// The level writes the lines from x 20 at baselines 19 to 119 of the panel;
// the first line's capitals reach up to 6 pixels below its top edge. So the
// brass runs full width only round the sides and the bottom, and along the
// top the glass goes up to a thin rim, leaving the lines clear of the frame.
void textPanel(cairo_t* cr) {
    const double x = 0.75, y = 0.75, w = 1022.5, h = 138.5, r = 10;
    const double side = 5, top = 1.25, bottom = 5;
    PathFn outer = [=](cairo_t* c) { roundedRect(c, x, y, w, h, r); };
    PathFn inner = [=](cairo_t* c) {
        roundedRect(c, x + side, y + top, w - 2 * side, h - top - bottom, r - 4);
    };
    cairo_new_path(cr);
    outer(cr);
    fillGradient(cr, 0, y, 0, y + h, {{0, lighter(pal::brass, 0.35)}, {0.5, pal::brass}, {1, pal::brassDeep}});
    cairo_new_path(cr);
    inner(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    fillGradient(cr, x, y, x + w * 0.3, y + h, {{0, hex(0x1f4a52), 0.94}, {1, hex(0x10262d), 0.94}});
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    strokePath(cr, inner, pal::outline, 1, 0.8);
    // The glass's upper edge catches the light.
    strokePath(
        cr, [=](cairo_t* c) {
            cairo_move_to(c, x + r, y + top + 1.2);
            cairo_line_to(c, x + w - r, y + top + 1.2);
        },
        lighter(hex(0x1f4a52), 0.45), 1, 0.55);
    strokePath(cr, outer, pal::outline, 1.5);
    const double d = 2.6;
    rivet(cr, x + d, y + h - d, 1.8);
    rivet(cr, x + w - d, y + h - d, 1.8);
}

void drawTextBox(Output& out) {
    Sheet s{"Sprites/Util/textbox.png", 1024, 140, 1, 1, {"text box"}};
    out.sheet(s, [](cairo_t* cr, int, int) { textPanel(cr); });
}

}  // namespace

void drawHud(Output& out) {
    drawLoading(out);
    drawSubBar(out);
    drawBars(out);
    drawSwordIcon(out);
    drawTextBox(out);
}

}  // namespace art
