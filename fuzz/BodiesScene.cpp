// The scene base's readers: the scene description and the caption script.
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzCheck.h"
#include "FuzzSupport.h"
#include "FuzzTargets.h"
#include "TinyPng.h"
#include "ofHeadless.h"
#include "vQKConstants.h"
#include "vQKEnvironment.h"

namespace {

const unsigned char kCollisionColours[] = {0, 0, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 0, 255, 0, 9, 9, 9};

// Pictures and a sound that fuzzed descriptions can name (the dictionary
// holds these paths), so the later setup steps load real files too.
void writeSceneAssets() {
    static const bool done = [] {
        const unsigned char grey[] = {90, 90, 90};
        fuzzWriteFile("Sprites/bg.png", tinyPng(40, 30, grey, 1));
        fuzzWriteFile("Maps/col.png", tinyPng(8, 6, kCollisionColours, 6));
        fuzzWriteFile("Maps/empty.vqk", "");
        std::ifstream mp3(std::string(QM_FUZZ_DIR) + "/corpus/mp3/mono.mp3", std::ios::binary);
        fuzzWriteFile("Sound/m.mp3", std::string(std::istreambuf_iterator<char>(mp3), {}));
        return true;
    }();
    (void)done;
}

// One context for the whole run, when the machine can make one, so captions
// really draw.
bool headlessContext() {
    static const bool ok = ofHeadlessBegin(64, 64);
    return ok;
}

}  // namespace

int fuzzSceneDescription(const uint8_t* data, size_t size) {
    fuzzDataFolder();
    writeSceneAssets();
    fuzzWriteFile("Maps/fuzz.vqk", data, size);
    vQKEnvironment scene;
    scene.loadEnvironment("fuzz.vqk");
    FUZZ_CHECK(scene.setupStep == 1);
    FUZZ_CHECK(scene.descriptionName == "fuzz.vqk");
    scene.setUpEnemies();
    scene.setUpTeleports();
    scene.setUpEvents();
    FUZZ_CHECK(scene.sceneWidth == static_cast<int32_t>(scene.background.getWidth()));
    FUZZ_CHECK(scene.sceneHeight == static_cast<int32_t>(scene.background.getHeight()));
    scene.setUpNPCs();
    scene.finishSetUp();
    FUZZ_CHECK(scene.setupStep == 4);
    if (scene.collisionImage.isAllocated())
        FUZZ_CHECK(scene.collisionPixels == scene.collisionImage.getPixels());
    scene.setup(true, true);
    for (int frame = 0; frame < 3; ++frame) scene.update();
    // A second read of the same scene starts from the cleared values.
    scene.loadEnvironment("empty.vqk");
    FUZZ_CHECK(scene.environmentPath.empty() && scene.npcLines[0].empty() && scene.playerStartingPoint.empty());
    return 0;
}

int fuzzCaptionScript(const uint8_t* data, size_t size) {
    fuzzDataFolder();
    static vQKEnvironment* scene = [] {
        headlessContext();
        vQKEnvironment* s = new vQKEnvironment();
        s->finishSetUp();  // the fonts
        return s;
    }();
    // The first byte says which save slots exist, the rest is the script.
    FuzzInput in(data, size);
    const uint8_t slots = in.byte();
    for (int n = 1; n <= 3; ++n) {
        const std::string name = vQK::slotFileName(n);
        if (slots & (1 << (n - 1)))
            fuzzWriteFile(name, "LEVELNAME:tech01.vqk\n");
        else
            fuzzRemoveFile(name);
    }
    fuzzWriteFile("Scripts/fuzz.txt", in.rest());
    scene->executeScript("fuzz.txt");
    scene->executeScript("missing.txt");
    // Let the GL finish the frame, so what it allocates for the drawing is
    // freed within the same input and the leak check stays quiet.
    if (headlessContext()) glFinish();
    return 0;
}
