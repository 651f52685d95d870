/*
 * Places a perspective camera and loads the fixed-function GL matrices for it. setupPerspective
 * records the flip, field of view and clipping distances, and centres the camera on the viewport.
 * begin pushes the viewport attribute and both matrix stacks, then loads the projection and a
 * translation. end pops them again, so each begin needs one matching end, and both do nothing
 * without a context.
 */
#include "ofCamera.h"

#include <cmath>

#include "ofGLContext.h"
#include "ofGraphics.h"

void ofNode::setPosition(float x, float y, float z) { position_ = ofVec3f(x, y, z); }
void ofNode::setPosition(const ofVec3f& p) { position_ = p; }
ofVec3f ofNode::getPosition() const { return position_; }

ofCamera::ofCamera() : vFlip_(false), fov_(60), nearDist_(0), farDist_(0) {}

namespace {
float distanceFilling(float height, float fovDegrees) {
    // A viewport with no height (a minimised window) would put the clipping
    // planes at 0 and give a projection of NaNs; one pixel stands in for it.
    if (!(height > 0)) height = 1;
    const float halfFov = fovDegrees * 0.5f * 3.14159265358979f / 180.0f;
    // Example: a 768-pixel viewport at 60 degrees gives 384 / tan(30°) ≈ 665.
    return (height * 0.5f) / std::tan(halfFov);
}
}  // namespace

void ofCamera::setupPerspective(bool vFlip, float fov, float nearDist, float farDist) {
    ofRectangle vp = ofGetCurrentViewport();
    vFlip_ = vFlip;
    fov_ = fov;
    float dist = distanceFilling(vp.height, fov);
    // With that distance of 665, a near of 0 becomes 66.5 and a far of 0 becomes 6650.
    nearDist_ = nearDist != 0 ? nearDist : dist / 10;
    farDist_ = farDist != 0 ? farDist : dist * 10;
    setPosition(vp.x + vp.width / 2, vp.y + vp.height / 2, dist);
}

void ofCamera::begin() { begin(ofGetCurrentViewport()); }

void ofCamera::begin(ofRectangle viewport) {
    if (!ofGLHasContext()) return;
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
               static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const float f = 1.0f / std::tan(fov_ * 0.5f * 3.14159265358979f / 180.0f);
    const float aspect = viewport.height > 0 ? viewport.width / viewport.height : 1.0f;
    // Without setupPerspective the clipping distances follow this viewport.
    const float dist = distanceFilling(viewport.height, fov_);
    const float n = nearDist_ > 0 ? nearDist_ : dist / 10;
    const float fa = farDist_ > 0 ? farDist_ : dist * 10;
    // Column-major perspective; with vFlip the y axis points down the screen.
    const float ySign = vFlip_ ? -1.0f : 1.0f;
    // f / aspect keeps square units square; the third column maps z = -n to depth -1 and z = -fa
    // to +1 after dividing by w = -z.
    const GLfloat m[16] = {f / aspect, 0, 0, 0,
                           0, ySign * f, 0, 0,
                           0, 0, (fa + n) / (n - fa), -1,
                           0, 0, 2 * fa * n / (n - fa), 0};
    glLoadMatrixf(m);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The camera has no rotation: moving the world by the negated position puts the camera at the
    // origin, looking down -z.
    glTranslatef(-position_.x, -position_.y, -position_.z);
}

void ofCamera::end() {
    if (!ofGLHasContext()) return;
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Undoes begin's pushes and leaves GL_MODELVIEW as the current matrix mode.
    glPopAttrib();
}
