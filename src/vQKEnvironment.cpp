/*
 * Loads a scene in numbered steps. loadEnvironment reads the description file's key:value lines
 * into paths and numbered arrays (step 1), setUpTeleports loads the background and takes its size
 * (2), setUpNPCs marks 3, and finishSetUp loads the fonts, the collision image and the music (4).
 * setup then starts the music silent and builds the quad. update raises the volume and fades the
 * scene in unless a reload or a return to the menu is pending. sceneAlpha lives in the quad's
 * mesh, so each change to it goes through rebuildQuad.
 */
#include "vQKEnvironment.h"

#include <vector>

#include "vQKConstants.h"
#include "vQKSprite.h"

namespace {

const char* const kFontPath = "Scripts/PalatinoLinotype.ttf";

// The whole file as lines; a missing or unreadable file has none.
ofBuffer readTextFile(const std::string& path) {
    // Reference mode: the file is read whole by path, so no stream is opened.
    ofFile file;
    file.open(ofToDataPath(path, false), ofFile::Reference, false);
    return file.readToBuffer();
}

// Empty fields are kept and nothing is trimmed, so fields keep their positions. Only fields[0] and
// fields[1] are read as key and value, which cuts a value at its first colon.
std::vector<std::string> splitFields(const std::string& line) {
    return ofSplitString(line, ":", false, false);
}

// Stores value in the entry of `fields` whose numbered key (word + index in
// decimal, then suffix) is exactly `key`. The key is built from each index,
// so leading zeros and indexes out of range never match.
template <size_t N>
bool storeNumbered(const std::string& key, const std::string& word, const char* suffix,
                   std::array<std::string, N>& fields, const std::string& value) {
    if (key.compare(0, word.size(), word) != 0) return false;
    for (size_t i = 0; i < N; ++i) {
        // For "eventpoint3script", the plain "eventpoint" call finds no exact match, and the
        // "script" call stores it at index 3. "npc12" matches no index below npcCount (10) and is
        // dropped.
        if (key == word + ofToString(static_cast<int>(i)) + suffix) {
            fields[i] = value;
            return true;
        }
    }
    return false;
}

// "NONE" leaves these fields as they were.
void storeUnlessNone(std::string& field, const std::string& value) {
    if (value != "NONE") field = value;
}

}  // namespace

vQKEnvironment::vQKEnvironment()
    : scrolling(false),
      setupStep(0),
      sceneWidth(0),
      sceneHeight(0),
      sceneAlpha(0.0f),
      collisionPixels(nullptr),
      musicOn(false),
      soundOn(false),
      pendingAction(PendingAction::None) {
    // The background is only drawn; the collision image is read, and keeps
    // its bytes by being left as it is.
    background.setDrawnOnly();
}

vQKEnvironment::~vQKEnvironment() = default;

// Only the description values, the step and the request are reset. The images, fonts, players and
// collisionPixels keep what they held.
void vQKEnvironment::clear() {
    playerStartingPoint.clear();
    scrolling = false;
    setupStep = 0;
    sceneWidth = 0;
    sceneHeight = 0;
    sceneAlpha = 0.0f;
    descriptionName.clear();
    environmentPath.clear();
    collisionMapPath.clear();
    upperLayerPath.clear();
    backgroundMusicPath.clear();
    for (std::string& s : enemyLines) s.clear();
    for (std::string& s : playerPoints) s.clear();
    for (std::string& s : npcLines) s.clear();
    for (std::string& s : npcScripts) s.clear();
    for (std::string& s : eventPoints) s.clear();
    for (std::string& s : eventScripts) s.clear();
    humanReadableName.clear();
    pendingAction = PendingAction::None;
    actionArgument.clear();
}

void vQKEnvironment::loadEnvironment(std::string name) {
    clear();
    descriptionName = name;
    ofBuffer buffer = readTextFile("Maps/" + name);
    while (!buffer.isLastLine()) readDescriptionLine(buffer.getNextLine());
    setupStep = 1;
}

void vQKEnvironment::readDescriptionLine(const std::string& line) {
    std::vector<std::string> fields = splitFields(line);
    // A key with no value field is skipped like an unknown one.
    if (fields.size() < 2 || fields[0].empty()) return;
    const std::string& key = fields[0];
    const std::string& value = fields[1];

    if (key == "environment") {
        environmentPath = value;
    } else if (key == "mapupper") {
        storeUnlessNone(upperLayerPath, value);
    } else if (key == "collisionmap") {
        storeUnlessNone(collisionMapPath, value);
    } else if (key == "humanreadable") {
        storeUnlessNone(humanReadableName, value);
    } else if (key == "backgroundmusic") {
        storeUnlessNone(backgroundMusicPath, value);
    } else if (key == "scrolling") {
        // Only the exact word "TRUE" turns scrolling on; any other value, "true" included, turns
        // it off.
        scrolling = value == "TRUE";
    } else if (key == "playerstartingpoint") {
        playerStartingPoint = value;
    } else {
        // Each call stops at its first exact match, and || stops the chain at the first store. A
        // key that matches nothing is ignored.
        storeNumbered(key, "playerpoint", "", playerPoints, value) ||
            storeNumbered(key, "eventpoint", "", eventPoints, value) ||
            storeNumbered(key, "eventpoint", "script", eventScripts, value) ||
            storeNumbered(key, "npc", "", npcLines, value) ||
            storeNumbered(key, "npc", "script", npcScripts, value) ||
            storeNumbered(key, "enemy", "", enemyLines, value);
    }
}

void vQKEnvironment::setUpEnemies() {}

