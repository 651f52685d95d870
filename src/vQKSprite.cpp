/*
 * Draws one frame of a sprite sheet as a textured quad and steps its animation on the millisecond
 * clock. Each change to size, frame, row or alpha goes through updateMesh, which clears the mesh,
 * refills it through setUpVertices and then setUpTextures, and uploads it to the VBO. draw only
 * binds the texture and draws what was last uploaded. The free functions build the same quad for
 * other callers, and vQKTimedStep moves a position by a velocity scaled to the time since the last
 * step.
 */
#include "vQKSprite.h"

#include <cmath>

#include "vQKConstants.h"

namespace {

// The sampling rule both proximity tests share: kx places the box's left
// edge, ky its top, s its side, which is taken from the width on both axes.
bool sampledBoxMeets(const vQKSprite& self, const vQKSprite& other, const vQK::BoxFactors& box) {
    // Example with factors kx 0.25, ky 0.5 and s 0.5 on two 256 x 256 sprites: the other's box
    // runs from its xPos + 64 to + 192 across and from its yPos + 128 to + 256 down.
    const float kx = box.left, ky = box.top, s = box.side;
    const float oW = static_cast<float>(other.width);
    const float oH = static_cast<float>(other.height);
    const float left = other.xPos + kx * oW;
    const float right = left + s * oW;
    const float top = other.yPos + ky * oH;
    const float bottom = top + s * oW;

    const float W = static_cast<float>(self.width);
    const float H = static_cast<float>(self.height);
    bool horizontal = false;
    // This sprite is tested at whole-pixel columns from kx*W up to below xEnd, which is i 64 to
    // 191 with the same factors. The bounds are strict, so a column exactly on the other's edge
    // does not count. Rows are scanned only after some column lies inside.
    const float xEnd = kx * W + s * W;
    for (int i = static_cast<int>(kx * W); static_cast<float>(i) < xEnd; ++i) {
        const float x = self.xPos + static_cast<float>(i);
        if (left < x && x < right) {
            horizontal = true;
            break;
        }
    }
    if (!horizontal) return false;
    const float yEnd = ky * H + s * W;
    for (int j = static_cast<int>(ky * H); static_cast<float>(j) < yEnd; ++j) {
        const float y = self.yPos + static_cast<float>(j);
        if (top < y && y < bottom) return true;
    }
    return false;
}

}  // namespace

vQKSprite::vQKSprite()
    : width(256),
      height(256),
      frame(0),
      animation(0),
      loopStartFrame(0),
      frameDuration(0),
      frameTimer(0),
      lastUpdateTime(0),
      alpha(1),
      xPos(0),
      yPos(0),
      active(false),
      animated(false),
      frozen(false),
      staticMesh(false) {
    // A sprite only draws its picture: main memory need not keep the bytes
    // its texture holds.
    image.setDrawnOnly();
    updateMesh();
}

