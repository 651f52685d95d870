/*
 * Builds one posed figure from 3D primitives handed to a Stage, each with a depth number, and
 * draws nothing directly except inside the custom callbacks. The leg chain is solved first in a
 * pelvis-local frame so the pelvis height follows from the longest reach. The body is then lifted
 * off the floor if tipped over, and every later point goes through the L (leg frame) or U
 * (upper-body frame) mappings. Depths hang off two bases, torsoDepth from the pelvis and hd for
 * the head, with small offsets keeping the pieces of one feature in a fixed order. The figure is
 * laid down in sequence: shadows, legs, skirt, torso and trim, scabbard, arms, sword, slash trail,
 * head, hat, the optional extra hook, and finally the stars.
 */
#include "Humanoid.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

// Dot product with towardsCamera(), so a point further along that direction gets a larger value.
double camDepth(V3 p) { return dot(p, towardsCamera()); }

// Unit vector: cos²e·(cos²a+sin²a)+sin²e = 1. Elevation 0 and azimuth 0 give (1,0,0); elevation
// π/2 gives (0,0,1) for any azimuth.
V3 dirFromAngles(double elevation, double azimuth) {
    return {std::cos(elevation) * std::cos(azimuth), std::cos(elevation) * std::sin(azimuth),
            std::sin(elevation)};
}

// The seen half of a ring around a body (belts, hat bands): a thick stroke
// with an outline along the points that face the camera.
void band(Stage& st, double depth, V3 centre, V3 axisA, V3 axisB, double width, Rgb colour) {
    // Holds whether the previous sample was seen, so a new run starts only where the ring passes
    // from unseen to seen.
    bool open = false;
    std::vector<std::vector<V2>> runs;
    // 49 samples; i = 48 lands on t = 2π, the same point as i = 0, which closes the ring.
    for (int i = 0; i <= 48; ++i) {
        const double t = 2 * M_PI * i / 48.0;
        const V3 radial = axisA * std::cos(t) + axisB * std::sin(t);
        // The -0.05 threshold accepts points slightly past the silhouette, so the stroke reaches a
        // little round the edge.
        const bool seen = facingCamera(radial) > -0.05;
        if (seen) {
            if (!open) runs.emplace_back();
            runs.back().push_back(st.screen(centre + radial));
        }
        open = seen;
    }
    // A run that wraps past the start joins the first one.
    if (runs.size() > 1 && facingCamera(axisA) > -0.05) {
        runs.back().insert(runs.back().end(), runs.front().begin(), runs.front().end());
        runs.erase(runs.begin());
    }
    // The runs are captured by value, so the callback keeps them after band returns.
    st.custom(depth, [=](cairo_t* cr) {
        for (const auto& run : runs) {
            // A single point cannot form a segment.
            if (run.size() < 2) continue;
            PathFn path = [run](cairo_t* c) {
                cairo_move_to(c, run[0].x, run[0].y);
                for (size_t i = 1; i < run.size(); ++i) cairo_line_to(c, run[i].x, run[i].y);
            };
            // Butt caps stop the stroke at its end points instead of extending it past them.
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            // Outline 3 wider (1.5 on each side), then the colour over it, then a thin light line
            // along the middle.
            strokePath(cr, path, pal::outline, width + 3);
            strokePath(cr, path, colour, width);
            strokePath(cr, path, lighter(colour, 0.35), 1.2, 0.8);
        }
    });
}

// Eight points alternate between r and 0.35r, starting straight up (-π/2), which gives four tips;
// i = 0 sits at (x, y - r).
void star(cairo_t* cr, double x, double y, double r, Rgb c) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4 - M_PI / 2;
        const double rr = i % 2 ? r * 0.35 : r;
        pts.emplace_back(x + rr * std::cos(a), y + rr * std::sin(a));
    }
    cairo_new_path(cr);
    polyPath(cr, pts, true);
    setColour(cr, pal::outline, 0.9);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Stroking before filling lets the fill cover the inner half of the outline.
    cairo_stroke_preserve(cr);
    setColour(cr, c);
    cairo_fill(cr);
}

}  // namespace

