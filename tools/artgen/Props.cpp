// The works' props: a pushable crate, a brass door, a door switch (row 0
// off, row 1 worked) and a potion flask. Each stands on its frame's foot box,
// which is where the level judges contact.

#include <cmath>

#include "Generators.h"
#include "Puppet.h"

namespace art {

namespace {

Material flat(Rgb c) { return Material{c, c, c}; }

// One face of a box, toned by how much it faces the light.
void face(Stage& st, double depth, const std::vector<V3>& pts, Rgb base, V3 normal) {
    const double lit = dot(normalised(normal), normalised(V3{-0.55, 0.35, 0.75}));
    const Rgb c = lit > 0.5 ? lighter(base, 0.25 * lit) : darker(base, 0.3 * (1 - lit));
    st.plate(depth, pts, flat(c), 4, 1.4);
}

// A box square to the screen diagonals, like the floor's diamonds: returns
// its corners left, front, right and back at the floor.
struct Box {
    V3 l, f, r, b, h;
};
Box box(Stage& st, double halfSide, double height, Rgb sides, Rgb top) {
    const double a = halfSide * std::sqrt(2.0);
    const Box b{{-a, 0, 0}, {0, a / kViewSin, 0}, {a, 0, 0}, {0, -a / kViewSin, 0}, {0, 0, height}};
    face(st, 1, {b.l, b.f, b.f + b.h, b.l + b.h}, sides, {-1, 1, 0});
    face(st, 1, {b.f, b.r, b.r + b.h, b.f + b.h}, sides, {1, 1, 0});
    face(st, 2, {b.l + b.h, b.f + b.h, b.r + b.h, b.b + b.h}, top, {0, 0, 1});
    return b;
}

void drawCrate(Output& out) {
    Sheet s{"Sprites/Props/crate.png", 256, 256, 1, 1, {"crate"}, true};
    out.sheet(s, [](cairo_t* cr, int, int) {
        const V2 o = footPoint(256, 256);
        Stage st(o.x, o.y);
        st.shadowBlob({4, 6, 0}, 34, 20);
        const Rgb wood = hex(0xa8743f);
        const Box bx = box(st, 16.5, 48, wood, lighter(wood, 0.1));
        const V3 L = bx.l, F = bx.f, R = bx.r, B = bx.b, H = bx.h;
        // Planks.
        for (double t : {1.0 / 3, 2.0 / 3}) {
            st.line(1.5, L + H * t, F + H * t, darker(wood, 0.5), 1.2, 0.8);
            st.line(1.5, F + H * t, R + H * t, darker(wood, 0.5), 1.2, 0.8);
            st.line(2.5, L + H + (F - L) * t, B + H + (R - B) * t, darker(wood, 0.4), 1.2, 0.7);
        }
        // Diagonal braces on the two seen sides.
        st.line(1.6, L + V3{0, 0, 4}, F + H - V3{0, 0, 4}, darker(wood, 0.35), 3.2);
        st.line(1.6, F + V3{0, 0, 4}, R + H - V3{0, 0, 4}, darker(wood, 0.35), 3.2);
        // Brass corner fittings.
        for (V3 c : {L, F, R}) {
            st.limb(3, c + V3{0, 0, 2}, c + V3{0, 0, 9}, 1.6, 1.6, mat(pal::brass), 1.0);
            st.limb(3, c + H - V3{0, 0, 9}, c + H - V3{0, 0, 2}, 1.6, 1.6, mat(pal::brass), 1.0);
        }
        st.paint(cr);
    });
}

void drawDoor(Output& out) {
    Sheet s{"Sprites/Props/door.png", 256, 256, 1, 2, {"wall along \\", "wall along /"}, true};
    out.sheet(s, [](cairo_t* cr, int, int row) {
        const V2 o = footPoint(256, 256);
        Stage st(o.x, o.y);
        // The wall's direction on the floor, and the side that faces the viewer.
        const V3 d = normalised(row == 0 ? V3{1, 1 / kViewSin, 0} : V3{1, -1 / kViewSin, 0});
        const V3 n{-d.y, d.x, 0};
        const double hw = 42, h = 160, t = 8;
        const V3 up{0, 0, 1};
        st.shadowBlob(n * 6, 56, 16);
        // Door leaf: a thick brass plate with its seen edge.
        const V3 a = d * -hw, b = d * hw;
        const V3 front = n * (t / 2);
        face(st, 1, {a + front, b + front, b + front + up * h, a + front + up * h}, pal::brass, n);
        const V3 side = row == 0 ? b : a;
        face(st, 0.5, {side + front, side - front, side - front + up * h, side + front + up * h}, pal::brassDeep,
             row == 0 ? d : d * -1);
        face(st, 0.6, {a + front + up * h, b + front + up * h, b - front + up * h, a - front + up * h},
             lighter(pal::brass, 0.2), up);
        // Panels, rivets and a porthole of teal glass.
        auto at = [&](double u, double v) { return d * u + front * 1.05 + up * v; };
        for (double v0 : {12.0, 62.0}) {
            st.plate(2, {at(-33, v0), at(33, v0), at(33, v0 + 40), at(-33, v0 + 40)},
                     flat(darker(pal::brass, 0.18)), 3, 1.0);
        }
        // An arched top band of deeper brass.
        st.plate(2, {at(-42, h - 22), at(42, h - 22), at(42, h - 14), at(-42, h - 14)}, flat(pal::brassDeep), 3,
                 1.0);
        for (double u : {-37.0, 37.0})
            for (double v = 8; v < h - 4; v += 16) {
                const V3 p = at(u, v);
                st.disc(3, p, n, 1.7, 1.7, pal::brassDeep);
                st.disc(3.01, p + V3{-0.4, 0, 0.5}, n, 0.8, 0.8, lighter(pal::brass, 0.5));
            }
        st.disc(4, at(0, 122), n, 14.5, 14.5, pal::outline);
        st.disc(4.01, at(0, 122), n, 13, 13, pal::brassDeep);
        st.disc(4.02, at(0, 122), n, 10, 10, pal::teal);
        st.disc(4.03, at(-3, 126), n, 4, 2.8, pal::tealGlow, 0.8);
        // Handle wheel.
        st.disc(4, at(row == 0 ? -24 : 24, 60), n, 6.5, 6.5, pal::outline);
        st.disc(4.01, at(row == 0 ? -24 : 24, 60), n, 5, 5, lighter(pal::brass, 0.3));
        // A stone threshold under the door.
        const V3 s0 = d * -(hw + 6) + n * 8, s1 = d * (hw + 6) + n * 8, s2 = d * (hw + 6) - n * 8,
                 s3 = d * -(hw + 6) - n * 8;
        face(st, 0, {s0, s1, s1 + up * 4, s0 + up * 4}, pal::stone, n);
        face(st, 0.1, {s0 + up * 4, s1 + up * 4, s2 + up * 4, s3 + up * 4}, pal::stone, up);
        st.paint(cr);
    });
}

void drawSwitch(Output& out) {
    Sheet s{"Sprites/Props/door_switch.png", 128, 128, 1, 2, {"off", "worked"}, true};
    out.sheet(s, [](cairo_t* cr, int, int row) {
        const V2 o = footPoint(128, 128);
        Stage st(o.x, o.y);
        const bool on = row == 1;
        st.shadowBlob({3, 3, 0}, 20, 8);
        // A stone plinth with a brass cap.
        const double h = 24;
        const Box bx = box(st, 8, h, pal::stone, pal::brass);
        const V3 F = bx.f;
        // The lever: up and back when off, thrown forward when worked.
        const V3 pivot{0, 0, h + 2};
        const double tilt = on ? 0.85 : -0.7;
        const V3 dir = normalised(V3{std::sin(tilt) * 0.7, std::sin(tilt) * 0.7, std::cos(tilt)});
        const V3 top = pivot + dir * 40;
        st.ball(3, pivot, 4.5, mat(pal::brassDeep));
        st.limb(4, pivot, top, 2.4, 2.0, mat(pal::steel, 0.45, 0.4));
        st.ball(5, top, 6, mat(on ? pal::teal : pal::rose, 0.45, 0.4));
        // A lamp on the plinth: dim rose when off, glowing teal when worked.
        const V3 lampP = F + V3{0, 0, h * 0.55} + V3{0, 0.6, 0};
        st.disc(2.5, lampP, {0, 1, 0.2}, 3.4, 3.4, pal::outline);
        st.disc(2.6, lampP, {0, 1, 0.2}, 2.5, 2.5, on ? pal::tealGlow : darker(pal::rose, 0.35));
        if (on) {
            const V2 g = st.screen(lampP);
            st.custom(6, [=](cairo_t* c) { glow(c, g.x, g.y, 14, pal::tealGlow, 0.5); });
        }
        st.paint(cr);
    });
}

void drawPotion(Output& out) {
    Sheet s{"Sprites/Props/potion.png", 64, 64, 4, 1, {"sparkle"}, true};
    out.sheet(s, [](cairo_t* cr, int col, int) {
        const V2 o = footPoint(64, 64);
        softShadow(cr, o.x + 1, o.y + 1, 10, 4);
        const double cx = o.x, cy = o.y - 9, r = 8.5;
        // Neck and cork.
        paintShaded(cr, [&](cairo_t* c) { roundedRect(c, cx - 3, cy - r - 8, 6, 9, 1.5); },
                    Material{hex(0x6fb8b0), hex(0x3c7a76), hex(0xbdeee4)}, 2, 1.3);
        paintShaded(cr, [&](cairo_t* c) { roundedRect(c, cx - 3.6, cy - r - 12, 7.2, 5, 1.5); },
                    mat(hex(0xb07a48)), 2, 1.3);
        // Round body: rosy draught behind teal glass.
        PathFn body = [&](cairo_t* c) { ellipsePath(c, cx, cy, r, r); };
        strokePath(cr, body, pal::outline, 3);
        paintFlat(cr, body, hex(0x2c6e6c));
        cairo_save(cr);
        cairo_new_path(cr);
        body(cr);
        cairo_clip(cr);
        const double level = cy - 1 + 0.8 * std::sin(col * M_PI / 2);
        paintShaded(cr, [&](cairo_t* c) {
            cairo_move_to(c, cx - r - 2, level);
            cairo_curve_to(c, cx - 3, level - 1.5, cx + 3, level + 1.5, cx + r + 2, level);
            cairo_line_to(c, cx + r + 2, cy + r + 2);
            cairo_line_to(c, cx - r - 2, cy + r + 2);
            cairo_close_path(c);
        }, mat(pal::rose, 0.4, 0.35), 5, 0);
        cairo_restore(cr);
        paintFlat(cr, [&](cairo_t* c) { ellipsePath(c, cx - 3.2, cy - 3.5, 2.6, 1.7, -0.6); }, pal::white, 0.85);
        // A turning sparkle.
        const double a = col * M_PI / 2 + 0.6;
        const double sx = cx + 11 * std::cos(a), sy = cy - 6 + 6 * std::sin(a);
        const double sr = col % 2 ? 3.2 : 4.6;
        cairo_new_path(cr);
        cairo_move_to(cr, sx, sy - sr);
        cairo_curve_to(cr, sx, sy, sx, sy, sx + sr, sy);
        cairo_curve_to(cr, sx, sy, sx, sy, sx, sy + sr);
        cairo_curve_to(cr, sx, sy, sx, sy, sx - sr, sy);
        cairo_curve_to(cr, sx, sy, sx, sy, sx, sy - sr);
        setColour(cr, hex(0xfff4c8), 0.95);
        cairo_fill(cr);
        glow(cr, sx, sy, sr * 2, hex(0xfff4c8), 0.35);
    });
}

}  // namespace

void drawProps(Output& out) {
    setView(kPropView);
    drawCrate(out);
    drawDoor(out);
    drawSwitch(out);
    drawPotion(out);
}

}  // namespace art
