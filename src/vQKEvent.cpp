#include "vQKEvent.h"

void vQKEvent::setup(float x, float y, int w, int h) {
    (void)x;
    (void)y;
    (void)w;
    (void)h;
}

void vQKEvent::clear() {}

bool vQKEvent::collidesWith(vQKSprite& sprite) {
    (void)sprite;
    return false;
}