void buildHumanoid(Stage& st, const Style& s, const Pose& p, const Mat3& facing) {
    const double k = s.scale;
    // body tips the whole figure by fall; upper adds twist and lean that only the torso, arms and
    // head receive through upperW.
    const Mat3 body = facing * pitch(-p.fall);
    const Mat3 upper = yaw(p.twist) * pitch(p.lean);
    const Mat3 upperW = body * upper;

    // Legs first: their reach sets how high the pelvis stands.
    struct Leg {
        // Joint positions in the pelvis-local frame, before any body rotation.
        V3 hip, knee, ankle;
    } legs[2];
    double reach = 0;
    for (int i = 0; i < 2; ++i) {
        const double side = i == 0 ? -1 : 1;
        const LimbPose& lp = i == 0 ? p.legL : p.legR;
        Leg& l = legs[i];
        // side is -1 for the left leg, so the hips sit at y = ∓hipW·k.
        l.hip = {0, side * s.hipW * k, 0};
        // swing moves the thigh in the x-z plane and raise moves it sideways; the result is
        // normalised because the three parts don't add to unit length. Swing 0 and raise 0 give
        // (0, 0, -1), straight down.
        V3 thighDir = normalised(V3{std::sin(lp.swing), side * std::sin(lp.raise), -std::cos(lp.swing)});
        l.knee = l.hip + thighDir * (s.thigh * k);
        // The shin angle is swing minus bend, and its sideways part is half the thigh's.
        V3 shinDir{std::sin(lp.swing - lp.bend), side * std::sin(lp.raise) * 0.5,
                   -std::cos(lp.swing - lp.bend)};
        l.ankle = l.knee + normalised(shinDir) * (s.shin * k);
        // reach is the lowest ankle's depth below the hip. With k 1, thigh 20, shin 20 and
        // straight legs, reach is 40, so with ankle 5 and lift 0 the pelvis stands at z 45 and
        // that ankle sits at z 5.
        reach = std::max(reach, -l.ankle.z);
    }
    const V3 pelvis{0, 0, reach + s.ankle * k + p.lift};

    // legW maps leg-frame points through body only; upW also applies upper, so the torso twists
    // and leans about the pelvis.
    auto legW = [&](V3 v) { return body * (pelvis + v); };
    auto upW = [&](V3 v) { return body * (pelvis + upper * v); };

    // A body tipped over is raised so that it lies on the floor, not in it.
    double raise = 0;
    // Each term is a radius minus a centre height, which is positive when that sphere dips below z
    // 0. Head radius 10 at k 1 with the head centre at z 6 gives 9.5 - 6 = 3.5 of lift.
    if (p.fall != 0) {
        const V3 chest = upW({0, 0, s.torsoLen * k * 0.6});
        const V3 head = upW({0, 0, (s.torsoLen + s.neck + s.headR * 0.85) * k});
        raise = std::max({0.0, s.waistR * k - legW({0, 0, 0}).z, s.chestR * k - chest.z,
                          s.headR * k * 0.95 - head.z});
    }
    const V3 up{0, 0, raise};
    // L and U add the floor lift; every later world point goes through one of them.
    auto L = [&](V3 v) { return legW(v) + up; };
    auto U = [&](V3 v) { return upW(v) + up; };

    const Material& skin = s.skin;
    // Depth base for the torso and everything worn on it.
    const double torsoDepth = camDepth(L({0, 0, 0}));
    // True when the torso's forward axis faces the camera; it gates the apron and flips the
    // scabbard's depth offset.
    const bool front = facingCamera(upperW * V3{1, 0, 0}) > 0;

    // Shadow on the floor: under the feet, the pelvis and the head.
    {
        const double drop = p.shadowDrop;
        // Shadows shrink with height: lift + drop of 60 halves them.
        const double shrink = 1.0 / (1.0 + (p.lift + drop) / 60.0);
        for (int i = 0; i < 2; ++i) {
            V3 a = L(legs[i].ankle);
            // The blob is shifted in y by drop / kViewSin.
            a.y += drop / kViewSin;
            st.shadowBlob(a, 13 * k * shrink, 7 * k * shrink);
        }
        V3 c = L({0, 0, 0});
        c.y += drop / kViewSin;
        st.shadowBlob(c, 27 * k * shrink, 12 * k * shrink);
        // A fallen body also gets unshrunk blobs under the chest and head.
        if (p.fall != 0) {
            st.shadowBlob(U({0, 0, s.torsoLen * k * 0.6}), 24 * k, 13 * k);
            st.shadowBlob(U({0, 0, (s.torsoLen + s.headR) * k}), 24 * k, 13 * k);
        }
    }

    // Legs, drawn under the tunic.
    for (int i = 0; i < 2; ++i) {
        const Leg& l = legs[i];
        // 40 below the hip's depth, so the legs sit beneath the tunic pieces based on torsoDepth.
        const double d = camDepth(L(l.hip)) - 40;
        st.limb(d, L(l.hip), L(l.knee), s.thighR * k, s.shinR * k * 1.05, s.legs);
        st.limb(d + 0.1, L(l.knee), L(l.ankle), s.shinR * k * 1.05, s.shinR * k * 0.9, s.boots);
        // Forward 3.5k, and with a 4.4k half-height the foot's bottom ends 0.2k below the
        // ankle-height offset. For the lowest leg with no rotation that is z = lift - 0.2k, just
        // into the floor when lift is 0.
        const V3 foot = l.ankle + V3{3.5 * k, 0, -(s.ankle * k) + 4.2 * k};
        st.ellipsoid(d + 0.2, L(foot), body * V3{8.5 * k, 0, 0}, body * V3{0, 5.6 * k, 0},
                     body * V3{0, 0, 4.4 * k}, s.boots);
    }

    // Long skirt or coat over the legs.
    if (s.longSkirt) {
        // The hem flares 9 units past the waist. The skirt top follows the upper frame 4k above
        // the pelvis, and the hem follows the leg frame at thigh + 0.45·shin below it.
        const double hemR = (s.waistR + 9) * k;
        st.frustum(torsoDepth - 1, U({0, 0, 4 * k}), upperW * V3{s.waistR * k, 0, 0},
                   upperW * V3{0, s.waistR * k, 0}, L({0, 0, -(s.thigh + s.shin * 0.45) * k}),
                   body * V3{hemR, 0, 0}, body * V3{0, hemR, 0}, s.top);
    }

    // Torso: a tapered tunic from the hips to the shoulders.
    st.limb(torsoDepth, U({0, 0, -3 * k}), U({0, 0, (s.torsoLen - s.chestR * 0.5) * k}),
            (s.waistR + s.skirt) * k, s.chestR * k, s.top);
    // The top two apron corners use U and the lower ones use L, so the apron follows the torso at
    // the belt and the legs at its hem.
    if (s.apron && front) {
        const double x = (s.waistR + 0.5) * k;
        st.plate(torsoDepth + 0.2,
                 {U({x * 0.92, -9 * k, 19 * k}), U({x * 0.92, 9 * k, 19 * k}),
                  U({x + 3 * k, 11 * k, -6 * k}), L({(s.waistR + 6) * k, 11 * k, -18 * k}),
                  L({(s.waistR + 6) * k, -11 * k, -18 * k}), U({x + 3 * k, -11 * k, -6 * k})},
                 s.belt, 6 * k);
    }
    // The belt ring sits 1.5 units outside the waist radius, 2k above the pelvis.
    band(st, torsoDepth + 0.3, U({0, 0, 2 * k}), upperW * V3{(s.waistR + 1.5) * k, 0, 0},
         upperW * V3{0, (s.waistR + 1.5) * k, 0}, 3.5 * k, s.belt.base);
    {
        const V3 n = upperW * V3{1, 0, 0};
        // The buckle is drawn only when the belt's front faces the camera clearly: a dark disc
        // with a smaller trim-coloured disc over it.
        if (facingCamera(n) > 0.05) {
            const V3 c = U({(s.waistR + 2.2) * k, 0, 2 * k});
            st.disc(torsoDepth + 0.4, c, n, 3.6 * k, 3.0 * k, pal::outline);
            st.disc(torsoDepth + 0.5, c, n, 2.6 * k, 2.0 * k, s.trim.light);
        }
        // Collar trim at the neck.
        band(st, torsoDepth + 0.35, U({0, 0, (s.torsoLen - 1.5) * k}),
             upperW * V3{s.chestR * 0.62 * k, 0, 0}, upperW * V3{0, s.chestR * 0.7 * k, 0},
             2.5 * k, s.trim.base);
    }

    // Scabbard across the back with the hilt over the right shoulder.
    if (s.scabbard) {
        // Negative x is the back of the chest, so the scabbard runs diagonally across it, rising
        // towards +y.
        const double bx = -(s.chestR + 1.5) * k;
        const V3 a = U({bx, -10 * k, -2 * k}), b = U({bx, 9 * k, (s.torsoLen - 2) * k});
        // -6 when the front is seen and +6 when the back is seen, which keeps the scabbard on the
        // far side of the torso either way.
        const double d = torsoDepth + (front ? -6 : 6);
        st.limb(d, a, b, 3.4 * k, 3.0 * k, mat(hex(0x5a3a26)));
        const V3 dir = normalised(b - a);
        // Perpendicular to both the scabbard and the forward axis; the crossguard lies along it.
        const V3 side = normalised(cross(dir, upperW * V3{1, 0, 0}));
        // The hilt is drawn on the back only while the sword is sheathed.
        if (!p.swordDrawn) {
            st.limb(d + 0.1, b - side * (6 * k), b + side * (6 * k), 2.2 * k, 2.2 * k, mat(pal::brass));
            st.limb(d + 0.2, b + dir * (1 * k), b + dir * (10 * k), 2.1 * k, 2.1 * k, mat(pal::leather));
            st.ball(d + 0.3, b + dir * (11.5 * k), 3.1 * k, mat(pal::brass));
        }
    }

    // Arms.
    V3 hands[2];
    double armDepth[2];
    for (int i = 0; i < 2; ++i) {
        const double side = i == 0 ? -1 : 1;
        const LimbPose& a = i == 0 ? p.armL : p.armR;
        // Shoulders sit 5k below the top of the torso.
        const V3 sh{0, side * s.shoulderW * k, (s.torsoLen - 5) * k};
        // Scaling swing by cos(raise) keeps d1 at unit length. The elbow adds bend where the knee
        // subtracts it.
        const double cr = std::cos(a.raise);
        const V3 d1{std::sin(a.swing) * cr, side * std::sin(a.raise), -std::cos(a.swing) * cr};
        const V3 el = sh + d1 * (s.upperArm * k);
        const V3 d2{std::sin(a.swing + a.bend) * cr, side * std::sin(a.raise),
                    -std::cos(a.swing + a.bend) * cr};
        const V3 hand = el + normalised(d2) * (s.foreArm * k);
        V3 mid = U((el + hand) * 0.5);
        // Depth is taken from the forearm's midpoint moved to shoulder height, plus 2.
        mid.z = U(sh).z;
        const double d = camDepth(mid) + 2;
        armDepth[i] = d;
        hands[i] = U(hand);
        st.limb(d, U(sh), U(el), s.armR * k * 1.1, s.armR * k, s.sleeve);
        st.limb(d + 0.1, U(el), U(hand), s.armR * k, s.armR * k * 0.9, s.sleeve);
        st.ball(d + 0.2, U(hand), s.handR * k, skin);
    }

    // The drawn sword in the right hand.
    if (p.swordDrawn) {
        // The blade direction is given in the upper-body frame.
        const V3 dir = normalised(upperW * dirFromAngles(p.swordElevation, p.swordAzimuth));
        const V3 h = hands[1];
        V3 guardAxis = cross(dir, V3{0, 0, 1});
        // A near-vertical blade makes its cross with up too short, so the upper body's y axis is
        // used instead.
        if (length(guardAxis) < 0.2) guardAxis = upperW * V3{0, 1, 0};
        guardAxis = normalised(guardAxis);
        // flat lies across the blade and the view direction, showing the blade's broad face; it
        // falls back to guardAxis when the blade points almost at the camera.
        V3 flat = cross(dir, towardsCamera());
        if (length(flat) < 0.15) flat = guardAxis;
        flat = normalised(flat);
        const double d = camDepth(h + dir * (20 * k)) + 1;
        // Keeps the sword at least 0.5 above the right arm's depth.
        const double dd = std::max(d, armDepth[1] + 0.5);
        st.limb(dd, h - dir * (6 * k), h + dir * (4 * k), 2.2 * k, 2.2 * k, mat(pal::leather));
        st.ball(dd + 0.1, h - dir * (7 * k), 3.0 * k, mat(pal::brass));
        const V3 base = h + dir * (5 * k), tip = h + dir * (50 * k);
        // Five points: 3.2k half-width at the base, 3.0k where the taper starts 6k before the tip
        // at 50k.
        st.plate(dd + 0.2,
                 {base + flat * (3.2 * k), tip - dir * (6 * k) + flat * (3.0 * k), tip,
                  tip - dir * (6 * k) - flat * (3.0 * k), base - flat * (3.2 * k)},
                 mat(pal::steel, 0.42, 0.5), 3 * k, 1.3);
        st.line(dd + 0.25, base + dir * (3 * k), tip - dir * (9 * k), hex(0x7d8b95), 1.2, 0.9);
        st.limb(dd + 0.3, h + dir * (4 * k) - guardAxis * (8 * k),
                h + dir * (4 * k) + guardAxis * (8 * k), 2.3 * k, 2.3 * k, mat(pal::brass));
        // The hand is drawn again so it sits over the grip.
        st.ball(dd + 0.35, hands[1], s.handR * k, skin);
    }

    // The slash trail: a pale crescent around the body at the blade's height.
    if (p.swoosh > 0) {
        std::vector<V3> outer, inner;
        const int n = 16;
        for (int i = 0; i <= n; ++i) {
            // w = sin(πi/n) is 0 at the ends and 1 at the middle. The inner radius therefore runs
            // 52k → 36k → 52k, giving a crescent 4k thick at the ends and 20k in the middle, all
            // 18k up.
            const double t = p.swooshFrom + (p.swooshTo - p.swooshFrom) * i / n;
            const double w = std::sin(M_PI * i / n);
            outer.push_back(U(dirFromAngles(0, t) * (56 * k) + V3{0, 0, 18 * k}));
            inner.push_back(U(dirFromAngles(0, t) * ((56 - 4 - 16 * w) * k) + V3{0, 0, 18 * k}));
        }
        std::vector<V2> poly;
        for (const V3& v : outer) poly.push_back(st.screen(v));
        // Outer edge forwards, then inner edge backwards, closes one polygon.
        for (auto it = inner.rbegin(); it != inner.rend(); ++it) poly.push_back(st.screen(*it));
        const V2 a = st.screen(outer.front()), b = st.screen(outer.back());
        const double strength = p.swoosh;
        // Depth of the arc's midpoint at radius 40k.
        const double d = camDepth(U(dirFromAngles(0, (p.swooshFrom + p.swooshTo) / 2) * (40 * k)));
        st.custom(d, [=](cairo_t* cr) {
            cairo_new_path(cr);
            for (size_t i = 0; i < poly.size(); ++i) {
                if (i == 0)
                    cairo_move_to(cr, poly[i].x, poly[i].y);
                else
                    cairo_line_to(cr, poly[i].x, poly[i].y);
            }
            cairo_close_path(cr);
            // The gradient runs along the chord from start to end: clear at the start, alpha
            // 0.45·strength at 0.6, white at 0.9·strength at the end.
            cairo_pattern_t* g = cairo_pattern_create_linear(a.x, a.y, b.x, b.y);
            cairo_pattern_add_color_stop_rgba(g, 0, 0.75, 1, 0.95, 0.0);
            cairo_pattern_add_color_stop_rgba(g, 0.6, 0.75, 1, 0.95, 0.45 * strength);
            cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.9 * strength);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        });
    }

    // Head.
    // Heads turn a little towards the viewer, so faces read on the diagonals
    // (only while upright: a body lying down keeps its face up).
    const Mat3 headM = turnedTowardsViewer(upperW, 0.45 * std::max(0.0, std::cos(p.fall))) * pitch(p.headNod);
    const V3 neckBase = U({0, 0, s.torsoLen * k});
    const double hr = s.headR * k;
    // The head centre sits the neck length plus 0.85 head radius above the neck base.
    const V3 hc = neckBase + headM * V3{0, 0, (s.neck * k + hr * 0.85)};
    // 60 above the torso so head parts come after body parts.
    const double hd = torsoDepth + 60;
    const bool faceSeen = facingCamera(headM * V3{1, 0, 0}) > -0.02;
    auto onHead = [&](double el, double az, double r) { return hc + headM * (dirFromAngles(el, az) * r); };
    auto hairMat = s.hair;

    st.limb(hd - 1, neckBase - upperW * V3{0, 0, 2 * k}, neckBase + headM * V3{0, 0, 4 * k}, 5 * k,
            5 * k, skin);
    // Hair: a mass behind the head and a cap over its top down to the hairline.
    const V3 hairC = hc + headM * V3{-0.22 * hr, 0, 0.1 * hr};
    const V3 hairA = headM * V3{0.95 * hr, 0, 0}, hairB = headM * V3{0, 1.07 * hr, 0},
             hairU = headM * V3{0, 0, 0.98 * hr};
    const V3 capC = hc + headM * V3{-0.12 * hr, 0, 0.32 * hr};
    const V3 capA = headM * V3{1.08 * hr, 0, 0}, capB = headM * V3{0, 1.05 * hr, 0},
             capU = headM * V3{0, 0, 0.8 * hr};
    // Spikes are skipped under a hat or with a bun.
    auto backSpikes = [&](double depth) {
        if (s.hat || s.bun) return;
        for (double az : {-0.5, 0.0, 0.5})
            st.limb(depth, onHead(0.5, M_PI + az, hr * 0.8), onHead(0.05, M_PI + az * 1.25, hr * 1.12),
                    hr * 0.3, 1.3 * k, hairMat, 1.2);
    };
    // When the face is seen, the hair mass goes down first and the head and face over it.
    // Otherwise the head goes first and the cap, hair mass and spikes cover it.
    if (faceSeen) {
        backSpikes(hd - 0.05);
        st.ellipsoid(hd, hairC, hairA, hairB, hairU, hairMat);
        if (s.bun) st.ball(hd + 0.05, onHead(0.75, M_PI, hr * 1.05), hr * 0.42, hairMat);
        st.ball(hd + 0.1, hc, hr, skin);
        if (!s.hat) st.ellipsoid(hd + 0.15, capC, capA, capB, capU, hairMat);
        // Face.
        const double fd = hd + 0.2;
        auto eye = [&](double az) {
            const V3 n = headM * dirFromAngles(-0.08, az);
            // An eye turned too far from the camera is left out.
            if (facingCamera(n) < 0.12) return;
            const V3 c = onHead(-0.08, az, hr);
            if (p.face == Face::Open) {
                st.disc(fd, c, n, 3.0 * k, 4.4 * k, pal::outline);
                st.disc(fd + 0.01, onHead(0.02, az - 0.06, hr * 1.01), n, 1.2 * k, 1.3 * k, pal::white);
            } else {
                const V2 e = st.screen(c);
                const Face f = p.face;
                // side mirrors the squeeze chevron: for az > 0 the tip is at e.x + 2.5k, so the
                // two eyes point opposite ways. Any face other than Open, Squeeze or Closed draws
                // an X.
                const double side = az < 0 ? -1 : 1;
                st.custom(fd, [=](cairo_t* cr) {
                    auto line = [&](cairo_t* c2) {
                        if (f == Face::Squeeze) {
                            cairo_move_to(c2, e.x - 3 * k * side, e.y - 3 * k);
                            cairo_line_to(c2, e.x + 2.5 * k * side, e.y);
                            cairo_line_to(c2, e.x - 3 * k * side, e.y + 3 * k);
                        } else if (f == Face::Closed) {
                            cairo_arc(c2, e.x, e.y - 1.5 * k, 3 * k, 0.2, M_PI - 0.2);
                        } else {
                            cairo_move_to(c2, e.x - 3 * k, e.y - 3 * k);
                            cairo_line_to(c2, e.x + 3 * k, e.y + 3 * k);
                            cairo_move_to(c2, e.x + 3 * k, e.y - 3 * k);
                            cairo_line_to(c2, e.x - 3 * k, e.y + 3 * k);
                        }
                    };
                    strokePath(cr, line, pal::outline, 1.8 * k);
                });
            }
            if (s.spectacles) {
                const V2 e = st.screen(c);
                // The ring narrows as the eye turns away, with a floor of 0.35: facing 1 gives
                // 6.1k and facing 0.2 gives 3.11k.
                const double rx = 4.6 * k * std::max(0.35, facingCamera(n)) + 1.5 * k, ry = 4.4 * k;
                st.custom(fd + 0.05, [=](cairo_t* cr) {
                    PathFn ring = [=](cairo_t* c2) { ellipsePath(c2, e.x, e.y, rx, ry); };
                    paintFlat(cr, ring, pal::tealGlow, 0.25);
                    strokePath(cr, ring, pal::brassDeep, 1.4 * k);
                });
            }
        };
        eye(-0.4);
        eye(0.4);
        // Rose cheek discs at 0.3 alpha, shown only when clearly facing the camera.
        for (double az : {-0.72, 0.72}) {
            const V3 n = headM * dirFromAngles(-0.32, az);
            if (facingCamera(n) > 0.15) st.disc(fd, onHead(-0.32, az, hr), n, 3.6 * k, 2.4 * k, pal::rose, 0.3);
        }
        {
            const V3 n = headM * dirFromAngles(-0.45, 0);
            if (facingCamera(n) > 0.1) {
                const V3 c = onHead(-0.45, 0, hr);
                const V2 m = st.screen(c);
                // Mouth half-width comes from a 3k sideways step on the head, projected, so it
                // foreshortens as the head turns.
                const V2 side = st.screen(c + headM * V3{0, 3 * k, 0});
                const double wx = side.x - m.x, wy = side.y - m.y;
                const Mouth mo = p.mouth;
                st.custom(fd + 0.02, [=](cairo_t* cr) {
                    // Open is a filled oval with no stroke. Smile is a curve, Wince a zigzag, and
                    // anything else a straight line at 0.8 width.
                    if (mo == Mouth::Open) {
                        paintFlat(cr, [&](cairo_t* c2) { ellipsePath(c2, m.x, m.y + 0.5 * k, 2.4 * k, 2.8 * k); },
                                  hex(0x5a2228));
                        return;
                    }
                    auto path = [&](cairo_t* c2) {
                        if (mo == Mouth::Smile) {
                            cairo_move_to(c2, m.x - wx, m.y - wy - 0.6 * k);
                            cairo_curve_to(c2, m.x - wx * 0.4, m.y + 2.2 * k, m.x + wx * 0.4,
                                           m.y + 2.2 * k, m.x + wx, m.y + wy - 0.6 * k);
                        } else if (mo == Mouth::Wince) {
                            cairo_move_to(c2, m.x - wx, m.y - wy + 1 * k);
                            cairo_line_to(c2, m.x - wx * 0.33, m.y - 0.6 * k);
                            cairo_line_to(c2, m.x + wx * 0.33, m.y + 1 * k);
                            cairo_line_to(c2, m.x + wx, m.y + wy - 0.6 * k);
                        } else {
                            cairo_move_to(c2, m.x - wx * 0.8, m.y - wy * 0.8);
                            cairo_line_to(c2, m.x + wx * 0.8, m.y + wy * 0.8);
                        }
                    };
                    strokePath(cr, path, hex(0x5a2228), 1.6 * k);
                });
            }
        }
        // Spiky fringe over the forehead.
        if (!s.hat && !s.bun) {
            for (double az : {-0.62, -0.21, 0.21, 0.62}) {
                st.limb(fd + 0.1, onHead(0.8, az * 0.8, hr * 0.8), onHead(0.3, az * 1.12, hr * 1.06), hr * 0.27,
                        1.3 * k, hairMat, 1.2);
            }
        }
        if (s.goggles) {
            for (double az : {-0.36, 0.36}) {
                // Elevation 1.0 puts the goggles up on the forehead.
                const V3 n = headM * dirFromAngles(1.0, az);
                if (facingCamera(n) < 0.05) continue;
                const V3 c = onHead(1.0, az, hr * 1.03);
                st.disc(fd + 0.2, c, n, 5.8 * k, 5.8 * k, pal::outline);
                st.disc(fd + 0.21, c, n, 4.9 * k, 4.9 * k, pal::brass);
                st.disc(fd + 0.22, c, n, 3.4 * k, 3.4 * k, pal::teal);
                st.disc(fd + 0.23, onHead(1.05, az - 0.07, hr * 1.04), n, 1.2 * k, 1.2 * k, pal::tealGlow);
            }
        }
    } else {
        st.ball(hd, hc, hr, skin);
        if (!s.hat) st.ellipsoid(hd + 0.05, capC, capA, capB, capU, hairMat);
        st.ellipsoid(hd + 0.1, hairC, hairA, hairB, hairU, hairMat);
        backSpikes(hd + 0.15);
        if (s.bun) st.ball(hd + 0.2, onHead(0.75, M_PI, hr * 1.05), hr * 0.42, hairMat);
    }
    if (s.hat) {
        const double d = hd + (faceSeen ? 0.4 : 0.4);
        // Flat brim 1.4hr wide and 0.12hr thick at 0.78hr above the head centre, then a tapered
        // crown and a trim band.
        const V3 brimC = hc + headM * V3{0, 0, 0.78 * hr};
        st.ellipsoid(d, brimC, headM * V3{1.4 * hr, 0, 0}, headM * V3{0, 1.4 * hr, 0},
                     headM * V3{0, 0, 0.12 * hr}, s.hatMat);
        st.limb(d + 0.1, brimC, brimC + headM * V3{0, 0, 0.75 * hr}, 0.85 * hr, 0.75 * hr, s.hatMat);
        band(st, d + 0.2, brimC + headM * V3{0, 0, 0.22 * hr}, headM * V3{0.86 * hr, 0, 0},
             headM * V3{0, 0.86 * hr, 0}, 3 * k, s.trim.base);
    }

    // The hook gets both hands, the upper frame, and depths 0.5 above each arm.
    if (s.extra) s.extra(st, p, hands[0], hands[1], upperW, armDepth[0] + 0.5, armDepth[1] + 0.5);

    // Dizzy gives three stars spaced round a 15k by 5k ellipse over the head; stars alone gives
    // two fixed stars. Depth hd + 5 comes after the head parts.
    if (p.stars || p.dizzy) {
        const V2 top = st.screen(hc + V3{0, 0, hr * 1.25});
        const bool dizzy = p.dizzy;
        st.custom(hd + 5, [=](cairo_t* cr) {
            if (dizzy) {
                for (int i = 0; i < 3; ++i) {
                    const double a = i * 2 * M_PI / 3 + 0.4;
                    star(cr, top.x + 15 * k * std::cos(a), top.y + 5 * k * std::sin(a) - 4 * k, 4.5 * k,
                         hex(0xffe27a));
                }
            } else {
                star(cr, top.x - 16 * k, top.y + 2 * k, 6 * k, hex(0xfff2b0));
                star(cr, top.x + 14 * k, top.y - 4 * k, 4.5 * k, hex(0xffd966));
            }
        });
    }
}

}  // namespace art