void vQKEnvironment::setUpTeleports() {
    background.loadImage(environmentPath);
    sceneWidth = static_cast<int32_t>(background.getWidth());
    sceneHeight = static_cast<int32_t>(background.getHeight());
    setupStep = 2;
}

void vQKEnvironment::setUpEvents() {}

void vQKEnvironment::setUpNPCs() { setupStep = 3; }

void vQKEnvironment::finishSetUp() {
    largeFont.loadFont(kFontPath, 18, true, false, false, 0.3f, 0);
    smallFont.loadFont(kFontPath, 13, true, false, false, 0.3f, 0);
    if (!collisionMapPath.empty()) {
        collisionImage.loadImage(collisionMapPath);
        // collisionPixels points into collisionImage's bytes, so it stays valid only while that
        // image is kept. A scene with no collision map leaves it as it was.
        collisionPixels = collisionImage.getPixels();
    }
    if (!backgroundMusicPath.empty()) musicPlayer.loadSound(backgroundMusicPath, false);
    setupStep = 4;
}

void vQKEnvironment::addTextures(ofTextureUploads& uploads) { uploads.add(background); }

void vQKEnvironment::setup(bool musicOn_, bool soundOn_) {
    if (!backgroundMusicPath.empty()) {
        // The volume starts at 0. update adds 0.05 a call, reaching full volume after twenty
        // updates.
        musicPlayer.setVolume(0.0f);
        musicPlayer.setLoop(true);
        musicPlayer.play();
    }
    musicOn = musicOn_;
    soundOn = soundOn_;
    rebuildQuad();
}

void vQKEnvironment::update() {
    float volume = musicPlayer.getVolume();
    if (volume < 0.99f) musicPlayer.setVolume(volume + 0.05f);

    // While a reload or a return to the menu is pending, sceneAlpha is left where setAlpha puts
    // it. Otherwise it rises 0.05 an update to 1.
    if (pendingAction != PendingAction::ReloadSlot && pendingAction != PendingAction::BackToMenu) {
        if (sceneAlpha < 1.0f) {
            sceneAlpha += 0.05f;
            rebuildQuad();
        } else {
            sceneAlpha = 1.0f;
        }
    }

    // This runs after the rise above, so with music off the volume is zeroed again on every
    // update.
    if (!musicOn) musicPlayer.setVolume(0.0f);
    // Effects follow the option both ways, so they come back once it is on.
    effectsPlayer.setVolume(soundOn ? 1.0f : 0.0f);
}

void vQKEnvironment::draw() {
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, 0.0f);
    ofTexture& texture = background.getTextureReference();
    texture.bind();
    quadVbo.draw(GL_TRIANGLE_STRIP, 0, 4);
    texture.unbind();
    glPopMatrix();
}

void vQKEnvironment::playSound(std::string effectName) {
    // The file is loaded again on each call, so a new effect cuts off the one before it. The name
    // must carry its extension, as effectFile adds.
    effectsPlayer.loadSound("Sound/" + effectName, false);
    effectsPlayer.setLoop(false);
    effectsPlayer.play();
}

void vQKEnvironment::fadeOutMusic() {
    float volume = musicPlayer.getVolume();
    // The volume drops 0.1 a call but stops at 0.1 or less, so this alone never silences the
    // music.
    if (volume > 0.1f) musicPlayer.setVolume(volume - 0.1f);
}

void vQKEnvironment::setAlpha(float alpha) {
    sceneAlpha = alpha;
    rebuildQuad();
}

// Any change to the alpha or the scene size needs this rebuild and a new upload to the VBO.
void vQKEnvironment::rebuildQuad() {
    quadMesh.clear();
    setUpVertices();
    setUpTextures();
    quadVbo.setMesh(quadMesh, GL_STATIC_DRAW);
}

void vQKEnvironment::setUpVertices() {
    vQKAddQuadVertices(quadMesh, static_cast<float>(sceneWidth), static_cast<float>(sceneHeight), sceneAlpha);
}

void vQKEnvironment::setUpTextures() {
    vQKAddQuadTexture(quadMesh, static_cast<float>(sceneWidth), static_cast<float>(sceneHeight), 0, 0);
}

void vQKEnvironment::executeScript(std::string scriptName) {
    ofBuffer buffer = readTextFile("Scripts/" + scriptName);
    while (!buffer.isLastLine()) {
        std::vector<std::string> fields = splitFields(buffer.getNextLine());
        // A caption line with fewer fields than its branch reads draws nothing.
        if (fields.size() < 2 || fields[0] != "SHOW_CAPTION") continue;
        std::string slotFile;
        if (fields[1] == "FILE1_EXISTS") {
            slotFile = vQK::slotFileName(1);
        } else if (fields[1] == "FILE2_EXISTS") {
            slotFile = vQK::slotFileName(2);
        } else if (fields[1] == "FILE3_EXISTS") {
            slotFile = vQK::slotFileName(3);
        } else {
            continue;
        }
        // Line form: SHOW_CAPTION:FILEn_EXISTS:x:y:text if the slot exists:text if not. With the
        // file for slot 2 present, "SHOW_CAPTION:FILE2_EXISTS:100:200:Continue:Empty" draws
        // "Continue" at 100,200. The size check below also ensures that fields 2 and 3 exist.
        const size_t textField = ofFile::doesFileExist(slotFile, true) ? 4 : 5;
        if (fields.size() <= textField) continue;
        largeFont.drawString(fields[textField], static_cast<float>(ofToInt(fields[2])),
                             static_cast<float>(ofToInt(fields[3])));
    }
}
