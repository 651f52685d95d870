#pragma once
// A menu picture: its frame selects which variant is shown (for instance the
// highlighted entry). Also the loading indicator.

#include <string>

#include "vQKSprite.h"

class vQKMenuItem : public vQKSprite {
public:
    // The invisible 1 x 1 corner of the loading picture: what an empty slot holds.
    vQKMenuItem();
    vQKMenuItem(bool isStatic, float x, float y, int width, int height, std::string imagePath);

    // Sleeps 10 ms whether or not the frame changes.
    void setFrame(int frame);

    bool isStatic;
};
