#include "vQKMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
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

namespace {

const int parameterCount = 34;
const int pointField = 2;
const int globalsField = 3;
const int countersField = 23;
const int itemStatesField = 28;
const int slotField = 33;

std::string slotFileName(int slot) { return "file" + ofToString(slot) + ".vqk.save"; }

// What a new game writes in each field, for a line that stops short. The
// slot of a new game is the application's, so it has no value here.
int newGameValue(int field) {
    if (field == 0 || field == 1) return 100;
    if (field >= globalsField && field < countersField) return -1;
    if (field == itemStatesField) return 2;
    return 0;
}

// A field ofToInt reads as a number rather than as a missing value.
bool holdsNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

// x, y and facing row of a player point text; false when one is missing.
bool readPlayerPoint(const std::string& text, int& x, int& y, int& row) {
    std::vector<std::string> f = ofSplitString(text, ",", false, false);
    if (f.size() < 3 || !holdsNumber(f[0]) || !holdsNumber(f[1]) || !holdsNumber(f[2]))
        return false;
    x = ofToInt(f[0]);
    y = ofToInt(f[1]);
    row = ofToInt(f[2]);
    return true;
}

void reportSlot(int slot, const std::string& what) {
    std::cerr << "Quillmoor: save slot " << slot << ": " << what << "\n";
}

}  // namespace

void vQKMap::save(std::string levelName, int playerPoint) {
    const std::string fileName = slotFileName(saveSlot);
    // The kit writes beside the slot and renames on close, so a save cut
    // short leaves the previous one whole.
    ofFile file;
    bool saved = file.open(fileName, ofFile::WriteOnly, true);
    if (saved) {
        file << "LEVELNAME:" << levelName << std::endl;
        file << "LEVELPARAMS:" << ofToString(hero.health) << "," << ofToString(hero.stamina) << ","
             << ofToString(playerPoint) << ",";
        for (int32_t flag : globals) file << ofToString(flag) << ",";
        for (int32_t counter : counters) file << ofToString(counter) << ",";
        for (int32_t state : itemStates) file << ofToString(state) << ",";
        file << ofToString(saveSlot) << ",";
        saved = file.good();
    }
    file.close();
    if (!saved) reportSlot(saveSlot, "the game could not be saved (" + fileName + ")");
}

void vQKMap::applyParameters(std::string parameters) {
    // An empty line (a slot with "NEW" and no "LEVELPARAMS") has no values at all.
    std::vector<std::string> fields;
    if (!parameters.empty()) fields = ofSplitString(parameters, ",", false, false);
    const int given = std::min(static_cast<int>(fields.size()), parameterCount);
    const int slot = given > slotField ? ofToInt(fields[slotField]) : saveSlot;
    if (given < parameterCount) {
        reportSlot(slot, "the parameter line has " + ofToString(given) + " of " +
                             ofToString(parameterCount) +
                             " values; the missing ones start as in a new game");
    }
    auto field = [&](int i) { return i < given ? ofToInt(fields[i]) : newGameValue(i); };

    hero.health = std::min(field(0), hero.maxHealth);
    const int stamina = field(1);
    if (stamina <= hero.maxStamina) hero.stamina = stamina;

    placeHeroAtPoint(field(pointField), slot);

    for (int i = 0; i < globalCount; ++i) globals[i] = field(globalsField + i);
    for (int i = 0; i < counterCount; ++i) counters[i] = field(countersField + i);
    for (int i = 0; i < itemStateCount; ++i) itemStates[i] = field(itemStatesField + i);

    restoreSwitchesAndPotions(slot);

    // Without the value the map keeps the slot it holds.
    if (given > slotField) saveSlot = field(slotField);

    // Left of and above the hero, so a scrolling view glides to its place.
    camZ = camera.getPosition().z;
    camX = hero.xPos - 128.0f;
    camY = hero.yPos - 128.0f;
}

void vQKMap::placeHeroAtPoint(int point, int slot) {
    int x = 0, y = 0, row = 0;
    bool found = point >= 0 && point < playerPointCount &&
                 readPlayerPoint(playerPoints[point], x, y, row);
    if (!found) {
        found = readPlayerPoint(playerPoints[0], x, y, row);
        reportSlot(slot, "player point " + ofToString(point) +
                             (found ? " is not on this level; entering at point 0"
                                    : " is not on this level; entering where the level starts"));
        if (!found) return;
    }
    hero.setPosition(static_cast<float>(x), static_cast<float>(y));
    hero.setAnimation(row, false, 0);
}

void vQKMap::restoreSwitchesAndPotions(int slot) {
    for (int i = 0; i < npcCount; ++i) {
        vQKNPC& npc = npcs[i];
        if (npc.kind != "DOOR_SWITCH" && npc.kind != "POTION") continue;
        std::vector<std::string> values = ofSplitString(npcScripts[i], ",", false, false);
        const bool isSwitch = npc.kind == "DOOR_SWITCH";
        const int flag = ofToInt(values[0]);
        const int door = isSwitch && values.size() > 1 ? ofToInt(values[1]) : -1;
        const bool flagOk = holdsNumber(values[0]) && flag >= 0 && flag < globalCount;
        const bool doorOk =
            !isSwitch || (values.size() > 1 && holdsNumber(values[1]) && door >= 0 && door < npcCount);
        if (!flagOk || !doorOk) {
            reportSlot(slot, "character " + ofToString(i) + " (" + npc.kind + ") names " +
                                 (flagOk ? "no door" : "no story flag") + " in \"" +
                                 npcScripts[i] + "\"; it is not restored");
            continue;
        }
        if (globals[flag] != 1) continue;
        if (isSwitch) {
            npc.setAnimation(1, false, 0);
            npc.alpha = 1.0f;
            npc.updateMesh();
            npc.active = true;
            npcs[door].alpha = 0.001f;
            npcs[door].updateMesh();
        } else {
            npc.active = false;
        }
    }
}

