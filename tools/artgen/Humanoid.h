#pragma once
// The people of the cast as posable puppets: one builder, a style per person
// (proportions, colours, hair, clothes) and a pose per frame.

#include <functional>

#include "Puppet.h"

namespace art {

struct LimbPose {
    double swing = 0;  // forwards from hanging down, radians
    double raise = 0;  // out to the side, radians
    double bend = 0;   // elbow forwards, knee backwards, radians
};

enum class Face { Open, Squeeze, Closed, Dizzy };
enum class Mouth { Smile, Open, Wince, Flat };

struct Pose {
    double lift = 0;       // whole body above the floor, px
    double lean = 0;       // upper body forwards, radians
    double twist = 0;      // upper body towards the right, radians
    double headNod = 0;    // head forwards, radians
    double fall = 0;       // whole body tipped backwards about the feet, radians
    LimbPose armL, armR, legL, legR;
    Face face = Face::Open;
    Mouth mouth = Mouth::Smile;
    // The sword in the right hand: blade direction in the body's frame
    // (elevation above horizontal, azimuth towards the right), or sheathed.
    bool swordDrawn = false;
    double swordElevation = 0, swordAzimuth = 0;
    double swoosh = 0;     // > 0 draws the slash trail, its strength
    double swooshFrom = 0, swooshTo = 0;  // trail azimuths in the body frame
    double shadowDrop = 0;  // the floor lies this far below the feet (jumps)
    bool dizzy = false;     // stars over the head
    bool stars = false;     // impact sparks
    double prop = 0;        // free parameter for a style's extra (lantern swing, wrench)
};

struct Style {
    double scale = 1.0;
    double headR = 23;
    double thigh = 16, shin = 16, ankle = 5, hipW = 7;
    double thighR = 6.5, shinR = 5.5;
    double torsoLen = 27, waistR = 15, chestR = 13, skirt = 6;  // skirt: extra flare at the hips
    double shoulderW = 13.5, upperArm = 13, foreArm = 12, armR = 5, handR = 5;
    double neck = 3;
    Material skin, hair, top, sleeve, legs, boots, belt, trim;
    Material hatMat;  // when `hat` is set
    bool longSkirt = false;    // a dress or coat to the knees
    bool scabbard = false;     // the hero's sword on the back
    bool goggles = false;
    bool bun = false;          // hair in a bun
    bool spectacles = false;
    bool hat = false;
    bool apron = false;
    // Adds a style's own extra parts (a lantern, a wrench) in the hand frame.
    std::function<void(Stage&, const Pose&, V3 handL, V3 handR, Mat3 body, double depthL,
                       double depthR)>
        extra;
};

// Builds the person standing on the stage origin facing the given row.
void buildHumanoid(Stage& st, const Style& s, const Pose& p, const Mat3& facing);

}  // namespace art