// The add calls append, so this clear is needed: without it each rebuild would pile a new quad
// onto the old one.
void vQKSprite::updateMesh() {
    mesh.clear();
    setUpVertices();
    setUpTextures();
    vbo.setMesh(mesh, staticMesh ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
}

void vQKSprite::setUpVertices() {
    vQKAddQuadVertices(mesh, static_cast<float>(width), static_cast<float>(height), alpha);
}

void vQKSprite::setUpTextures() {
    // Integer arithmetic first: the sheet is addressed in whole pixels.
    const int s = width * frame;
    const int t = height * animation;
    vQKAddQuadTexture(mesh, static_cast<float>(width), static_cast<float>(height), static_cast<float>(s),
                      static_cast<float>(t));
}

void vQKSprite::draw() {
    glPushMatrix();
    // The quad is built at the origin; the translation places it at (xPos, yPos), and the push and
    // pop keep that move from reaching later drawing.
    glTranslatef(xPos, yPos, 0);
    image.getTextureReference().bind();
    vbo.draw(GL_TRIANGLE_STRIP, 0, 4);
    image.getTextureReference().unbind();
    glPopMatrix();
}

void vQKSprite::update() {
    if (animated) {
        // Elapsed time is summed across calls, so the frame advances once more than frameDuration
        // ms have gathered, and the reset to 0 drops any overshoot. With lastUpdateTime still 0,
        // the first sum is the whole clock time.
        frameTimer += ofGetElapsedTimeMillis() - lastUpdateTime;
        if (frameTimer > frameDuration) {
            frameTimer = 0;
            frame += 1;
            // Not truncated: a partial last column still counts as a frame.
            const float columns = image.getWidth() / static_cast<float>(width);
            // A 1280-pixel sheet of 256-wide frames has 5 columns, so frame 5 wraps to
            // loopStartFrame. At 1300 pixels, frame 5 is kept, since 5 < 5.08.
            if (static_cast<float>(frame) >= columns) frame = loopStartFrame;
            updateMesh();
        }
    }
    lastUpdateTime = ofGetElapsedTimeMillis();
}

void vQKSprite::setAnimation(int animation, bool animated, int loopStartFrame) {
    // The frame resets only when the row or the loop start changes, so repeating the call with the
    // same arguments leaves the animation where it is.
    if (animation != this->animation) {
        this->animation = animation;
        frame = loopStartFrame;
    }
    this->animated = animated;
    if (loopStartFrame != this->loopStartFrame) frame = loopStartFrame;
    this->loopStartFrame = loopStartFrame;
    // Restarting the clock keeps time spent before this call out of the next frame sum.
    lastUpdateTime = ofGetElapsedTimeMillis();
    updateMesh();
}

void vQKSprite::setPosition(float x, float y) {
    xPos = x;
    yPos = y;
}

int vQKSprite::getWidth() const { return width; }
int vQKSprite::getHeight() const { return height; }
float vQKSprite::getXPos() const { return xPos; }
float vQKSprite::getYPos() const { return yPos; }

bool vQKSprite::collidesWith(const vQKSprite& other) const {
    return sampledBoxMeets(*this, other, vQK::kFootBox);
}

bool vQKSprite::isNear(const vQKSprite& other) const {
    return sampledBoxMeets(*this, other, vQK::kNearBox);
}

void vQKSprite::clear() {
    width = 0;
    height = 0;
    frame = 0;
    animation = 0;
    loopStartFrame = 0;
    frameDuration = 0;
    frameTimer = 0;
    lastUpdateTime = 0;
    alpha = 0;
    xPos = 0;
    yPos = 0;
    active = false;
    animated = false;
    frozen = false;
    staticMesh = false;
    // With width and height 0, the rebuilt quad has no area, so a cleared sprite draws nothing.
    updateMesh();
}

void vQKSprite::switchSprites(ofImage_<unsigned char> image) {
    // Only the picture changes: the frame, row and size stay, so the rebuilt quad cuts the same
    // place from the new sheet.
    this->image = image;
    updateMesh();
}

void vQKAddQuadVertices(ofMesh& mesh, float w, float h, float alpha) {
    const ofVec3f corners[4] = {ofVec3f(0, 0, 0), ofVec3f(w, 0, 0), ofVec3f(0, h, 0), ofVec3f(w, h, 0)};
    for (int k = 0; k < 4; ++k) {
        mesh.addVertex(corners[k]);
        // Indices 0 to 3 follow the strip order, so the two triangles are top left, top right,
        // bottom left and then top right, bottom left, bottom right.
        mesh.addIndex(static_cast<ofIndexType>(k));
        mesh.addColor(ofColor_<float>(1, 1, 1, alpha));
    }
}

void vQKAddQuadTexture(ofMesh& mesh, float w, float h, float s, float t) {
    mesh.addTexCoord(ofVec2f(s, t));
    mesh.addTexCoord(ofVec2f(s + w, t));
    mesh.addTexCoord(ofVec2f(s, t + h));
    mesh.addTexCoord(ofVec2f(s + w, t + h));
    mesh.addNormal(ofVec3f(0, 0, 0));
    mesh.addNormal(ofVec3f(w, 0, 0));
    mesh.addNormal(ofVec3f(0, h, 0));
    mesh.addNormal(ofVec3f(w, h, 0));
}

void vQKAddQuad(ofMesh& mesh, float w, float h, float s, float t, float alpha) {
    vQKAddQuadVertices(mesh, w, h, alpha);
    vQKAddQuadTexture(mesh, w, h, s, t);
}

namespace {

float stepDistance(float v, float period, float elapsed) {
    // A zero period would divide to infinity or NaN: the step is then all or nothing.
    if (period <= 0) return elapsed > 0 ? v : 0.0f;
    // Example: with v 4 and period 20, 10 ms elapsed gives 2, while 100 ms would give 20 and is
    // capped to 4. Comparing magnitudes keeps the cap right for negative velocities.
    const float d = v / period * elapsed;
    return std::fabs(d) > std::fabs(v) ? v : d;
}

}  // namespace

void vQKTimedStep(float& x, float& y, int& lastMoveTime, float vx, float vy, float period) {
    const int now = ofGetElapsedTimeMillis();
    // A zero lastMoveTime means no step since the last stop, so this call only starts the clock
    // and moves nothing.
    if (lastMoveTime == 0) {
        lastMoveTime = now;
        return;
    }
    const float elapsed = static_cast<float>(now - lastMoveTime);
    x += stepDistance(vx, period, elapsed);
    y += stepDistance(vy, period, elapsed);
    lastMoveTime = ofGetElapsedTimeMillis();
}
