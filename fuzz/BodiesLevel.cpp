// The level's readers: its setup steps over a fuzzed description, the map
// script interpreter, the parameter line of a save slot, and the collision
// image tests.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzCheck.h"
#include "FuzzSupport.h"
#include "FuzzTargets.h"
#include "SetupSteps.h"
#include "TinyPng.h"
#include "ofReadAhead.h"
#include "vQKConstants.h"
#include "vQKMap.h"

namespace {

const char* const kHeroSheets[] = {"_walk", "_run", "_jump", "_push", "_dodge", "_lever", "_attack", "_die"};

// The pictures a level loads, small, and a level that uses them: a talking
// character, a door with its switch, a potion, a slime and an event area.
void writeLevelAssets() {
    static const bool done = [] {
        const unsigned char grey[] = {120, 120, 120}, blue[] = {20, 30, 110};
        for (const char* s : kHeroSheets)
            fuzzWriteFile(std::string("Sprites/Yelbor/yelbor") + s + ".png", tinyPng(20, 16, grey, 1));
        fuzzWriteFile("Sprites/Util/subbar.png", tinyPng(8, 4, grey, 1));
        fuzzWriteFile("Sprites/Util/Icons/staminabar_overlay.png", tinyPng(8, 4, grey, 1));
        fuzzWriteFile("Sprites/Util/Icons/healthbar_overlay.png", tinyPng(8, 4, grey, 1));
        fuzzWriteFile("Sprites/Util/Icons/sword.png", tinyPng(4, 4, grey, 1));
        fuzzWriteFile("Sprites/Util/textbox.png", tinyPng(16, 4, blue, 1));
        fuzzWriteFile("Sprites/bg.png", tinyPng(40, 30, grey, 1));
        fuzzWriteFile("Sprites/npc.png", tinyPng(16, 16, blue, 1));
        const unsigned char cells[] = {255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0};
        fuzzWriteFile("Maps/col.png", tinyPng(40, 30, cells, 6));
        fuzzWriteFile("Maps/level.vqk",
                      "environment:Sprites/bg.png\n"
                      "collisionmap:Maps/col.png\n"
                      "mapupper:Sprites/bg.png\n"
                      "playerstartingpoint:40,40\n"
                      "playerpoint0:40,40,1\n"
                      "playerpoint1:100,20,3\n"
                      "npc0:Warden,60,60,32,48,Sprites/npc.png,0,true,0,150\n"
                      "npc0script:talk.txt\n"
                      "npc1:DOOR_SWITCH,10,10,16,16,Sprites/npc.png,0,false,0,0\n"
                      "npc1script:4,2\n"
                      "npc2:DOOR,80,10,16,16,Sprites/npc.png,0,false,0,0\n"
                      "npc2script:door.txt\n"
                      "npc3:POTION,120,100,16,16,Sprites/npc.png,0,false,0,0\n"
                      "npc3script:6\n"
                      "enemy0:SLIME,150,120,32,32,Sprites/npc.png,0,true,0,90\n"
                      "eventpoint0:180,20,20,20\n"
                      "eventpoint0script:next.txt\n");
        std::ifstream mp3(std::string(QM_FUZZ_DIR) + "/corpus/mp3/mono.mp3", std::ios::binary);
        fuzzWriteFile("Sound/m.mp3", std::string(std::istreambuf_iterator<char>(mp3), {}));
        return true;
    }();
    (void)done;
}

const std::string kNewGame = vQK::newGameParameters(1);

// The application's order of a level load, up to the parameter line.
void loadLevel(vQKMap& map, const std::string& name) {
    runSetupSteps(map, name);
    map.setup(false, false);
}

// One level for the bodies that work on a level already set up.
vQKMap& setUpLevel() {
    static vQKMap* map = [] {
        fuzzDataFolder();
        writeLevelAssets();
        ofUseManualClock(0);
        vQKMap* m = new vQKMap();
        loadLevel(*m, "level.vqk");
        m->applyParameters(kNewGame);
        return m;
    }();
    return *map;
}

void resetScriptState(vQKMap& map) {
    map.currentScript.clear();
    map.scriptEmitter = -1;
    map.resumeLine = 0;
    map.waitingForButton = false;
    map.textBoxVisible = false;
    for (std::string& line : map.textLines) line.clear();
    map.pendingAction = PendingAction::None;
    map.actionArgument.clear();
}

// What a level promises whatever its data: the hero within its limits, the
// tokens in their order, no NaN camera.
void checkLevel(vQKMap& map) {
    FUZZ_CHECK(map.hero.health <= map.hero.maxHealth);
    FUZZ_CHECK(map.hero.stamina <= map.hero.maxStamina);
    FUZZ_CHECK(!std::isnan(map.camX) && !std::isnan(map.camY));
    const std::string tokens = map.positionCheck(map.hero.xPos, map.hero.yPos, 256, 256);
    static const char* const order[] = {"black,", "cyan,", "blue,", "red,", "green,"};
    size_t at = 0;
    for (const char* t : order)
        if (tokens.compare(at, std::string(t).size(), t) == 0) at += std::string(t).size();
    FUZZ_CHECK(at == tokens.size());
}

// The game's font is no part of a level's data, and rasterising its two
// sizes afresh took most of each input's time: while one is set aside, the
// level loads without it (the bodies that draw text keep it).
class FontSetAside {
public:
    FontSetAside()
        : font_(fuzzDataFolder() + "Scripts/PalatinoLinotype.ttf"), aside_(font_ + ".aside"),
          moved_(std::rename(font_.c_str(), aside_.c_str()) == 0) {}
    ~FontSetAside() {
        if (moved_) std::rename(aside_.c_str(), font_.c_str());
    }

private:
    const std::string font_, aside_;
    const bool moved_;
};

}  // namespace

