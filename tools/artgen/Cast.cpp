// The talking characters, four facing rows each, frames 0-3 a loop (an idle
// for those who stand, a walk for Cog, who may walk between two points):
//   Old Tamsin, the works' engineer   256 x 256, a wrench in her hand
//   Cog, a small brass helper robot   256 x 256, half the hero's height
//   The Warden, who waits at the end  256 x 256, a lantern at his side

#include <cmath>

#include "Generators.h"
#include "Cast.h"
#include "vQKConstants.h"

namespace art {

namespace {

// Labels for the four facing rows on the contact sheets; the row index under each label is the one
// later handed to facingForRow.
const std::vector<std::string> kRows = {"down-left", "down-right", "up-right", "up-left"};

// Tamsin's proportions and materials, with long skirt, apron, bun and spectacles switched on;
// scale 1.25 makes her a little smaller than the hero's 1.3 and the Warden's 1.38.
Style tamsin() {
    Style s;
    s.scale = 1.25;
    s.headR = 21;
    s.thigh = 17;
    s.shin = 15;
    s.torsoLen = 28;
    s.waistR = 14;
    s.skirt = 3;
    s.chestR = 12.5;
    s.skin = mat(hex(0xe9b991), 0.3, 0.3);
    s.hair = mat(hex(0xd7d2cc), 0.35, 0.3);
    s.top = mat(hex(0x8f5f48), 0.4, 0.25);
    s.sleeve = mat(pal::cream, 0.3, 0.25);
    s.legs = mat(pal::slate);
    s.boots = mat(hex(0x4e3425));
    s.belt = mat(pal::leather, 0.4, 0.25);
    s.trim = mat(pal::brass);
    s.longSkirt = true;
    s.apron = true;
    s.bun = true;
    s.spectacles = true;
    // A big brass wrench in her right hand.
    s.extra = [](Stage& st, const Pose& p, V3, V3 handR, Mat3 body, double, double depthR) {
        // The wrench points forward and a little sideways in the body's frame. Its angle 0.6 +
        // p.prop follows the idle's prop, which moves by up to 0.25 either way, so the tool sways
        // with the loop.
        const V3 dir = normalised(body * V3{std::cos(0.6 + p.prop), 0.25, std::sin(0.6 + p.prop)});
        const V3 end = handR + dir * 30;
        // The handle runs from 4 units behind the hand to 30 ahead of it, under the right hand's
        // depth key.
        st.limb(depthR, handR - dir * 4, end, 2.6, 2.4, mat(pal::steel, 0.45, 0.4));
        // side is perpendicular to both the handle and the vertical, so the 10-unit jaw bar at the
        // end lies across the handle.
        const V3 side = normalised(cross(dir, V3{0, 0, 1}));
        st.limb(depthR + 0.1, end - side * 5, end + side * 5, 3.4, 3.4, mat(pal::steel, 0.45, 0.4));
        // The fist comes last with the highest key, so it covers the base of the handle.
        st.ball(depthR + 0.2, handR, 5.5, mat(hex(0xe9b991), 0.3, 0.3));
    };
    return s;
}

// The Warden has the largest scale and the longest legs of the cast, an indigo coat and sleeves,
// and a hat.
Style warden() {
    Style s;
    s.scale = 1.38;
    s.headR = 19;
    s.thigh = 20;
    s.shin = 19;
    s.torsoLen = 31;
    s.waistR = 13;
    s.skirt = 2;
    s.chestR = 12.5;
    s.shoulderW = 14;
    s.upperArm = 15;
    s.foreArm = 14;
    s.skin = mat(hex(0xd9a882), 0.3, 0.3);
    s.hair = mat(hex(0xa9a7b4), 0.4, 0.3);
    s.hatMat = mat(hex(0x3d3147), 0.4, 0.3);
    s.top = mat(pal::indigo, 0.4, 0.25);
    s.sleeve = mat(pal::indigo, 0.4, 0.25);
    s.legs = mat(pal::slate);
    s.boots = mat(hex(0x3a2a22));
    s.belt = mat(pal::brassDeep);
    s.trim = mat(pal::brass);
    s.longSkirt = true;
    s.hat = true;
    // A brass lantern with teal glass hanging from his left hand.
    s.extra = [](Stage& st, const Pose& p, V3 handL, V3, Mat3 body, double depthL, double) {
        // Sideways sway in the body's frame, at most 6 units, driven by p.prop.
        const V3 swing = body * V3{std::sin(p.prop) * 6, 0, 0};
        // The hanger's top takes 30% of the sway and the lantern's centre all of it, so the
        // lantern hangs at a slant instead of sliding sideways as a whole.
        const V3 top = handL - V3{0, 0, 5} + swing * 0.3;
        const V3 c = handL - V3{0, 0, 18} + swing;
        st.limb(depthL, handL, top, 1.2, 1.2, mat(pal::brassDeep));
        st.limb(depthL + 0.1, c - V3{0, 0, 9}, c + V3{0, 0, 8}, 7.5, 6.5, mat(pal::brass));
        // The glass is drawn in screen space: the centre is projected here and captured by value,
        // so the callback keeps its own copy until the stage paints.
        const V2 g = st.screen(c);
        st.custom(depthL + 0.2, [=](cairo_t* cr) {
            paintFlat(cr, [&](cairo_t* c2) { roundedRect(c2, g.x - 5, g.y - 7, 10, 13, 3); }, pal::tealGlow);
            strokePath(cr, [&](cairo_t* c2) { cairo_move_to(c2, g.x, g.y - 7); cairo_line_to(c2, g.x, g.y + 6); },
                       pal::brassDeep, 1.2);
            glow(cr, g.x, g.y, 26, pal::tealGlow, 0.35);
        });
        // The cap goes on top of the lantern, then the hand over the ring, each with a higher key
        // than the parts before it.
        st.ball(depthL + 0.3, c + V3{0, 0, 10}, 3.5, mat(pal::brass));
        st.ball(depthL + 0.4, handL, 5, mat(hex(0xd9a882), 0.3, 0.3));
    };
    return s;
}

// b = sin(f·π/2) runs 0, 1, 0, −1 over frames 0-3, so frames 1 and 3 are the extremes. The right
// arm's swing is 0.25 + armR·(0.5 + 0.5b); with Tamsin's armR of 0.5 that gives 0.5, 0.75, 0.5,
// 0.25.
Pose idle(int f, double armR) {
    Pose p;
    const double b = std::sin(f * M_PI / 2);
    p.armL = {0.08, 0.14, 0.35};
    p.armR = {0.25 + armR * (0.5 + 0.5 * b), 0.16, 0.6 + 0.3 * b};
    p.legL = {0.02, 0.03, 0.05};
    p.legR = {-0.02, 0.03, 0.05};
    p.headNod = 0.06 * b;
    p.lean = 0.02 * b;
    p.prop = 0.25 * b;
    return p;
}

// Builds a 4 x 4 sheet of idle frames, columns the frames and rows the facings. With lanternArm
// set, the left arm is held at one raised pose in every frame so it can carry the lantern.
void personSheet(Output& out, const std::string& path, const Style& style, double armR, bool lanternArm) {
    Sheet s{path, vQK::kCharacterFrameSize, vQK::kCharacterFrameSize, 4, 4, kRows, true};
    // Set before out.sheet so that every frame is built under the people view.
    setView(kPeopleView);
    out.sheet(s, [&](cairo_t* cr, int col, int row) {
        const V2 o = footPoint(256, 256);
        Stage st(o.x, o.y);
        Pose p = idle(col, armR);
        if (lanternArm) p.armL = {0.35, 0.2, 0.9};
        buildHumanoid(st, style, p, facingForRow(row));
        st.paint(cr);
    });
}

void drawCog(Output& out) {
    Sheet s{"Sprites/Cog/cog.png", vQK::kCharacterFrameSize, vQK::kCharacterFrameSize, 4, 4, kRows, true};
    setView(kPeopleView);
    out.sheet(s, [](cairo_t* cr, int col, int row) {
        const V2 o = footPoint(vQK::kCharacterFrameSize, vQK::kCharacterFrameSize);
        Stage st(o.x, o.y, 1.2);
        buildCog(st, col, row);
        st.paint(cr);
    });
}

}  // namespace

// Cog: a brass ball on two stubby legs, one big teal eye and an antenna.
void buildCog(Stage& st, int col, int row) {
    const Mat3 m = facingForRow(row);
    // Walk phase advances a quarter turn per frame. The body bobs by 1.5·|sin ph|: down on frames
    // 0 and 2, and 1.5 up on frames 1 and 3.
    const double ph = col * M_PI / 2;
    const double bob = 1.5 * std::fabs(std::sin(ph));
    const Material brass = mat(pal::brass, 0.45, 0.4), dark = mat(pal::brassDeep, 0.4, 0.3);
    const V3 body{0, 0, 24 + bob};
    st.shadowBlob({0, 0, 0}, 20, 8);
    for (int i = 0; i < 2; ++i) {
        const double side = i == 0 ? -1 : 1;
        // The legs swing opposite each other by 0.5·cos ph radians, widest on frames 0 and 2.
        const double swing = 0.5 * std::cos(ph) * side;
        const V3 hip = body + m * V3{0, side * 8, -10};
        const V3 foot = m * V3{std::sin(swing) * 6 + 2, side * 9, 3};
        // dot lies between −1 and 1, so the legs get keys from −25 to −15, always below the body
        // ball's 0. The leg whose side points more along world +y gets the larger key.
        const double d = dot(m * V3{0, side, 0}, V3{0, 1, 0}) * 5 - 20;
        st.limb(d, hip, foot + V3{0, 0, 2}, 3, 2.5, mat(pal::slate));
        st.ellipsoid(d + 0.1, foot, m * V3{6, 0, 0}, m * V3{0, 4, 0}, {0, 0, 3}, dark);
    }
    st.ball(0, body, 17, brass);
    // A band of rivets round the middle.
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        const V3 n = m * V3{std::cos(a), std::sin(a), 0};
        if (facingCamera(n) < 0.1) continue;
        st.disc(0.5, body + n * 17, n, 1.3, 1.3, pal::brassDeep);
    }
    // Arms waving a little as it walks.
    for (int i = 0; i < 2; ++i) {
        const double side = i == 0 ? -1 : 1;
        const V3 sh = body + m * V3{0, side * 15, 2};
        const V3 hand = sh + m * V3{std::sin(ph) * side * 5 + 3, side * 6, -9};
        // The arms' keys span −20 to 20, so each arm lands before or after the body ball at 0
        // depending on which way its side points.
        const double d = dot(m * V3{0, side, 0}, V3{0, 1, 0}) * 20;
        st.limb(d, sh, hand, 2.4, 2.0, mat(pal::steel, 0.45, 0.4));
        st.ball(d + 0.1, hand, 3.5, dark);
    }
    const V3 fwd = m * V3{1, 0, 0};
    // The eye is drawn when the forward axis faces the camera; otherwise a vented back hatch is
    // drawn.
    if (facingCamera(fwd) > 0) {
        const V3 eyeN = m * V3{1, 0, 0.25};
        const V3 eyeP = body + normalised(eyeN) * 17;
        // Five nested discs with keys rising by 0.01, each over the last: outline ring, brass rim,
        // teal iris, glowing pupil, and a white highlight set up and to the left.
        st.disc(1, eyeP, eyeN, 8.5, 8.5, pal::outline);
        st.disc(1.01, eyeP, eyeN, 7.3, 7.3, pal::brassDeep);
        st.disc(1.02, eyeP, eyeN, 5.6, 5.6, pal::teal);
        st.disc(1.03, eyeP, eyeN, 2.6, 2.6, pal::tealGlow);
        st.disc(1.04, eyeP + V3{-1.5, 0, 2}, eyeN, 1.4, 1.4, pal::white);
    } else {
        const V3 backN = m * V3{-1, 0, 0.1};
        const V3 p = body + normalised(backN) * 17;
        st.disc(1, p, backN, 6, 4.5, pal::brassDeep);
        // Three slits spaced 2.2 apart vertically across the hatch.
        for (int j = -1; j <= 1; ++j) {
            const V3 q = p + m * V3{0, 0, j * 2.2};
            st.line(1.1, q + m * V3{0, -3.5, 0}, q + m * V3{0, 3.5, 0}, pal::outline, 1.2);
        }
    }
    // Antenna with a glowing tip, swaying.
    const V3 base = body + V3{0, 0, 16};
    // The tip sways up to 3 units along the facing direction with the walk phase and stands 14
    // above the base.
    const V3 tip = base + m * V3{std::sin(ph) * 3, 0, 0} + V3{0, 0, 14};
    st.limb(2, base, tip, 1.2, 1.0, mat(pal::steel));
    st.ball(2.1, tip, 3.2, mat(pal::tealGlow, 0.3, 0.3), 1.2);
    const V2 g = st.screen(tip);
    // The glow alternates between 0.55 on even frames and 0.3 on odd ones, which makes a flicker
    // over the loop.
    st.custom(2.2, [=](cairo_t* c) { glow(c, g.x, g.y, 10, pal::tealGlow, col % 2 ? 0.3 : 0.55); });
}

// Cog has his own sheet builder because he is not built through buildHumanoid like the two people.
void drawCast(Output& out) {
    personSheet(out, "Sprites/Tamsin/tamsin.png", tamsin(), 0.5, false);
    drawCog(out);
    personSheet(out, "Sprites/Warden/warden.png", warden(), 0.2, true);
}

}  // namespace art
