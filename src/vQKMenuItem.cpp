/*
 * Builds menu pictures. The default constructor makes an invisible 1 x 1 loading sprite, the other
 * loads a picture at a given place and size, and setFrame picks which frame shows.
 */
#include "vQKMenuItem.h"

vQKMenuItem::vQKMenuItem() : vQKSprite(), isStatic(false) {
    width = 1;
    height = 1;
    xPos = 0;
    yPos = 0;
    alpha = 0;
    image.loadImage("Sprites/Util/loading.png");
    frameTimer = 0;
    frame = 0;
    animation = 0;
    animated = true;
    updateMesh();
}

vQKMenuItem::vQKMenuItem(bool isStatic, float x, float y, int width, int height, std::string imagePath)
    : vQKSprite() {
    image.loadImage(imagePath);
    this->width = width;
    this->height = height;
    xPos = x;
    yPos = y;
    this->isStatic = isStatic;
    frameTimer = 0;
    frame = 0;
    animation = 0;
    animated = true;
    alpha = 0;
    updateMesh();
    vbo.setMesh(mesh, isStatic ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
}

void vQKMenuItem::setFrame(int frame) {
    // A static item ignores the new frame but still rebuilds its mesh.
    if (!isStatic) this->frame = frame;
    ofSleepMillis(10);
    updateMesh();
}
