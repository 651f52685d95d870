#include "vQKMap.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "vQKConstants.h"
#include "vQKMapText.h"

// ---------------------------------------------------------------------------
// Save slot and parameter line
// ---------------------------------------------------------------------------

namespace {

using vQKMapText::holdsNumber;

const int parameterCount = 34;
const int pointField = 2;
const int globalsField = 3;
const int countersField = 23;
const int itemStatesField = 28;
const int slotField = 33;
const int lastSlot = 3;  // the menu offers slots 1 to 3

// What a new game writes in each field, for a line that stops short. The
// slot of a new game is the application's, so it has no value here.
int newGameValue(int field) {
    static const std::vector<std::string> values = ofSplitString(vQK::kNewGameParameters, ",", false, false);
    return field < static_cast<int>(values.size()) ? ofToInt(values[field]) : 0;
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

// At or below 0, health means the hero falls at the next hit and stamina that
// it cannot run, however far below; past minus the maximum either is held
// there, so a hit cannot overflow health and stamina comes back in a minute.
int atLeast(int value, int floor, const char* what, int slot) {
    if (value >= floor) return value;
    reportSlot(slot, std::string(what) + " " + ofToString(value) + " is below " + ofToString(floor) + "; " +
                         ofToString(floor) + " used");
    return floor;
}

}  // namespace

void vQKMap::save(std::string levelName, int playerPoint) {
    const std::string fileName = vQK::slotFileName(saveSlot);
    std::string text = "LEVELNAME:" + levelName + "\n";
    text += "LEVELPARAMS:" + ofToString(hero.health) + "," + ofToString(hero.stamina) + "," +
            ofToString(playerPoint) + ",";
    for (int32_t flag : globals) text += ofToString(flag) + ",";
    for (int32_t counter : counters) text += ofToString(counter) + ",";
    for (int32_t state : itemStates) text += ofToString(state) + ",";
    text += ofToString(saveSlot) + ",";

    // The kit writes beside the slot and renames on close, so a save cut
    // short leaves the previous one whole.
    ofFile file;
    bool saved = file.open(fileName, ofFile::WriteOnly, true);
    if (saved) file << text;
    saved = file.close() && saved;
    if (saved) {
        unsavedSlotFile.clear();
        unsavedSlotText.clear();
        return;
    }
    // The level change that follows goes on with what the disk refused.
    unsavedSlotFile = fileName;
    unsavedSlotText = text;
    reportSlot(saveSlot, "the game could not be saved (" + fileName + ")");
}

void vQKMap::applyParameters(std::string parameters) {
    // An empty line (a slot with "NEW" and no "LEVELPARAMS") has no values at all.
    std::vector<std::string> fields;
    if (!parameters.empty()) fields = ofSplitString(parameters, ",", false, false);
    const int given = std::min(static_cast<int>(fields.size()), parameterCount);
    // A slot the menu does not offer counts as missing: the map keeps the one it holds.
    const int fileSlot = given > slotField ? ofToInt(fields[slotField]) : saveSlot;
    const bool slotGiven = given > slotField && fileSlot >= 1 && fileSlot <= lastSlot;
    const int slot = slotGiven ? fileSlot : saveSlot;
    if (given > slotField && !slotGiven)
        reportSlot(slot, "the parameter line names slot " + ofToString(fileSlot) +
                             ", which the menu does not offer; the game stays in this slot");
    if (given < parameterCount) {
        reportSlot(slot, "the parameter line has " + ofToString(given) + " of " +
                             ofToString(parameterCount) +
                             " values; the missing ones start as in a new game");
    }
    auto field = [&](int i) { return i < given ? ofToInt(fields[i]) : newGameValue(i); };

    hero.health = std::min(atLeast(field(0), -hero.maxHealth, "health", slot), hero.maxHealth);
    const int stamina = atLeast(field(1), -hero.maxStamina, "stamina", slot);
    if (stamina <= hero.maxStamina) hero.stamina = stamina;

    placeHeroAtPoint(field(pointField), slot);

    for (int i = 0; i < globalCount; ++i) globals[i] = field(globalsField + i);
    for (int i = 0; i < counterCount; ++i) counters[i] = field(countersField + i);
    for (int i = 0; i < itemStateCount; ++i) itemStates[i] = field(itemStatesField + i);

    restoreSwitchesAndPotions(slot);

    // Without the value the map keeps the slot it holds.
    if (slotGiven) saveSlot = fileSlot;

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
    // The hero's sheets have the four facing rows only.
    const int facing = std::clamp(row, 0, 3);
    if (facing != row) {
        reportSlot(slot, "a player point of level \"" + descriptionName + "\" faces row " + ofToString(row) +
                             "; row " + ofToString(facing) + " used");
        row = facing;
    }
    hero.setPosition(static_cast<float>(x), static_cast<float>(y));
    // A move refused before the first key press comes back here.
    hero.safeX = hero.xPos;
    hero.safeY = hero.yPos;
    hero.setAnimation(row, false, 0);
}

void vQKMap::restoreSwitchesAndPotions(int slot) {
    for (int i = 0; i < npcCount; ++i) {
        vQKNPC& npc = npcs[i];
        const CharacterKind kind = characterKind(npc.kind);
        if (kind != CharacterKind::DoorSwitch && kind != CharacterKind::Potion) continue;
        std::vector<std::string> values = ofSplitString(npcScripts[i], ",", false, false);
        const bool isSwitch = kind == CharacterKind::DoorSwitch;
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
            npcs[door].alpha = openedDoorAlpha;
            npcs[door].updateMesh();
        } else {
            npc.active = false;
        }
    }
}
