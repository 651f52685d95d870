#include "vQKMap.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <vector>

#include "ofReadAhead.h"
#include "vQKConstants.h"

// ---------------------------------------------------------------------------
// Construction and level setup
// ---------------------------------------------------------------------------

namespace {

// NPC and enemy lines, event lines and the starting point: how many fields
// each has to have before it is read.
const size_t kCharacterFields = 10;
const size_t kEventFields = 4;
const size_t kStartingPointFields = 2;

// The fields of an NPC line or event line, or none when the slot stays
// empty: an empty value, "NONE", or a value too short to read, of which whoever
// wrote the level is told the description, the key and the value.
std::vector<std::string> slotFields(const std::string& value, size_t needed, const std::string& description,
                                    const std::string& key) {
    if (value.empty() || value == "NONE") return {};
    std::vector<std::string> fields = ofSplitString(value, ",", false, false);
    if (fields.size() >= needed) return fields;
    std::fprintf(stderr, "level \"%s\": %s \"%s\" has %zu of its %zu fields; left empty\n", description.c_str(),
                 key.c_str(), value.c_str(), fields.size(), needed);
    return {};
}

const char* const kSubBarPath = "Sprites/Util/subbar.png";
const char* const kStaminaBarPath = "Sprites/Util/Icons/staminabar_overlay.png";
const char* const kHealthBarPath = "Sprites/Util/Icons/healthbar_overlay.png";
const char* const kSwordIconPath = "Sprites/Util/Icons/sword.png";
const char* const kTextBoxPath = "Sprites/Util/textbox.png";

// Reading ahead. The setup steps of a level run in one update and read some
// twenty pictures and the music one after another; handed to the kit first,
// they are decoded side by side on the other processors while the steps run.
// Each step still loads what it loads, in its order, and takes its picture
// from there (or decodes it itself if it comes first): nothing else changes.
void readAheadLevel(const vQKMap& map) {
    std::vector<std::string> pictures;
    auto sheetOf = [&](const std::string& line) {
        if (line.empty() || line == "NONE") return;
        const std::vector<std::string> f = ofSplitString(line, ",", false, false);
        if (f.size() >= kCharacterFields) pictures.push_back(f[5]);
    };
    for (const std::string& line : map.enemyLines) sheetOf(line);
    pictures.insert(pictures.end(), {kSubBarPath, kStaminaBarPath, kHealthBarPath, kSwordIconPath});
    for (const std::string& suffix : map.hero.sheetSuffixes) pictures.push_back(vQK::kHeroSheetPrefix + suffix + ".png");
    pictures.push_back(map.upperLayerPath);
    pictures.push_back(map.environmentPath);
    pictures.push_back(kTextBoxPath);
    for (const std::string& line : map.npcLines) sheetOf(line);
    pictures.push_back(map.collisionMapPath);
    ofReadAhead(pictures, {map.backgroundMusicPath});
}

template <typename Character>
void setUpFromLine(Character& character, const std::vector<std::string>& f) {
    character.setup(f[0], ofToFloat(f[1]), ofToFloat(f[2]), ofToInt(f[3]), ofToInt(f[4]), f[5], ofToInt(f[6]),
                    ofToBool(f[7]), ofToInt(f[8]), ofToInt(f[9]));
}

}  // namespace

vQKMap::vQKMap()
    : camX(0.0f),
      camY(0.0f),
      camZ(0.0f),
      scriptEmitter(0),
      resumeLine(0),
      savedEmitterRow(0),
      waitingForButton(false),
      textBoxVisible(false),
      events{},
      counters{},
      itemStates{},
      globals{},
      saveSlot(0) {}

vQKMap::~vQKMap() = default;

void vQKMap::setUpEnemies() {
    readAheadLevel(*this);
    clear();
    for (int i = 0; i < enemyCount; ++i) {
        vQKEnemy& enemy = enemies[i];
        std::vector<std::string> fields =
            slotFields(enemyLines[i], kCharacterFields, descriptionName, "enemy" + ofToString(i));
        if (fields.empty()) {
            enemy.clear();
            continue;
        }
        setUpFromLine(enemy, fields);
        enemy.alpha = 1.0f;
        enemy.updateMesh();
        enemy.active = true;
    }

    subBarImage.loadImage(kSubBarPath);
    staminaOverlay.loadImage(kStaminaBarPath);
    healthOverlay.loadImage(kHealthBarPath);
    itemIcons[5].loadImage(kSwordIconPath);

    vQKEnvironment::setUpEnemies();
}

void vQKMap::clear() {
    hero.clear();
    // A slot the next level leaves empty would otherwise hold the last
    // level's picture for the rest of the game.
    for (int i = 0; i < npcCount; ++i) {
        npcs[i].clear();
        npcs[i].image.clear();
        enemies[i].clear();
        enemies[i].image.clear();
        events[i].clear();
    }
    for (int i = npcCount; i < enemyCount; ++i) {
        enemies[i].clear();
        enemies[i].image.clear();
    }
}

