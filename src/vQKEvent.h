#pragma once
// An invisible area of a level whose map script runs while the hero's feet
// touch it.

#include "vQKSprite.h"

class vQKEvent {
public:
    int width;
    int height;
    float xPos;
    float yPos;
    bool active;

    void setup(float x, float y, int width, int height);
    void clear();
    // Whether the area touches the sprite's foot box.
    bool collidesWith(vQKSprite& sprite);
};
