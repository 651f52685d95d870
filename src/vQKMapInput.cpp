/*
 * Turns key events on a level into the hero's actions and NPC interactions. Presses go to the
 * hero, with the sword sound. A release of Return or Space either resumes a map script waiting for
 * a button or, while the hero walks or runs, acts on each active NPC near the hero according to
 * its kind. For switches and potions, the NPC's npcScripts entry holds numbers rather than a
 * script, and each number is checked against its array's bounds before use.
 */
#include "vQKMap.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "vQKConstants.h"
#include "vQKMapText.h"

// ---------------------------------------------------------------------------
// Keys and interactions
// ---------------------------------------------------------------------------

namespace {

using vQKMapText::readNumber;

const float kPushProbe = 25.0f;
const int kPushProbeSize = 256;
// A potion refills health to the hero's maximum but never past 10000: a maximum of 120 gives 120,
// and 25000 gives 10000.
const int kHealthCap = 10000;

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
    // Each probe checks the foot box of a 256-pixel sprite at (x-25, y+25), (x+25, y+25), (x+25,
    // y-25) and (x-25, y-25). In the Walk and Run states red, blue and cyan block it, in Jump only
    // red and blue do, and in other states nothing does.
    const bool row0 = map.positionAllowed(x - kPushProbe, y + kPushProbe, state, kPushProbeSize, kPushProbeSize);
    const bool row1 = map.positionAllowed(x + kPushProbe, y + kPushProbe, state, kPushProbeSize, kPushProbeSize);
    const bool row2 = map.positionAllowed(x + kPushProbe, y - kPushProbe, state, kPushProbeSize, kPushProbeSize);
    const bool row3 = map.positionAllowed(x - kPushProbe, y - kPushProbe, state, kPushProbeSize, kPushProbeSize);
    map.hero.startPush(row0, row1, row2, row3, object);
}

// Worked again on every release, sound included; a value that names no flag
// or no door slot leaves only the sound.
void workSwitch(vQKMap& map, int slot) {
    map.playSound(vQK::effectFile(vQK::kSoundDoorOpen));
    // The value reads as "flag,door": "3,7" sets story flag 3 and leaves slot 7 all but unseen,
    // while the switch itself takes animation 1.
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
    map.npcs[d].alpha = vQKMap::openedDoorAlpha;
    map.npcs[d].updateMesh();
}

void takePotion(vQKMap& map, int slot) {
    map.playSound(vQK::effectFile(vQK::kSoundPotionTake));
    int g = 0;
    if (!readNumber(map.npcScripts[slot], g) || !isFlagIndex(g)) {
        reportBadValue(map, slot, "POTION", "a story flag 0-19");
        return;
    }
    map.globals[g] = 1;
    // An inactive potion is neither drawn nor found again by keyReleased.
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
    if (key == vQK::kKeySword && hero.state != HeroState::Attack) playSound(vQK::effectFile(vQK::kSoundSword));
    hero.keyPressed(key);
}

void vQKMap::keyReleased(int key) {
    // The hero sees every release first, even one the text box then swallows.
    hero.keyReleased(key);
    if (key != OF_KEY_RETURN && key != vQK::kKeySpace) return;

    // While the text box is shown, the key only advances a script that is waiting for a button; no
    // NPC is acted on.
    if (textBoxVisible) {
        if (waitingForButton) {
            waitingForButton = false;
            executeScript(currentScript, scriptEmitter);
        }
        return;
    }

    if (hero.state != HeroState::Walk && hero.state != HeroState::Run) return;

    // Every active NPC near the hero is handled, in slot order, not only the first one.
    for (int i = 0; i < npcCount; ++i) {
        vQKNPC& npc = npcs[i];
        if (!npc.active || !hero.isNear(npc)) continue;
        switch (characterKind(npc.kind)) {
            case CharacterKind::Pushable: push(*this, npc); break;
            case CharacterKind::DoorSwitch: workSwitch(*this, i); break;
            case CharacterKind::Potion: takePotion(*this, i); break;
            default: talkTo(*this, i, key); break;
        }
    }
}
