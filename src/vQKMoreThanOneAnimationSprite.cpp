#include "vQKMoreThanOneAnimationSprite.h"

vQKMoreThanOneAnimationSprite::vQKMoreThanOneAnimationSprite()
    : vQKSprite(), sheetFrameDurations{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, currentSheet(0) {
    for (ofImage_<unsigned char>& sheet : sheets) sheet.setDrawnOnly();
}

void vQKMoreThanOneAnimationSprite::setup(float x, float y, int width, int height,
                                          const std::string* sheetPaths, const int* frameDurations) {
    xPos = x;
    yPos = y;
    this->width = width;
    this->height = height;
    alpha = 1;
    animated = false;
    for (int i = 0; i < 10; ++i) {
        if (!sheetPaths[i].empty()) sheets[i].loadImage(sheetPaths[i]);
        sheetFrameDurations[i] = frameDurations[i];
    }
    currentSheet = 0;
    image = sheets[0];
    frameDuration = sheetFrameDurations[0];
    // One short, so the first frame of the sheet is replaced at the first
    // update that comes 2 ms or more after the selection.
    frameTimer = frameDuration - 1;
    // No row yet: the next selection counts its row as new and starts at its start frame.
    animation = -1;
    frame = -1;
    updateMesh();
}

void vQKMoreThanOneAnimationSprite::setAnimationWithSprite(int animation, bool animated, int loopStartFrame,
                                                           int sheet) {
    if (sheet != currentSheet && sheet >= 0 && sheet <= 9) {
        currentSheet = sheet;
        image = sheets[sheet];
        frameDuration = sheetFrameDurations[sheet];
        frameTimer = frameDuration - 1;
        this->animation = -1;
        frame = -1;
        updateMesh();
    }
    vQKSprite::setAnimation(animation, animated, loopStartFrame);
    updateMesh();
}

void vQKMoreThanOneAnimationSprite::draw() { vQKSprite::draw(); }

void vQKMoreThanOneAnimationSprite::update() { vQKSprite::update(); }

void vQKMoreThanOneAnimationSprite::clear() {
    for (int& d : sheetFrameDurations) d = 0;
    currentSheet = 0;
    vQKSprite::clear();
}