// ---------------------------------------------------------------------------
// Map scripts
// ---------------------------------------------------------------------------

namespace {

const char* const poundSign = "\xC2\xA3";

// Bytes no text file holds: a script with them is not a script.
bool looksBinary(const std::string& bytes) {
    for (unsigned char c : bytes) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return true;
        if (c == 0x7F) return true;
    }
    return false;
}

// The row facing a hero who faces `heroRow`: the opposite diagonal.
int rowFacing(int heroRow, int currentRow) {
    switch (heroRow) {
        case 0: return 2;
        case 1: return 3;
        case 2: return 0;
        case 3: return 1;
        default: return currentRow;
    }
}

}  // namespace

void vQKMap::executeScript(std::string scriptName, int emitter) {
    if (scriptName != currentScript) {
        resumeLine = 0;
        scriptEmitter = emitter;
        waitingForButton = false;
        currentScript = scriptName;
    }

    ofFile file;
    file.open("Scripts/" + scriptName, ofFile::ReadOnly, false);
    ofBuffer buffer = file.readToBuffer();
    file.close();
    if (looksBinary(buffer.getText())) {
        std::cerr << "Quillmoor: script \"" << scriptName << "\" is not text; it does nothing\n";
        return;
    }

    const bool hasEmitter = emitter >= 0 && emitter < npcCount;
    int index = 0;
    while (!buffer.isLastLine()) {
        const std::vector<std::string> fields = ofSplitString(buffer.getNextLine(), ":", false, false);
        if (index < resumeLine || fields[0].empty()) {
            ++index;
            continue;
        }
        const std::string& keyword = fields[0];
        const bool hasArgument = fields.size() > 1;
        const std::string argument = hasArgument ? fields[1] : std::string();

        if (keyword == "SHOW_TEXTBOX") {
            textBoxVisible = true;
        } else if (keyword == "HIDE_TEXTBOX") {
            textBoxVisible = false;
        } else if (keyword == "ABORT_IF_GLOBAL_NOT_ONE") {
            const int flag = ofToInt(argument);
            if (holdsNumber(argument) && flag >= 0 && flag < globalCount && globals[flag] != 1) {
                resumeLine = 0;
                waitingForButton = false;
                scriptEmitter = -1;
                currentScript.clear();
                break;
            }
        } else if (keyword == "DO_NOT_MOVE" || keyword == "MOVE_AGAIN") {
            const bool frozen = keyword == "DO_NOT_MOVE";
            hero.frozen = frozen;
            for (vQKNPC& npc : npcs) npc.frozen = frozen;
            for (vQKEnemy& enemy : enemies) enemy.frozen = frozen;
        } else if (keyword == "TURN_EMITTING_SPRITE_TO_HERO") {
            if (hasEmitter) {
                vQKNPC& speaker = npcs[emitter];
                savedEmitterRow = speaker.animation;
                speaker.setAnimation(rowFacing(hero.animation, speaker.animation), false, 0);
                speaker.alpha = 1.0f;
                speaker.updateMesh();
            }
        } else if (keyword == "TURN_EMITTING_SPRITE_BACK") {
            if (hasEmitter) {
                vQKNPC& speaker = npcs[emitter];
                speaker.setAnimation(savedEmitterRow, false, 0);
                speaker.alpha = 1.0f;
                speaker.updateMesh();
            }
        } else if (keyword == "TEXTBOX_TEXT") {
            if (hasArgument) {
                const std::vector<std::string> pieces = ofSplitString(argument, poundSign, false, false);
                for (int k = 0; k < textLineCount; ++k)
                    textLines[k] = k < static_cast<int>(pieces.size()) ? pieces[k] : std::string();
                ofSleepMillis(10);
            }
        } else if (keyword == "WAIT_FOR_BUTTON") {
            ofSleepMillis(10);
            waitingForButton = true;
            resumeLine = index + 1;
            break;
        } else if (keyword == "SAVE") {
            const std::vector<std::string> target = ofSplitString(argument, ",", false, false);
            if (target.size() > 1 && !target[0].empty()) save(target[0], ofToInt(target[1]));
        } else if (keyword == "TELEPORT") {
            pendingAction = PendingAction::ReloadSlot;
            actionArgument = ofToString(saveSlot);
        } else if (keyword == "PLAY_SOUND") {
            if (!argument.empty()) playSound(argument);
        } else if (keyword == "CLEAR") {
            resumeLine = 0;
            waitingForButton = false;
            scriptEmitter = -1;
            currentScript.clear();
        }
        ++index;
    }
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