int fuzzLevelSetup(const uint8_t* data, size_t size) {
    // One map reloaded in place for every input, as every level change does.
    static vQKMap* map = [] {
        fuzzDataFolder();
        writeLevelAssets();
        ofUseManualClock(0);
        return new vQKMap();
    }();
    fuzzWriteFile("Maps/fuzz.vqk", data, size);
    {
        FontSetAside aside;
        loadLevel(*map, "fuzz.vqk");
    }
    FUZZ_CHECK(map->setupStep == 4);
    map->applyParameters(kNewGame);
    checkLevel(*map);
    for (int frame = 0; frame < 4; ++frame) {
        ofAdvanceClockMillis(16);
        map->update();
    }
    map->setAlpha(0.5f);
    // What this input let go is freed within it, or libFuzzer counts it as a
    // leak and searches the whole heap after the input: the read-ahead's
    // workers end here, with the pictures no load took.
    ofReadAhead({}, {});
    return 0;
}

int fuzzMapScript(const uint8_t* data, size_t size) {
    vQKMap& map = setUpLevel();
    resetScriptState(map);
    // Emitter, story flags and the number of calls first, then the script.
    FuzzInput in(data, size);
    const int emitter = static_cast<int>(in.byte() % 12) - 1;  // -1 to 10, one past the slots
    const uint8_t flags = in.byte();
    for (int i = 0; i < vQKMap::globalCount; ++i) map.globals[i] = (flags >> (i % 8)) & 1 ? 1 : -1;
    const int calls = 1 + in.byte() % 4;
    fuzzWriteFile("Scripts/fuzz.txt", in.rest());
    for (int call = 0; call < calls; ++call) {
        // The action button's resume between calls.
        if (map.textBoxVisible && map.waitingForButton) map.waitingForButton = false;
        map.executeScript(map.currentScript.empty() ? "fuzz.txt" : map.currentScript, emitter);
        FUZZ_CHECK(map.resumeLine >= 0);
        FUZZ_CHECK(map.currentScript.empty() || map.currentScript == "fuzz.txt");
        if (map.pendingAction == PendingAction::ReloadSlot) FUZZ_CHECK(map.actionArgument == ofToString(map.saveSlot));
    }
    map.update();
    map.hero.frozen = false;
    for (vQKNPC& npc : map.npcs) npc.frozen = false;
    return 0;
}

int fuzzParameters(const uint8_t* data, size_t size) {
    vQKMap& map = setUpLevel();
    resetScriptState(map);
    // The level as set up, then the fuzzed line, as a slot load does.
    map.applyParameters(kNewGame);
    const std::string line(reinterpret_cast<const char*>(data), size);
    map.applyParameters(line);
    checkLevel(map);
    // A save of what was applied reads back to the same state.
    const int health = map.hero.health, stamina = map.hero.stamina, slot = map.saveSlot;
    const auto globals = map.globals;
    const auto counters = map.counters;
    map.save("level.vqk", 1);
    std::ifstream in(fuzzDataFolder() + vQK::slotFileName(slot), std::ios::binary);
    std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = saved.find("LEVELPARAMS:");
    FUZZ_CHECK(saved.compare(0, 20, "LEVELNAME:level.vqk\n") == 0 && at != std::string::npos);
    map.applyParameters(saved.substr(at + 12));
    FUZZ_CHECK(map.hero.health == health && map.saveSlot == slot && map.globals == globals &&
               map.counters == counters);
    if (stamina <= map.hero.maxStamina) FUZZ_CHECK(map.hero.stamina == stamina);
    // Whatever the line gave, a hit costs the hero its damage, and a hero
    // left with nothing goes down once the hurt is over.
    vQKPlayableChar& hero = map.hero;
    hero.state = HeroState::Walk;  // another body's frames may have hurt it
    hero.hurtEndTime = 0;          // and left it in the grace after the hurt
    hero.getAttacked(1, hero.xPos + 10, hero.yPos + 10);
    FUZZ_CHECK(hero.health == health - 1);
    ofAdvanceClockMillis(4 * hero.sheetFrameDurations[HeroState::Hurt] + 1);
    hero.update();
    FUZZ_CHECK(hero.state == (health - 1 > 0 ? HeroState::Walk : HeroState::Dying));
    // Back on its feet for the next input.
    hero.state = HeroState::Walk;
    hero.setAnimationWithSprite(0, false, 0, HeroState::Walk);
    map.applyParameters(kNewGame);
    return 0;
}

