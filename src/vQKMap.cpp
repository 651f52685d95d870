#include "vQKMap.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "ofReadAhead.h"
#include "vQKConstants.h"

// The level's construction and setup steps; the other rooms of the class are
// vQKMapCollision, vQKMapDraw, vQKMapSave, vQKMapScript, vQKMapUpdate and
// vQKMapInput.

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

// A whole number of a character line, brought to the nearest end of lo..hi
// when it lies outside, which whoever wrote the level is told.
int numberIn(const std::string& text, int lo, int hi, const char* what, const std::string& description,
             const std::string& key) {
    const int value = ofToInt(text);
    const int kept = std::clamp(value, lo, hi);
    if (kept != value) {
        std::fprintf(stderr, "level \"%s\": %s %s \"%s\" is outside %d..%d; %d used\n", description.c_str(),
                     key.c_str(), what, text.c_str(), lo, hi, kept);
    }
    return kept;
}

template <typename Character>
void setUpFromLine(Character& character, const std::vector<std::string>& f, const std::string& description,
                   const std::string& key) {
    auto number = [&](size_t i, int lo, int hi, const char* what) {
        return numberIn(f[i], lo, hi, what, description, key);
    };
    const int width = number(3, 0, vQK::kLargestSheetSide, "width");
    const int height = number(4, 0, vQK::kLargestSheetSide, "height");
    const int row = number(6, 0, vQK::kLastSheetIndex, "row");
    const int loopStart = number(8, 0, vQK::kLastSheetIndex, "loop start frame");
    const int duration = number(9, 0, vQK::kLongestFrameMillis, "frame duration");
    character.setup(f[0], ofToFloat(f[1]), ofToFloat(f[2]), width, height, f[5], row, ofToBool(f[7]), loopStart,
                    duration);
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
      saveSlot(0) {
    // The HUD draws these; the item icons' pixels are asked for every frame,
    // so they keep their bytes anyway.
    subBarImage.setDrawnOnly();
    healthOverlay.setDrawnOnly();
    staminaOverlay.setDrawnOnly();
}

vQKMap::~vQKMap() = default;

void vQKMap::setUpEnemies() {
    readAheadLevel(*this);
    clear();
    for (int i = 0; i < enemyCount; ++i) {
        vQKEnemy& enemy = enemies[i];
        const std::string key = "enemy" + ofToString(i);
        std::vector<std::string> fields = slotFields(enemyLines[i], kCharacterFields, descriptionName, key);
        if (fields.empty()) {
            enemy.clear();
            continue;
        }
        setUpFromLine(enemy, fields, descriptionName, key);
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
        const std::string key = "npc" + ofToString(i);
        std::vector<std::string> fields = slotFields(npcLines[i], kCharacterFields, descriptionName, key);
        if (fields.empty()) {
            npc.clear();
            continue;
        }
        setUpFromLine(npc, fields, descriptionName, key);
        npc.alpha = 1.0f;
        npc.updateMesh();
    }

    vQKEnvironment::setUpNPCs();
}

void vQKMap::addSceneTextures(ofTextureUploads& uploads) {
    vQKEnvironment::addTextures(uploads);
    uploads.add(upperLayer.image);
}

void vQKMap::addTextures(ofTextureUploads& uploads) {
    addSceneTextures(uploads);
    uploads.add(hero.image);
    for (vQKNPC& npc : npcs) uploads.add(npc.image);
    for (vQKEnemy& enemy : enemies) uploads.add(enemy.image);
    for (ofImage_<unsigned char>* picture : {&subBarImage, &healthOverlay, &staminaOverlay}) uploads.add(*picture);
    for (ofImage_<unsigned char>& icon : itemIcons) uploads.add(icon);
    uploads.add(textBox.image);
    // The sheets of the hero's other states, for the first change of state.
    for (ofImage_<unsigned char>& sheet : hero.sheets) uploads.add(sheet);
}

void vQKMap::setAlpha(float alpha) {
    vQKEnvironment::setAlpha(alpha);
    upperLayer.alpha = alpha;
    upperLayer.updateMesh();
    hero.alpha = alpha;
    hero.updateMesh();
}