void vQKMap::setUpTeleports() {
    // A level without a readable starting point starts the hero at the origin.
    int x = 0;
    int y = 0;
    std::vector<std::string> start = ofSplitString(playerStartingPoint, ",", false, false);
    if (start.size() >= kStartingPointFields) {
        x = ofToInt(start[0]);
        y = ofToInt(start[1]);
    } else {
        std::fprintf(stderr, "level \"%s\": playerstartingpoint \"%s\" has %zu of its %zu fields; hero at 0, 0\n",
                     descriptionName.c_str(), playerStartingPoint.c_str(), start.size(), kStartingPointFields);
    }
    hero.setup(static_cast<float>(x), static_cast<float>(y), vQK::kHeroSheetPrefix, vQK::kHeroFrameDurations);

    if (!upperLayerPath.empty()) {
        ofImage_<unsigned char> picture;
        picture.loadImage(upperLayerPath);
        upperLayer.staticMesh = true;
        upperLayer.switchSprites(picture);
        upperLayer.width = static_cast<int>(picture.getWidth());
        upperLayer.height = static_cast<int>(picture.getHeight());
        upperLayer.alpha = 1.0f;
        upperLayer.updateMesh();
    }

    counters.fill(0);
    itemStates.fill(0);
    globals.fill(-1);

    vQKEnvironment::setUpTeleports();
}

void vQKMap::setUpEvents() {
    camera.setupPerspective(true, 60, 0, 0);

    ofImage_<unsigned char> panel;
    panel.loadImage(kTextBoxPath);
    textBox.width = 1024;
    textBox.height = 140;
    textBox.alpha = 0.0f;
    textBox.updateMesh();
    textBox.switchSprites(panel);

    for (int i = 0; i < eventPointCount; ++i) {
        vQKEvent& event = events[i];
        std::vector<std::string> f =
            slotFields(eventPoints[i], kEventFields, descriptionName, "eventpoint" + ofToString(i));
        if (f.empty()) {
            event.clear();
            continue;
        }
        event.setup(ofToFloat(f[0]), ofToFloat(f[1]), ofToInt(f[2]), ofToInt(f[3]));
    }

    vQKEnvironment::setUpEvents();
}

void vQKMap::setUpNPCs() {
    for (int i = 0; i < npcCount; ++i) {
        vQKNPC& npc = npcs[i];
        std::vector<std::string> fields =
            slotFields(npcLines[i], kCharacterFields, descriptionName, "npc" + ofToString(i));
        if (fields.empty()) {
            npc.clear();
            continue;
        }
        setUpFromLine(npc, fields);
        npc.alpha = 1.0f;
        npc.updateMesh();
    }

    vQKEnvironment::setUpNPCs();
}

void vQKMap::setAlpha(float alpha) {
    vQKEnvironment::setAlpha(alpha);
    upperLayer.alpha = alpha;
    upperLayer.updateMesh();
    hero.alpha = alpha;
    hero.updateMesh();
}

// ---------------------------------------------------------------------------
// Collision image
// ---------------------------------------------------------------------------

namespace {

// Cuts toward zero; a position too far out to be an int (or not a number at
// all) is kept far outside every collision image instead of overflowing.
long long cutTowardZero(float v) {
    const float far = 1.0e9f;
    if (!(v > -far && v < far)) return v > 0 ? 1000000000LL : -1000000000LL;
    return static_cast<long long>(v);
}

}  // namespace

std::string vQKMap::positionCheck(float x, float y, int width, int height) {
    const float w = static_cast<float>(width);
    const long long side = cutTowardZero(0.2f * w);
    const long long left = cutTowardZero(x + static_cast<float>(cutTowardZero(0.415f * w)));
    const long long top = cutTowardZero(y + static_cast<float>(cutTowardZero(0.69f * static_cast<float>(height))));
    if (side < 5) return std::string();
    // A level that names no collision image, or whose image could not be read,
    // has nothing to sample: every position is open ground.
    if (collisionMapPath.empty() || collisionPixels == nullptr || !collisionImage.isAllocated()) {
        return std::string();
    }

    const long long n = side / 5;
    const long long c0 = left / 5;
    const long long r0 = top / 5;
    const long long imageWidth = static_cast<long long>(collisionImage.getWidth());
    const long long imageHeight = static_cast<long long>(collisionImage.getHeight());

    bool black = false, cyan = false, blue = false, red = false, green = false;
    // Cells past the image's edge count as wall, so nothing walks or jumps out
    // of the scene.
    if (c0 < 0 || r0 < 0 || c0 + n > imageWidth || r0 + n > imageHeight) blue = true;

    const long long cBegin = std::max(c0, 0LL), cEnd = std::min(c0 + n, imageWidth);
    const long long rBegin = std::max(r0, 0LL), rEnd = std::min(r0 + n, imageHeight);
    for (long long r = rBegin; r < rEnd; ++r) {
        const unsigned char* cell = collisionPixels + (r * imageWidth + cBegin) * 4;
        for (long long c = cBegin; c < cEnd; ++c, cell += 4) {
            const unsigned char R = cell[0], G = cell[1], B = cell[2];
            if (R == 0 && G == 0 && B == 0) {
                black = true;
            } else if (R == 0 && G == 255 && B == 255) {
                cyan = true;
            } else if (R == 0 && G == 0 && B == 255) {
                blue = true;
            } else if (R == 255 && G == 0 && B == 0) {
                red = true;
            } else if (R == 0 && G == 255 && B == 0) {
                green = true;
            }
        }
    }

    std::string tokens;
    if (black) tokens += "black,";
    if (cyan) tokens += "cyan,";
    if (blue) tokens += "blue,";
    if (red) tokens += "red,";
    if (green) tokens += "green,";
    return tokens;
}

