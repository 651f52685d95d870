/*
 * Gives a character enemy behaviour: setup applies the kind word's stats, getAttacked lowers
 * health and either kills the enemy or starts a timed knock-back, and update runs that knock-back
 * instead of the character's own update. Afterwards update fades a dead enemy out, and draw
 * flickers the enemy while hit is set.
 */
#include "vQKEnemy.h"

#include "ofUtils.h"
#include "vQKConstants.h"

namespace {

const int knockBackMillis = 300;
const float knockBackReach = 500;
const float fadePerUpdate = 0.02f;
const int dyingRow = 4;

}  // namespace

vQKEnemy::vQKEnemy() : vQKNPC() { resetEnemy(); }

void vQKEnemy::resetEnemy() {
    hostile = false;
    hit = false;
    health = 1;
    damage = 1;
    knockTargetX = vQK::kNoTarget;
    knockTargetY = vQK::kNoTarget;
    knockDuration = 0;
    knockStart = 0;
}

void vQKEnemy::setup(std::string kind_, float x, float y, int width_, int height_, std::string imagePath,
                     int animation_, bool animated_, int loopStartFrame_, int frameDuration_) {
    vQKNPC::setup(kind_, x, y, width_, height_, imagePath, animation_, animated_, loopStartFrame_,
                  frameDuration_);
    setEnemyBehaviour(kind_);
    alpha = 1;
    // The alpha is reset and the mesh rebuilt, so an enemy that is set up again after fading out
    // starts fully visible.
    updateMesh();
    active = true;
}

void vQKEnemy::setEnemyBehaviour(std::string behaviour) {
    if (behaviour == "SLIME") {
        hostile = true;
        health = 2;
        damage = 1;
        speed = 2.5f;
    }
    if (behaviour == "DEAD") {
        hostile = false;
        health = 0;
        damage = 0;
        speed = 0;
        dead = true;
        // Only a sheet with a fifth row has a dying animation.
        if (image.getHeight() > 4.0f * static_cast<float>(height)) setAnimation(dyingRow, true, 0);
        targetX = vQK::kNoTarget;
        targetY = vQK::kNoTarget;
    }
}

// A SLIME at health 2 survives two 1-damage hits (health 1, then 0) and goes DEAD on the third, at
// -1. The knock-back follows the enemy's own last velocity times 500, whatever the attacker's
// position.
void vQKEnemy::getAttacked(int damage_, float /*attackerX*/, float /*attackerY*/) {
    health -= damage_;
    if (health < 0) {
        setEnemyBehaviour("DEAD");
        return;
    }
    hit = true;
    knockTargetX = lastX + knockBackReach * velocityX;
    knockTargetY = lastY + knockBackReach * velocityY;
    knockDuration = knockBackMillis;
    knockStart = ofGetElapsedTimeMillis();
}

void vQKEnemy::update() {
    long long now = ofGetElapsedTimeMillis();
    if (now < static_cast<long long>(knockStart) + knockDuration) {
        // The pause and the walk target wait until the knock-back is over.
        stepToward(knockTargetX, knockTargetY);
        vQKSprite::update();
        return;
    }
    // The flicker lasts as long as the knock-back; left on, it would also
    // keep a dead enemy's alpha from ever fading out.
    hit = false;
    if (dead) {
        if (alpha > 0) {
            // At 0.02 an update, a dead enemy goes from alpha 1 to 0 in fifty updates.
            alpha -= fadePerUpdate;
            updateMesh();
        }
    } else {
        alpha = 1;
        updateMesh();
    }
    vQKNPC::update();
}

void vQKEnemy::draw() {
    if (hit) {
        // A new random alpha on each frame makes the flicker.
        alpha = ofRandom(0.5f, 1.0f);
        updateMesh();
    }
    vQKSprite::draw();
}

void vQKEnemy::clear() {
    setEnemyBehaviour("");
    resetEnemy();
    vQKNPC::clear();
}
