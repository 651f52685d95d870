/*
 * Moves non-player characters. update steps toward the target unless a pause is still running,
 * then lets the sprite animate. Each step faces the target, records the current position and moves
 * by speed on each axis through vQKTimedStep, using the frame duration as the period. collision
 * puts a refused character back where its step began.
 */
#include "vQKNPC.h"

#include <cmath>

#include "ofUtils.h"
#include "vQKConstants.h"

namespace {

const float noTarget = vQK::kNoTarget;
const float arrivalDistance = 5;

// Only both coordinates at -1 mean no target; a single -1 only holds that axis still.
bool hasNoTarget(float tx, float ty) { return tx == noTarget && ty == noTarget; }

// A coordinate of -1 beside a real one leaves that axis where it is.
int directionAlong(float position, float target) {
    if (target == noTarget) return 0;
    return position >= target ? -1 : 1;
}

bool reachedAlong(float position, float target) {
    return target == noTarget || std::fabs(target - position) < arrivalDistance;
}

}  // namespace

vQKNPC::vQKNPC() : vQKSprite() { resetCharacter(); }

void vQKNPC::resetCharacter() {
    kind.clear();
    lastX = 0;
    lastY = 0;
    velocityX = 0;
    velocityY = 0;
    speed = 0;
    targetX = noTarget;
    targetY = noTarget;
    pauseStart = 0;
    pauseDuration = 0;
    lastMoveTime = 0;
    dead = false;
}

void vQKNPC::setup(std::string kind_, float x, float y, int width_, int height_, std::string imagePath,
                   int animation_, bool animated_, int loopStartFrame_, int frameDuration_) {
    kind = kind_;
    xPos = x;
    yPos = y;
    image.loadImage(imagePath);
    animated = animated_;
    animation = animation_;
    loopStartFrame = loopStartFrame_;
    frameDuration = frameDuration_;
    frameTimer = frameDuration_ - 1;
    width = width_;
    height = height_;
    active = true;
    updateMesh();
}

void vQKNPC::update() {
    long long now = ofGetElapsedTimeMillis();
    // The pause is inclusive: with pauseStart 1000 and pauseDuration 50, steps resume at 1051.
    bool pausing = now <= static_cast<long long>(pauseStart) + pauseDuration;
    if (!pausing) stepToward(targetX, targetY);
    vQKSprite::update();
}

void vQKNPC::stepToward(float& tx, float& ty) {
    if (hasNoTarget(tx, ty)) return;
    faceToward(tx, ty);
    int dirX = directionAlong(xPos, tx);
    int dirY = directionAlong(yPos, ty);
    // The target is cleared, yet this update still makes its step. For example, at x 100 with
    // target 103 the target is reached (within 5), but x still moves by speed.
    if (reachedAlong(xPos, tx) && reachedAlong(yPos, ty)) {
        tx = noTarget;
        ty = noTarget;
    }
    lastX = xPos;
    lastY = yPos;
    move(dirX * speed, dirY * speed, frameDuration);
}

void vQKNPC::faceToward(float tx, float ty) {
    float sheetHeight = image.getHeight();
    bool lower = ty > yPos;
    bool toTheLeft = xPos > tx;
    int row;
    // For example, with a frame height of 32, a sheet 128 high gives four diagonal rows and one 64
    // high gives two (0 lower, 1 upper). A single-row sheet never turns.
    if (sheetHeight > 2.0f * static_cast<float>(height)) {
        row = lower ? (toTheLeft ? 0 : 1) : (toTheLeft ? 3 : 2);
    } else if (sheetHeight > static_cast<float>(height)) {
        row = lower ? 0 : 1;
    } else {
        return;
    }
    setAnimation(row, true, 0);
}

void vQKNPC::move(float vx, float vy, int period) {
    velocityX = vx;
    velocityY = vy;
    vQKTimedStep(xPos, yPos, lastMoveTime, vx, vy, static_cast<float>(period));
}

// The colour tokens are ignored.
void vQKNPC::collision(bool allowed, std::string /*colourTokens*/) {
    if (allowed) return;
    xPos = lastX;
    yPos = lastY;
}

void vQKNPC::interactedWith(int /*key*/) {}

void vQKNPC::clear() {
    resetCharacter();
    vQKSprite::clear();
}