bool vQKMap::positionAllowed(float x, float y, int state, int width, int height) {
    const std::string tokens = positionCheck(x, y, width, height);
    const bool wall = ofIsStringInString(tokens, "red,") || ofIsStringInString(tokens, "blue,");
    switch (state) {
        case HeroState::Walk:
        case HeroState::Run:
            return !wall && !ofIsStringInString(tokens, "cyan,");
        case HeroState::Jump:
            return !wall;
        default:
            return true;
    }
}

// ---------------------------------------------------------------------------
// Drawing and HUD
// ---------------------------------------------------------------------------

namespace {

// The HUD and the text box, in pixels from the view's top-left corner.
const float kViewHalfWidth = 512.0f;
const float kViewHalfHeight = 384.0f;
const float kItemSpacing = 46.0f;
const float kTextBoxTop = 570.0f;
const float kTextLineTop = 589.0f;
const float kTextLineSpacing = 25.0f;

// Health or stamina 0 shows the bar's 33-pixel cap, 40 the whole 230 pixels.
float barWidth(int value) { return static_cast<float>(value * 4.925 + 33); }

}  // namespace

void vQKMap::draw() {
    camera.begin(ofGetCurrentViewport());
    // Takes effect at the next begin: this frame is seen from where the camera
    // stood, while the HUD below follows camX and camY already.
    camera.setPosition(camX, camY, camZ);

    vQKEnvironment::draw();

    // Characters whose top edge is level with or above the hero's stand
    // behind it, the others in front.
    const float heroY = hero.getYPos();
    for (vQKNPC& npc : npcs) {
        if (npc.active && npc.getYPos() <= heroY) npc.draw();
    }
    for (vQKEnemy& enemy : enemies) {
        if (enemy.active && enemy.getYPos() <= heroY) enemy.draw();
    }
    hero.draw();
    for (vQKNPC& npc : npcs) {
        if (npc.active && npc.getYPos() > heroY) npc.draw();
    }
    for (vQKEnemy& enemy : enemies) {
        if (enemy.active && enemy.getYPos() > heroY) enemy.draw();
    }

    if (!upperLayerPath.empty()) {
        glPushMatrix();
        glTranslatef(0.0f, 0.0f, 0.0f);
        upperLayer.draw();
        glPopMatrix();
    }

    const float viewLeft = camX - kViewHalfWidth;
    const float viewTop = camY - kViewHalfHeight;
    ofPushMatrix();
    ofTranslate(viewLeft, viewTop, 0.0f);
    subBarImage.draw(112, 720);
    ofSetColor(255, 255, 0);
    largeFont.drawString("0", 360, 755);
    ofSetColor(255, 255, 255);
    for (int k = 0; k < itemIconCount; ++k) {
        if (itemIcons[k].getPixelsRef().isAllocated()) itemIcons[k].draw(395 + kItemSpacing * k, 737);
    }
    ofSetColor(0, 125, 255);
    for (int i = 0; i < itemStateCount; ++i) {
        if (itemStates[i] == 2) largeFont.drawString(">", 622 + kItemSpacing * i, 757);  // beside icon 5 + i
    }
    ofSetColor(255, 255, 255);
    healthOverlay.drawSubsection(112, 721, barWidth(hero.health), 23, 0, 0);
    staminaOverlay.drawSubsection(112, 743, barWidth(hero.stamina), 24, 0, 0);
    ofPopMatrix();
    ofSetColor(255, 255, 255);

    textBox.setPosition(viewLeft, viewTop + kTextBoxTop);
    textBox.draw();
    if (textBoxVisible) {
        for (int k = 0; k < textLineCount; ++k) {
            smallFont.drawString(textLines[k], viewLeft + 20, viewTop + kTextLineTop + kTextLineSpacing * k);
        }
    }

    camera.end();
}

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
    map.playSound(vQK::effectFile(vQK::kSoundDoorOpen));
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
    map.playSound(vQK::effectFile(vQK::kSoundPotionTake));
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
    if (key == kKeySword && hero.state != HeroState::Attack) playSound(vQK::effectFile(vQK::kSoundSword));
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