int fuzzCollision(const uint8_t* data, size_t size) {
    vQKMap& map = setUpLevel();
    // A collision image of fuzzed size and cells, then fuzzed queries on it.
    FuzzInput in(data, size);
    const int w = 1 + in.byte() % 64, h = 1 + in.byte() % 64;
    static const unsigned char palette[8][3] = {{0, 0, 0},   {0, 255, 255}, {0, 0, 255}, {255, 0, 0},
                                                {0, 255, 0}, {255, 255, 255}, {254, 0, 0}, {0, 0, 1}};
    ofPixels& pixels = map.collisionImage.getPixelsRef();
    pixels.allocate(w, h);
    for (int i = 0; i < w * h; ++i) {
        const unsigned char* c = palette[in.byte() % 8];
        unsigned char* p = pixels.getPixels() + static_cast<size_t>(i) * 4;
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
        p[3] = static_cast<unsigned char>(i);
    }
    map.collisionPixels = pixels.getPixels();
    map.collisionMapPath = "Maps/col.png";
    while (in.left() > 0) {
        const float x = in.real(), y = in.real();
        const int width = in.int32(), height = in.int32();
        const int state = static_cast<int>(in.byte()) - 8;
        const std::string tokens = map.positionCheck(x, y, width, height);
        const bool wall = tokens.find("red,") != std::string::npos || tokens.find("blue,") != std::string::npos;
        const bool cyan = tokens.find("cyan,") != std::string::npos;
        const bool allowed = map.positionAllowed(x, y, state, width, height);
        if (state == 0 || state == 1) FUZZ_CHECK(allowed == !(wall || cyan));
        else if (state == 2) FUZZ_CHECK(allowed == !wall);
        else FUZZ_CHECK(allowed);
    }
    // Back to the level's own image for the other bodies.
    map.collisionImage.loadImage("Maps/col.png");
    map.collisionPixels = map.collisionImage.getPixels();
    return 0;
}

// ---------------------------------------------------------------------------
// The application's readers: the options file and a save slot.

#include "testApp.h"

namespace {

testApp& application() {
    static testApp* app = [] {
        setUpLevel();  // the data folder, its level and the clock
        return new testApp();
    }();
    return *app;
}

}  // namespace

int fuzzOptions(const uint8_t* data, size_t size) {
    testApp& app = application();
    fuzzWriteFile("options.vqk", data, size);
    // Both flags start from a known state, then only the file decides.
    app.musicOn = true;
    app.soundOn = false;
    app.updateOptions();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find("MUSIC") == std::string::npos) FUZZ_CHECK(app.musicOn);
    if (text.find("SOUND") == std::string::npos) FUZZ_CHECK(!app.soundOn);
    return 0;
}

int fuzzSaveSlot(const uint8_t* data, size_t size) {
    testApp& app = application();
    // A slot as a player may have edited it, loaded from the menu, then played.
    app.appState = AppState::Menu;
    fuzzWriteFile("file2.vqk.save", data, size);
    app.saveSlot = 2;
    app.loadGame("file2.vqk.save");
    FUZZ_CHECK(app.appState == AppState::Menu || app.appState == AppState::LoadingLevel);
    for (int i = 0; i < 400 && app.appState == AppState::LoadingLevel; ++i) app.update();
    if (app.appState == AppState::Playing) {
        checkLevel(app.map);
        for (int i = 0; i < 3; ++i) {
            ofAdvanceClockMillis(16);
            app.update();
        }
    }
    FUZZ_CHECK(app.appState != AppState::LoadingLevel);
    return 0;
}
