#include "vQKMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

// ---------------------------------------------------------------------------
// Construction and level setup
// ---------------------------------------------------------------------------

vQKMap::vQKMap()
    : camX(0.0f),
      camY(0.0f),
      camZ(0.0f),
      scriptEmitter(0),
      resumeLine(0),
      savedEmitterRow(0),
      waitingForButton(false),
      textBoxVisible(false),
      counters{},
      itemStates{},
      globals{},
      saveSlot(0) {}

vQKMap::~vQKMap() = default;

void vQKMap::setUpEnemies() {}

void vQKMap::clear() {}

void vQKMap::setUpTeleports() {}

void vQKMap::setUpEvents() {}

void vQKMap::setUpNPCs() {}

void vQKMap::setAlpha(float alpha) { (void)alpha; }

// ---------------------------------------------------------------------------
// Collision image
// ---------------------------------------------------------------------------

std::string vQKMap::positionCheck(float x, float y, int width, int height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    return std::string();
}

bool vQKMap::positionAllowed(float x, float y, int state, int width, int height) {
    (void)x;
    (void)y;
    (void)state;
    (void)width;
    (void)height;
    return true;
}

// ---------------------------------------------------------------------------
// Drawing and HUD
// ---------------------------------------------------------------------------

void vQKMap::draw() {}

// ---------------------------------------------------------------------------
// Save slot and parameter line
// ---------------------------------------------------------------------------

void vQKMap::save(std::string levelName, int playerPoint) {
    (void)levelName;
    (void)playerPoint;
}

void vQKMap::applyParameters(std::string parameters) { (void)parameters; }

// ---------------------------------------------------------------------------
// Map scripts
// ---------------------------------------------------------------------------

void vQKMap::executeScript(std::string scriptName, int emitter) {
    (void)scriptName;
    (void)emitter;
}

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
    bool allowed = positionAllowed(hero.xPos, hero.yPos, hero.state, hero.getWidth(), hero.getHeight());

    for (int i = 0; i < eventPointCount; ++i) {
        if (events[i].active && events[i].collidesWith(hero)) executeScript(eventScripts[i], -1);
    }

    for (int i = 0; i < npcCount; ++i) {
        vQKNPC& npc = npcs[i];
        npc.update();
        if (npc.active && hero.collidesWith(npc)) {
            allowed = false;
            if (npc.kind == "DOOR" && npc.alpha < kOpenedDoorAlpha) executeScript(npcScripts[i], i);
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
            playSound("yelbor_get_hit.mp3");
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

// ---------------------------------------------------------------------------
// Keys and interactions
// ---------------------------------------------------------------------------

namespace {

const int kKeyReturn = 13;
const int kKeySpace = 32;
const int kKeySword = 120;  // "x"
const float kPushProbe = 25.0f;
const int kPushProbeSize = 256;
const float kOpenedDoor = 0.001f;
const int kHealthCap = 10000;

// Reads a whole number the way ofToInt does, but tells whether there was one.
bool readNumber(const std::string& text, int& value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    value = ofToInt(text);
    return true;
}

bool isFlagIndex(int g) { return g >= 0 && g < vQKMap::globalCount; }
bool isNpcSlot(int d) { return d >= 0 && d < vQKMap::npcCount; }

void reportBadValue(const vQKMap& map, int slot, const char* kind, const char* wants) {
    std::fprintf(stderr, "%s: %s in npc slot %d has the value \"%s\"; it needs %s\n", map.descriptionName.c_str(),
                 kind, slot, map.npcScripts[slot].c_str(), wants);
}

// Probes the four diagonals 25 px out in the hero's present state; the push
// starts if the facing one is free.
void push(vQKMap& map, vQKNPC& object) {
    const float x = map.hero.xPos;
    const float y = map.hero.yPos;
    const int state = map.hero.state;
    const bool row0 = map.positionAllowed(x - kPushProbe, y + kPushProbe, state, kPushProbeSize, kPushProbeSize);
    const bool row1 = map.positionAllowed(x + kPushProbe, y + kPushProbe, state, kPushProbeSize, kPushProbeSize);
    const bool row2 = map.positionAllowed(x + kPushProbe, y - kPushProbe, state, kPushProbeSize, kPushProbeSize);
    const bool row3 = map.positionAllowed(x - kPushProbe, y - kPushProbe, state, kPushProbeSize, kPushProbeSize);
    map.hero.startPush(row0, row1, row2, row3, object);
}

// Worked again on every release, sound included; a value that names no flag
// or no door slot leaves only the sound.
void workSwitch(vQKMap& map, int slot) {
    map.playSound("door_open.mp3");
    const std::vector<std::string> fields = ofSplitString(map.npcScripts[slot], ",", false, false);
    int g = 0;
    int d = 0;
    if (fields.size() < 2 || !readNumber(fields[0], g) || !readNumber(fields[1], d) || !isFlagIndex(g) ||
        !isNpcSlot(d)) {
        reportBadValue(map, slot, "DOOR_SWITCH", "a story flag 0-19 and a door slot 0-9");
        return;
    }
    map.globals[g] = 1;
    map.npcs[slot].setAnimation(1, false, 0);
    map.npcs[d].alpha = kOpenedDoor;
    map.npcs[d].updateMesh();
}

void takePotion(vQKMap& map, int slot) {
    map.playSound("potion_take.mp3");
    int g = 0;
    if (!readNumber(map.npcScripts[slot], g) || !isFlagIndex(g)) {
        reportBadValue(map, slot, "POTION", "a story flag 0-19");
        return;
    }
    map.globals[g] = 1;
    map.npcs[slot].active = false;
    map.hero.health = std::min(map.hero.maxHealth, kHealthCap);
}

void talkTo(vQKMap& map, int slot, int key) {
    map.npcs[slot].interactedWith(key);
    const std::string& script = map.npcScripts[slot];
    if (!script.empty() && script != "NONE") map.executeScript(script, slot);
}

}  // namespace

void vQKMap::keyPressed(int key) {
    // Heard even when the hero cannot swing, but not again during a swing.
    if (key == kKeySword && hero.state != HeroState::Attack) playSound("sword.mp3");
    hero.keyPressed(key);
}

void vQKMap::keyReleased(int key) {
    hero.keyReleased(key);
    if (key != kKeyReturn && key != kKeySpace) return;

    if (textBoxVisible) {
        if (waitingForButton) {
            waitingForButton = false;
            executeScript(currentScript, scriptEmitter);
        }
        return;
    }

    if (hero.state != HeroState::Walk && hero.state != HeroState::Run) return;

    for (int i = 0; i < npcCount; ++i) {
        vQKNPC& npc = npcs[i];
        if (!npc.active || !hero.isNear(npc)) continue;
        if (npc.kind == "PUSHANDPULLABLE") push(*this, npc);
        else if (npc.kind == "DOOR_SWITCH") workSwitch(*this, i);
        else if (npc.kind == "POTION") takePotion(*this, i);
        else talkTo(*this, i, key);
    }
}
