/*
 * Runs a level's map scripts. Each call, unless a reload is pending, reads the named file from the
 * Scripts folder, rejects it if it holds control bytes, and walks its lines as KEYWORD:argument
 * commands that show the text box, freeze characters, turn the emitter, abort on a story flag,
 * save or queue a reload. WAIT_FOR_BUTTON stores the line after it in resumeLine, so a later call
 * with the same name skips up to there, while a call with another name starts over. dropScript
 * forgets the running script, and clearScriptState also empties and hides the text box.
 */
#include "vQKMap.h"

#include <iostream>
#include <vector>

#include "vQKMapText.h"

// ---------------------------------------------------------------------------
// Map scripts
// ---------------------------------------------------------------------------

namespace {

using vQKMapText::holdsNumber;

const char* const poundSign = "\xC2\xA3";

// Bytes no text file holds: a script with them is not a script.
bool looksBinary(const std::string& bytes) {
    // Tab, newline, carriage return and form feed pass, as do bytes from 0x80 up; an empty buffer
    // counts as text.
    for (unsigned char c : bytes) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return true;
        if (c == 0x7F) return true;
    }
    return false;
}

// The row facing a hero who faces `heroRow`: the opposite diagonal.
int rowFacing(int heroRow, int currentRow) {
    // Rows 0 and 2 swap, as do 1 and 3. For example, a hero facing row 1 (down-right) gets a
    // speaker on row 3 (up-left). Any other hero row keeps the speaker as it is.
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
    // The level has asked for its reload: a door still touched while it fades
    // would save again, and a hint would show its box over the next level.
    if (pendingAction == PendingAction::ReloadSlot) return;

    // The same name keeps resumeLine, so a script paused at a button continues when called again.
    if (scriptName != currentScript) {
        resumeLine = 0;
        scriptEmitter = emitter;
        waitingForButton = false;
        currentScript = scriptName;
    }

    ofFile file;
    // The whole file is read again on every call, including the per-frame calls from event areas.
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
    // A text script clears the memory, so a binary one called later reports again.
    unreadableScript.clear();

    // Event areas pass -1, which turns both emitter commands into no-ops.
    const bool hasEmitter = emitter >= 0 && emitter < npcCount;
    int index = 0;
    while (!buffer.isLastLine()) {
        const std::vector<std::string> fields = ofSplitString(buffer.getNextLine(), ":", false, false);
        // Skipped lines still count, so index keeps matching the resumeLine stored at a wait.
        if (index < resumeLine || fields[0].empty()) {
            ++index;
            continue;
        }
        const std::string& keyword = fields[0];
        const bool hasArgument = fields.size() > 1;
        // Only the text between the first and second colons is used; anything after a second colon
        // is dropped.
        const std::string argument = hasArgument ? fields[1] : std::string();

        if (keyword == "SHOW_TEXTBOX") {
            textBoxVisible = true;
        } else if (keyword == "HIDE_TEXTBOX") {
            textBoxVisible = false;
        } else if (keyword == "ABORT_IF_GLOBAL_NOT_ONE") {
            const int flag = ofToInt(argument);
            if (holdsNumber(argument) && flag >= 0 && flag < globalCount && globals[flag] != 1) {
                dropScript();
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
                // Only one row is kept, so a second turn before the turn back overwrites it.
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
                // Pieces beyond textLineCount are dropped, and lines without a piece become empty.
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
            // For example, SAVE:Cave,2 calls save("Cave", 2). A missing name or a point that is
            // not a number saves nothing.
            if (target.size() > 1 && !target[0].empty() && holdsNumber(target[1]))
                save(target[0], ofToInt(target[1]));
        } else if (keyword == "TELEPORT") {
            // This only queues the reload of the current slot: the rest of the script still runs
            // in this call, and later calls return at once.
            pendingAction = PendingAction::ReloadSlot;
            actionArgument = ofToString(saveSlot);
        } else if (keyword == "PLAY_SOUND") {
            if (!argument.empty()) playSound(argument);
        } else if (keyword == "CLEAR") {
            // Unlike the abort, reading goes on after this, now with no remembered script.
            dropScript();
        }
        ++index;
    }
}

// The text box and the saved emitter row stay as they are.
void vQKMap::dropScript() {
    resumeLine = 0;
    waitingForButton = false;
    scriptEmitter = -1;
    currentScript.clear();
}

void vQKMap::clearScriptState() {
    dropScript();
    savedEmitterRow = 0;
    textBoxVisible = false;
    textLines.fill(std::string());
    // Hidden at once, where update would fade it out step by step.
    textBox.alpha = 0.0f;
    textBox.updateMesh();
}
