#pragma once
// A sprite with up to ten sheets, each with its own frame duration; the
// selected sheet is copied into the sprite's image and drawn from there.

#include <string>

#include "vQKSprite.h"

class vQKMoreThanOneAnimationSprite : public vQKSprite {
public:
    vQKMoreThanOneAnimationSprite();

    // Exactly ten paths and ten durations; an empty path leaves its slot as it was.
    void setup(float x, float y, int width, int height, const std::string* sheetPaths,
               const int* frameDurations);
    // Switches sheet (copying it only when it changes) and selects the row.
    // A sheet outside 0..9 only selects the row.
    void setAnimationWithSprite(int animation, bool animated, int loopStartFrame, int sheet);
    void draw();
    void update();
    // Forgets durations and selection; the sheet pictures stay in their slots.
    void clear();

    ofImage_<unsigned char> sheets[10];
    int sheetFrameDurations[10];
    int currentSheet;
};
