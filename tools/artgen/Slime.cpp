// The slime: a green, wobbling blob on the hero's 256 x 256 frames, knee-high
// to him, its feet where his are in his frame. Rows 0-3 are the
// facing diagonals (a six-frame wobble, looped from frame 0 as it chases);
// row 4 is the dying splat, played once while the slime fades out.

#include <cmath>

#include "Generators.h"
#include "Puppet.h"
#include "vQKConstants.h"

namespace art {

namespace {

// Each cell of the sheet gets its own Stage, scaled by kScale about the foot point and painted
// once all its parts are queued. Rows 0-3 call slimeBody with radii driven by a six-step sine
// wobble. Row 4 reuses slimeBody, squashed and with crossed eyes, for its first two columns, then
// draws a shrinking puddle with droplets. slimeBody queues the shadow, then the rim at depth 0,
// the body at 1, the gloss at 2 and the eyes at 3, so the Stage's depth sort paints them in that
// order.
const Material kGoo = mat(pal::slime, 0.45, 0.4);
const double kScale = 1.6;

// Each eye sits at ±0.38 rad round and 0.15 rad up on a unit sphere. Multiplying by the radii puts
// the point on the ellipsoid surface, while dividing by them gives the surface normal there. An
// eye whose normal faces the camera by less than 0.1 is skipped.
void eyes(Stage& st, double depth, V3 c, const Mat3& m, double rf, double rr, double ru, bool dead) {
    for (double az : {-0.38, 0.38}) {
        const V3 dirL{std::cos(0.15) * std::cos(az), std::cos(0.15) * std::sin(az), std::sin(0.15)};
        const V3 n = m * V3{dirL.x / rf, dirL.y / rr, dirL.z / ru};
        if (facingCamera(n) < 0.1) continue;
        const V3 p = c + m * V3{dirL.x * rf, dirL.y * rr, dirL.z * ru};
        if (dead) {
            const V2 e = st.screen(p);
            st.custom(depth, [=](cairo_t* cr) {
                strokePath(cr, [&](cairo_t* c2) {
                    cairo_move_to(c2, e.x - 2.6, e.y - 2.6);
                    cairo_line_to(c2, e.x + 2.6, e.y + 2.6);
                    cairo_move_to(c2, e.x + 2.6, e.y - 2.6);
                    cairo_line_to(c2, e.x - 2.6, e.y + 2.6);
                }, pal::outline, 1.8);
            });
        } else {
            st.disc(depth, p, n, 3.2, 4.4, pal::outline);
            // The highlight is 0.01 deeper than the pupil so that it sorts after it and paints on
            // top.
            st.disc(depth + 0.01, p + V3{-0.8, 0, 1.4}, n, 1.3, 1.4, pal::white);
        }
    }
}

void slimeBody(Stage& st, const Mat3& m, double rf, double rr, double ru, double lean, bool dead) {
    // The centre is raised only 0.82 of the vertical radius, so the body dips 0.18 ru below the
    // floor, where the flat rim covers the join.
    const V3 c{0, 0, ru * 0.82};
    // Only the body and eyes lean; the rim and shadow use the unleaned frame so they stay flat on
    // the floor.
    const Mat3 mm = m * pitch(lean);
    st.shadowBlob({0, 0, 0}, rr * 1.25, rr * 0.5);
    // A gooey rim where the blob meets the floor.
    st.ellipsoid(0, V3{0, 0, 2}, m * V3{rf * 1.12, 0, 0}, m * V3{0, rr * 1.12, 0}, {0, 0, 2.5},
                 mat(darker(pal::slime, 0.2), 0.4, 0.3));
    st.ellipsoid(1, c, mm * V3{rf, 0, 0}, mm * V3{0, rr, 0}, mm * V3{0, 0, ru}, kGoo);
    // Bubbles inside and a glossy highlight.
    const V2 centre = st.screen(c);
    const double r = std::min(rf, rr);
    st.custom(2, [=](cairo_t* cr) {
        paintFlat(cr, [&](cairo_t* c2) { ellipsePath(c2, centre.x + r * 0.35, centre.y + ru * 0.25, 2.6, 2.6); },
                  lighter(pal::slime, 0.5), 0.6);
        paintFlat(cr, [&](cairo_t* c2) { ellipsePath(c2, centre.x - r * 0.15, centre.y + ru * 0.45, 1.7, 1.7); },
                  lighter(pal::slime, 0.5), 0.5);
        paintFlat(cr, [&](cairo_t* c2) {
            ellipsePath(c2, centre.x - r * 0.42, centre.y - ru * 0.5, r * 0.3, ru * 0.18, -0.5);
        }, pal::white, 0.75);
        paintFlat(cr, [&](cairo_t* c2) { ellipsePath(c2, centre.x - r * 0.12, centre.y - ru * 0.72, 1.8, 1.6); },
                  pal::white, 0.7);
    });
    // The eyes use the leaned frame turned 40% towards the viewer.
    eyes(st, 3, c, turnedTowardsViewer(mm, 0.4), rf, rr, ru, dead);
}

void drawFrame(cairo_t* cr, int col, int row) {
    const V2 o = footPoint(vQK::kCharacterFrameSize, vQK::kCharacterFrameSize);
    Stage st(o.x, o.y, kScale);
    if (row < 4) {
        // Phase steps 60 degrees a column. At col 0, w = 0 gives radii 18/19/16. At col 1, w ≈
        // 0.866 gives rf ≈ 16.4, rr ≈ 17.4 and ru ≈ 18.8, which is taller and narrower. Col 4 is
        // the squat opposite. The lean runs from 0.18 at col 0 to -0.18 at col 3.
        const double ph = col * 2 * M_PI / 6;
        const double w = std::sin(ph);
        const double rr = 19 * (1 - 0.1 * w), rf = 18 * (1 - 0.1 * w), ru = 16 * (1 + 0.2 * w);
        slimeBody(st, facingForRow(row), rf, rr, ru, 0.18 * std::cos(ph), false);
    } else {
        // The splat: flatter each frame, then a puddle that shrinks.
        static const double flat[6] = {0.7, 0.45, 0.25, 0.16, 0.12, 0.1};
        static const double wide[6] = {1.15, 1.3, 1.4, 1.35, 1.25, 1.1};
        const Mat3 m = facingForRow(0);
        if (col <= 1) {
            slimeBody(st, m, 18 * wide[col], 19 * wide[col], 16 * flat[col], 0, true);
        } else {
            // At col 2 (wide 1.4, flat 0.25) the puddle is 33.6 by 36.4 and only 4 high.
            st.shadowBlob({0, 0, 0}, 26 * wide[col], 9 * wide[col]);
            st.ellipsoid(0, V3{0, 0, 2}, {24 * wide[col], 0, 0}, {0, 26 * wide[col], 0},
                         {0, 0, 16 * flat[col]}, kGoo);
            const V2 c = st.screen({0, 0, 2});
            // t runs 0..3 over columns 2..5 and drives the droplets' spread, size and fall.
            const double t = col - 2;
            st.custom(1, [=](cairo_t* c2) {
                // Droplets thrown out, then bubbles popping on the puddle.
                for (int i = 0; i < 5; ++i) {
                    // Five droplets fan 0.6 rad apart about screen-up (-π/2, since screen y runs
                    // down). They fly out from 24 to 51 px while their radius shrinks from 3.2 to
                    // 0.8.
                    const double a = -M_PI / 2 + (i - 2) * 0.6;
                    const double d = 24 + 9 * t;
                    const double rr = std::max(0.0, 3.2 - 0.8 * t);
                    if (rr <= 0) continue;
                    paintShaded(c2, [&](cairo_t* c3) {
                        ellipsePath(c3, c.x + d * std::cos(a), c.y + d * 0.6 * std::sin(a) - 6 + 3 * t, rr, rr);
                    }, kGoo, rr, 1);
                }
                paintFlat(c2, [&](cairo_t* c3) { ellipsePath(c3, c.x - 8, c.y - 2, 2.5 + t * 0.4, 1.6); },
                          pal::white, 0.6);
                paintFlat(c2, [&](cairo_t* c3) { ellipsePath(c3, c.x + 6, c.y + 1, 1.8, 1.2); }, pal::white,
                          0.5);
            });
        }
    }
    st.paint(cr);
}

}  // namespace

void drawSlime(Output& out) {
    Sheet s{"Sprites/Slime/slime.png", vQK::kCharacterFrameSize, vQK::kCharacterFrameSize, 6, 5,
            {"down-left", "down-right", "up-right", "up-left", "dying"}, true};
    // project reads the view set here, so it must precede the sheet's calls to drawFrame.
    setView(kPeopleView);
    out.sheet(s, drawFrame);
}

}  // namespace art
