#include "vQKMap.h"

#include <algorithm>
#include <cctype>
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
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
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
    }
    saved = file.close() && saved;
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
        // Said once, not in every frame an event area calls it.
        if (scriptName != unreadableScript)
            std::cerr << "Quillmoor: script \"" << scriptName << "\" is not text; it does nothing\n";
        unreadableScript = scriptName;
        return;
    }
    unreadableScript.clear();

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
            if (target.size() > 1 && !target[0].empty() && holdsNumber(target[1]))
                save(target[0], ofToInt(target[1]));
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

void vQKMap::update() {}

// ---------------------------------------------------------------------------
// Keys and interactions
// ---------------------------------------------------------------------------

void vQKMap::keyPressed(int key) { (void)key; }

void vQKMap::keyReleased(int key) { (void)key; }
