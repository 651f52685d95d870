#include "vQKMap.h"

#include <algorithm>
#include <cmath>

#include "vQKConstants.h"

// ---------------------------------------------------------------------------
// Frame update
// ---------------------------------------------------------------------------

namespace {

const float kOpenedDoorAlpha = 0.1f;    // a door below this has been opened by its switch
const float kFadedEnemyAlpha = 0.021f;  // a dead enemy below this is taken out
const float kParkedX = -100.0f;         // where a faded enemy waits, outside the scene
const float kParkedY = -100.0f;
const int kContactPauseMillis = 50;
const float kTextBoxFade = 0.02f;
const float kCameraLead = 128.0f;       // the camera aims this far right of and below the hero's corner
const float kCameraDivisorX = 100.0f;
const float kCameraDivisorY = 75.0f;

// Whether an enemy at (ex, ey) lies on the side the hero at (hx, hy) faces
// with its facing row; equal coordinates count.
bool onFacingSide(int row, float hx, float hy, float ex, float ey) {
    switch (row) {
        case 0: return ex <= hx && ey >= hy;  // down-left
        case 1: return ex >= hx && ey >= hy;  // down-right
        case 2: return ex >= hx && ey <= hy;  // up-right
        case 3: return ex <= hx && ey <= hy;  // up-left
        default: return false;
    }
}

// One camera step toward the target, at least a pixel, larger the further the
// hero is from the camera.
float cameraStep(float heroPos, float cam, float divisor) {
    return std::max(1.0f, std::trunc(std::fabs(heroPos - cam) / divisor));
}

}  // namespace

void vQKMap::update() {
    vQKEnvironment::update();

    hero.update();

    // The collision image's answer; any character the hero touches overrules it.
    // Walls hold a knocked-back hero as they hold a walking one.
    const int judgedState = hero.state == HeroState::Hurt ? HeroState::Walk : hero.state;
    bool allowed = positionAllowed(hero.xPos, hero.yPos, judgedState, hero.getWidth(), hero.getHeight());

    for (int i = 0; i < eventPointCount; ++i) {
        if (events[i].active && events[i].collidesWith(hero)) executeScript(eventScripts[i], -1);
    }

    for (int i = 0; i < npcCount; ++i) {
        vQKNPC& npc = npcs[i];
        npc.update();
        if (npc.active && hero.collidesWith(npc)) {
            allowed = false;
            if (characterKind(npc.kind) == CharacterKind::Door && npc.alpha < kOpenedDoorAlpha)
                executeScript(npcScripts[i], i);
        }
    }

    for (int i = 0; i < enemyCount; ++i) {
        vQKEnemy& enemy = enemies[i];
        enemy.update();

        if (enemy.dead && enemy.alpha < kFadedEnemyAlpha) {
            enemy.active = false;
            enemy.setPosition(kParkedX, kParkedY);
        }

        if (enemy.hostile) {
            if (hero.state == HeroState::Hurt) {
                // Scatter while the hero recovers; fx is drawn before fy.
                const float fx = ofRandom(1.0f);
                const float fy = ofRandom(1.0f);
                enemy.targetX = sceneWidth * fx;
                enemy.targetY = sceneHeight * fy;
            } else {
                enemy.targetX = hero.xPos;
                enemy.targetY = hero.yPos;
            }
        }

        const bool enemyAllowed =
            positionAllowed(enemy.xPos, enemy.yPos, HeroState::Walk, enemy.getWidth(), enemy.getHeight());
        enemy.collision(enemyAllowed, positionCheck(enemy.xPos, enemy.yPos, enemy.getWidth(), enemy.getHeight()));

        if (!enemy.active) continue;

        if (hero.collidesWith(enemy)) {
            enemy.pauseDuration = kContactPauseMillis;
            enemy.pauseStart = ofGetElapsedTimeMillis();
            // Sends the enemy off towards the mirror of the hero's corner.
            enemy.targetX = -hero.xPos;
            enemy.targetY = -hero.yPos;
            playSound(vQK::effectFile(vQK::kSoundHeroHit));
            hero.getAttacked(enemy.damage, enemy.xPos, enemy.yPos);
            allowed = false;
        }

        // Read after the contact above: a hero that has just been hurt strikes nothing.
        if (hero.state == HeroState::Attack && hero.isNear(enemy) &&
            onFacingSide(hero.animation, hero.xPos, hero.yPos, enemy.xPos, enemy.yPos)) {
            enemy.getAttacked(hero.attackDamage, hero.xPos, hero.yPos);
        }
    }

    // Last, with the tokens under the hero after any knock-back.
    hero.collision(allowed, positionCheck(hero.xPos, hero.yPos, hero.getWidth(), hero.getHeight()));

    if (hero.dead) {
        fadeOutMusic();
        pendingAction = PendingAction::BackToMenu;
    }

    if (textBoxVisible && textBox.alpha < 1.0f) {
        textBox.alpha += kTextBoxFade;
        textBox.updateMesh();
    } else if (!textBoxVisible && textBox.alpha > 0.0f) {
        textBox.alpha -= kTextBoxFade;
        textBox.updateMesh();
    }

    if (scrolling) {
        const float tx = hero.xPos + kCameraLead;
        const float ty = hero.yPos + kCameraLead;
        if (tx > camX) camX += cameraStep(hero.xPos, camX, kCameraDivisorX);
        if (camX > tx) camX -= cameraStep(hero.xPos, camX, kCameraDivisorX);
        if (ty > camY) camY += cameraStep(hero.yPos, camY, kCameraDivisorY);
        if (camY > ty) camY -= cameraStep(hero.yPos, camY, kCameraDivisorY);
    }
}
