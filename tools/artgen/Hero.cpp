// Yelbor, the works' young apprentice: eight sheets of 256 x 256 frames, one
// per hero state, rows the four facing diagonals, frame 0 the still pose.
//
// Frame counts follow the state timers (a frame shows a little over its
// duration, as it advances only when strictly more time has passed, and the
// first frame of a newly selected sheet shows for one update only):
//   walk, run   220 ms  frames 1-4 loop (a stride each two frames)
//   jump        200 ms  800 ms: 1 take-off, 2 rise, 3 top, 4 fall, 5 land
//   push        220 ms  880 ms: frames 1-4 loop
//   dodge(hurt) 220 ms  880 ms: 1 flinch, 2-3 recoil, 4-5 recover
//   lever       230 ms  never shown: four frames of a pull
//   attack      260 ms  1040 ms: 0 guard, 1 wind-up, 2 slash, 3 follow-through
//   die         400 ms  1600 ms: 0 hit .. 4 lying still (rows 0 and 1 only)

#include <cmath>

#include "Generators.h"
#include "Cast.h"
#include "vQKConstants.h"

namespace art {

// Kept outside the anonymous namespace because Cast.h declares it for use elsewhere. Goggles and a
// scabbard mark the hero, at scale 1.3.
Style yelborStyle() {
    Style s;
    s.scale = 1.3;
    s.headR = 22;
    s.thigh = 18;
    s.shin = 17;
    s.torsoLen = 29;
    s.waistR = 13;
    s.skirt = 3.5;
    s.chestR = 12;
    s.skin = mat(pal::skin, 0.3, 0.3);
    s.hair = mat(hex(0x8a4a26), 0.42, 0.3);
    s.top = mat(pal::teal, 0.4, 0.3);
    s.sleeve = mat(pal::cream, 0.3, 0.25);
    s.legs = mat(pal::slate, 0.35, 0.25);
    s.boots = mat(pal::leather, 0.4, 0.25);
    s.belt = mat(hex(0x5a3a26));
    s.trim = mat(pal::brass);
    s.goggles = true;
    s.scabbard = true;
    return s;
}

namespace {

// The base pose with arms and legs slightly out. Every other pose starts from it and changes only
// what it needs.
Pose standing() {
    Pose p;
    p.armL = {0.05, 0.14, 0.3};
    p.armR = {0.05, 0.14, 0.3};
    p.legL = {0.02, 0.03, 0.05};
    p.legR = {-0.02, 0.03, 0.05};
    return p;
}

// A stride of four frames: contact, passing, contact, passing.
Pose stride(int frame, double legSwing, double lift, double armSwing, double armBend, double swingBend,
            double stanceBend) {
    // For frame 1, ph is 0: the legs are at full opposite swing with stance bends and no lift
    // (contact). For frame 2, cos is 0 and sin is 1: the legs pass, the right knee bends by
    // stanceBend + swingBend and the lift is full (passing). Frames 3 and 4 mirror this with the
    // left knee.
    const double ph = (frame - 1) * M_PI / 2;
    Pose p = standing();
    p.legL.swing = legSwing * std::cos(ph);
    p.legR.swing = -legSwing * std::cos(ph);
    p.legR.bend = stanceBend + swingBend * std::max(0.0, std::sin(ph));
    p.legL.bend = stanceBend + swingBend * std::max(0.0, -std::sin(ph));
    // Each arm swings against the leg on its own side, so armL moves opposite legL.
    p.armL = {-armSwing * std::cos(ph), 0.12, armBend};
    p.armR = {armSwing * std::cos(ph), 0.12, armBend};
    // fabs makes the body rise on both passing frames, 2 and 4, rather than dipping on one of
    // them.
    p.lift = lift * std::fabs(std::sin(ph));
    return p;
}

Pose walkPose(int f) {
    if (f == 0) return standing();
    // On frame 2 the right knee bends 0.08 + 0.85 = 0.93 and the body lifts 0.5.
    Pose p = stride(f, 0.46, 0.5, 0.42, 0.35, 0.85, 0.08);
    p.headNod = 0.04;
    return p;
}

Pose runPose(int f) {
    if (f == 0) {
        Pose p = standing();
        p.lean = 0.08;
        return p;
    }
    // The run takes longer swings, lifts 5 units instead of 0.5 and bends the arms to 1.45, with a
    // forward lean of 0.24 and the head tipped back.
    Pose p = stride(f, 0.78, 5, 0.75, 1.45, 1.45, 0.3);
    p.lean = 0.24;
    p.headNod = -0.12;
    p.mouth = Mouth::Open;
    return p;
}

Pose jumpPose(int f) {
    Pose p = standing();
    // Frame 0, and any frame past 5, falls through to the standing pose. The drop of the ground
    // shadow follows the height of the jump, peaking at 20 on frame 3 where the lift is 14.
    switch (f) {
        case 1:
            p.legL = {0.6, 0.05, 1.2};
            p.legR = {0.6, 0.05, 1.2};
            p.lean = 0.3;
            p.armL = p.armR = {-0.6, 0.2, 0.3};
            p.headNod = -0.2;
            break;
        case 2:
            p.legL = {0.12, 0.03, 0.2};
            p.legR = {-0.05, 0.03, 0.35};
            p.armL = p.armR = {2.5, 0.3, 0.25};
            p.lift = 8;
            p.shadowDrop = 7;
            p.mouth = Mouth::Open;
            break;
        case 3:
            p.legL = {0.95, 0.08, 1.7};
            p.legR = {0.5, 0.08, 1.3};
            p.armL = p.armR = {1.7, 0.7, 0.5};
            p.lift = 14;
            p.shadowDrop = 20;
            p.mouth = Mouth::Open;
            break;
        case 4:
            p.legL = {0.3, 0.06, 0.45};
            p.legR = {0.05, 0.06, 0.25};
            p.armL = p.armR = {0.7, 0.95, 0.3};
            p.lift = 8;
            p.shadowDrop = 14;
            break;
        case 5:
            p.legL = {0.4, 0.05, 0.8};
            p.legR = {0.4, 0.05, 0.8};
            p.lean = 0.15;
            p.armL = p.armR = {0.35, 0.45, 0.3};
            p.shadowDrop = 4;
            break;
        default:
            break;
    }
    return p;
}

Pose pushPose(int f) {
    Pose p;
    if (f == 0) {
        p = standing();
        p.legL = {0.35, 0.04, 0.15};
        p.legR = {-0.45, 0.04, 0.2};
    } else {
        // The arm values from stride are overwritten below, so its arm swing and bend are passed
        // as zero. Both legs are shifted back by 0.15 so the feet push from behind the body.
        p = stride(f, 0.32, 0.5, 0, 0, 0.7, 0.15);
        p.legL.swing -= 0.15;
        p.legR.swing -= 0.15;
        p.mouth = Mouth::Wince;
    }
    // Applied to every frame: a steady lean of 0.42 with both arms forward at 1.45 against the
    // object.
    p.lean = 0.42;
    p.headNod = -0.25;
    p.armL = {1.45, 0.08, 0.3};
    p.armR = {1.45, 0.08, 0.3};
    return p;
}

Pose hurtPose(int f) {
    Pose p = standing();
    // Indexed by frame, so f must be 0-5, matching the six columns of the hurt sheet. The head
    // nods at 60% of the lean, e.g. frame 2 leans −0.4 and nods −0.24.
    static const double lean[6] = {0, -0.25, -0.4, -0.3, -0.15, -0.05};
    p.lean = lean[f];
    p.headNod = lean[f] * 0.6;
    if (f >= 1 && f <= 3) {
        p.armL = {0.5, 0.8, 0.9};
        p.armR = {0.4, 0.9, 0.9};
        p.face = Face::Squeeze;
        p.mouth = f == 3 ? Mouth::Wince : Mouth::Open;
        p.stars = f <= 2;
        // Only the left leg lifts, highest on frame 2 with swing 0.55 and bend 0.7.
        p.legL = {f == 2 ? 0.55 : 0.3, 0.05, f == 2 ? 0.7 : 0.4};
    } else if (f >= 4) {
        p.armL = {0.2, 0.35, 0.4};
        p.armR = {0.2, 0.35, 0.4};
        p.mouth = f == 4 ? Mouth::Wince : Mouth::Flat;
    }
    return p;
}

Pose leverPose(int f) {
    Pose p = standing();
    // Four-entry tables, so f must be 0-3. The arms start raised at 2.3, nearly straight, and come
    // down to 0.65 while bending to 0.85, as in a downward pull. The lean grows from 0.05 to 0.29
    // over the frames.
    static const double arm[4] = {2.3, 1.7, 1.1, 0.65};
    static const double bend[4] = {0.15, 0.35, 0.55, 0.85};
    p.armL = {arm[f], 0.12, bend[f]};
    p.armR = {arm[f], 0.12, bend[f]};
    p.lean = 0.05 + 0.08 * f;
    p.legL = {0.25 + 0.05 * f, 0.05, 0.2 + 0.12 * f};
    p.legR = {-0.2, 0.05, 0.2 + 0.12 * f};
    p.headNod = f < 2 ? -0.15 : 0.05;
    p.mouth = f >= 2 ? Mouth::Wince : Mouth::Smile;
    return p;
}

Pose attackPose(int f) {
    Pose p = standing();
    // The sword is out in every frame, and the feet are set apart in a wide stance.
    p.swordDrawn = true;
    p.legL = {0.32, 0.06, 0.2};
    p.legR = {-0.28, 0.06, 0.25};
    switch (f) {
        case 0:
            p.armR = {0.7, 0.6, 0.6};
            p.armL = {0.4, 0.2, 0.6};
            p.swordElevation = 1.2;
            p.swordAzimuth = 0.9;
            break;
        case 1:
            p.twist = 0.5;
            p.lean = -0.04;
            p.armR = {0.45, 1.15, 0.9};
            p.armL = {0.9, 0.15, 0.4};
            p.swordElevation = 0.4;
            p.swordAzimuth = 2.1;
            p.mouth = Mouth::Flat;
            break;
        case 2:
            p.twist = -0.45;
            p.lean = 0.2;
            p.armR = {1.45, 0.15, 0.1};
            p.armL = {-0.3, 0.5, 0.5};
            p.swordElevation = 0.02;
            p.swordAzimuth = -0.85;
            // The slash's swoosh arc runs from 2.0 to −0.85, close to the sword's sweep from frame
            // 1's azimuth of 2.1 to frame 2's −0.85. Frame 3 adds a fainter arc (0.45) that
            // carries on to −1.5.
            p.swoosh = 1.0;
            p.swooshFrom = 2.0;
            p.swooshTo = -0.85;
            p.legL = {0.6, 0.06, 0.35};
            p.legR = {-0.45, 0.06, 0.15};
            p.mouth = Mouth::Open;
            break;
        case 3:
            p.twist = -0.75;
            p.lean = 0.14;
            p.armR = {1.0, 0.05, 0.3};
            p.armL = {-0.2, 0.45, 0.5};
            p.swordElevation = -0.45;
            p.swordAzimuth = -1.6;
            p.swoosh = 0.45;
            p.swooshFrom = 0.7;
            p.swooshTo = -1.5;
            p.legL = {0.55, 0.06, 0.3};
            p.legR = {-0.4, 0.06, 0.15};
            break;
        default:
            break;
    }
    return p;
}

// The fall runs 0, 0.35, 0.95, 1.45, then 1.57, about π/2 or lying flat. The default case covers
// frame 4 and any later frame.
Pose diePose(int f) {
    Pose p = standing();
    p.face = Face::Squeeze;
    p.mouth = Mouth::Open;
    switch (f) {
        case 0:
            p.lean = -0.3;
            p.armL = p.armR = {0.5, 0.8, 0.6};
            p.stars = true;
            break;
        case 1:
            p.fall = 0.35;
            p.legL = p.legR = {0.45, 0.05, 0.95};
            p.armL = p.armR = {0.9, 1.0, 0.4};
            break;
        case 2:
            p.fall = 0.95;
            p.headNod = 0.45;
            p.legL = p.legR = {0.35, 0.05, 0.55};
            p.armL = p.armR = {1.3, 1.2, 0.3};
            break;
        case 3:
            p.fall = 1.45;
            p.headNod = 0.85;
            p.lift = 3;
            p.legL = p.legR = {0.45, 0.06, 0.45};
            p.armL = p.armR = {1.6, 1.3, 0.3};
            p.face = Face::Closed;
            break;
        default:
            p.fall = 1.57;
            p.headNod = 0.95;
            p.legL = {0.2, 0.15, 0.2};
            p.legR = {0.15, 0.12, 0.25};
            p.armL = p.armR = {1.5, 1.35, 0.2};
            p.face = Face::Dizzy;
            p.mouth = Mouth::Flat;
            p.dizzy = true;
            break;
    }
    return p;
}

// Rows in this order are passed by index to facingForRow.
const std::vector<std::string> kFacingRows = {"down-left", "down-right", "up-right", "up-left"};

void heroSheet(Output& out, const std::string& suffix, int cols, int rows, Pose (*pose)(int)) {
    Sheet s{vQK::kHeroSheetPrefix + suffix + ".png", vQK::kHeroFrameSize, vQK::kHeroFrameSize, cols, rows, kFacingRows};
    // The names start as all four facings and are cut to the sheet's row count, so the two-row die
    // sheet keeps only down-left and down-right.
    s.rowNames.resize(rows);
    s.footBox = true;
    const Style style = yelborStyle();
    // Set before out.sheet so that every frame is built under the people view.
    setView(kPeopleView);
    // The lambda captures style and pose by reference, so it relies on out.sheet drawing every
    // frame before heroSheet returns.
    out.sheet(s, [&](cairo_t* cr, int col, int row) {
        const V2 o = footPoint(vQK::kHeroFrameSize, vQK::kHeroFrameSize);
        Stage st(o.x, o.y);
        buildHumanoid(st, style, pose(col), facingForRow(row));
        st.paint(cr);
    });
}

}  // namespace

void drawHero(Output& out) {
    // Suffix indices must follow the order of vQK::kHeroSheetSuffixes. Each column count is the
    // still frame 0 plus the state's frames: 5 for walk, run and push, 6 for jump and hurt, and 4
    // for lever and attack. Die has 5 frames on 2 rows.
    const char* const* suffix = vQK::kHeroSheetSuffixes;
    heroSheet(out, suffix[0], 5, 4, walkPose);
    heroSheet(out, suffix[1], 5, 4, runPose);
    heroSheet(out, suffix[2], 6, 4, jumpPose);
    heroSheet(out, suffix[3], 5, 4, pushPose);
    heroSheet(out, suffix[4], 6, 4, hurtPose);
    heroSheet(out, suffix[5], 4, 4, leverPose);
    heroSheet(out, suffix[6], 4, 4, attackPose);
    heroSheet(out, suffix[7], 5, 2, diePose);
}

}  // namespace art
