#include "vQKMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

// ---------------------------------------------------------------------------
// Construction and level setup
// ---------------------------------------------------------------------------

namespace {

// Milliseconds per frame of the hero's eight sheets, in HeroState order.
const int kHeroFrameDurations[8] = {220, 220, 200, 220, 220, 230, 260, 400};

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

    subBarImage.loadImage("Sprites/Util/subbar.png");
    staminaOverlay.loadImage("Sprites/Util/Icons/staminabar_overlay.png");
    healthOverlay.loadImage("Sprites/Util/Icons/healthbar_overlay.png");
    itemIcons[5].loadImage("Sprites/Util/Icons/sword.png");

    vQKEnvironment::setUpEnemies();
}

void vQKMap::clear() {
    hero.clear();
    for (int i = 0; i < npcCount; ++i) {
        npcs[i].clear();
        enemies[i].clear();
        events[i].clear();
    }
    for (int i = npcCount; i < enemyCount; ++i) enemies[i].clear();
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
    hero.setup(static_cast<float>(x), static_cast<float>(y), "Sprites/Yelbor/yelbor", kHeroFrameDurations);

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
    panel.loadImage("Sprites/Util/textbox.png");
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

void vQKMap::update() {}

// ---------------------------------------------------------------------------
// Keys and interactions
// ---------------------------------------------------------------------------

void vQKMap::keyPressed(int key) { (void)key; }

void vQKMap::keyReleased(int key) { (void)key; }
