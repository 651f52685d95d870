#pragma once
// Shared by the level-play suites: a level put together field by field on the
// manual clock, with small pictures, scripts and effects in its own data
// folder, so each case places exactly the characters it needs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "TestData.h"
#include "TestPng.h"
#include "TestSound.h"
#include "ofUtils.h"
#include "vQKMap.h"

namespace playtest {

const int kArrowLeft = 356;
const int kArrowUp = 357;
const int kArrowRight = 358;
const int kArrowDown = 359;
const int kReturn = 13;
const int kSpace = 32;
const int kSword = 120;
const int kJump = 122;
const int kFrameMillis = 16;

inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The colour of a collision cell in the level's own painting.
enum class Ground { Free, Black, Cyan, Blue, Red };

inline Rgba groundColour(Ground g) {
    switch (g) {
        case Ground::Black: return {0, 0, 0, 255};
        case Ground::Cyan: return {0, 255, 255, 255};
        case Ground::Blue: return {0, 0, 255, 255};
        case Ground::Red: return {255, 0, 0, 255};
        case Ground::Free: break;
    }
    return {255, 255, 255, 255};
}

class PlayLevel : public ::testing::Test {
protected:
    static constexpr float kHeroX = 500;
    static constexpr float kHeroY = 500;

    void SetUp() override {
        // Never at 0: a step time of 0 means "no step yet".
        ofUseManualClock(10000);
        std::filesystem::create_directories(data.root() + "/Sprites/Yelbor");
        std::filesystem::create_directories(data.root() + "/Maps");
        writeTestPng(data.root() + "/Sprites/thing.png", 256, 256, [](int, int) { return Rgba{200, 90, 40, 255}; });
        const std::string walk = data.root() + "/Sprites/Yelbor/yelbor_walk.png";
        writeSheetPng(walk, 1, 4, 256, 256);
        for (const char* suffix : {"_run", "_jump", "_push", "_dodge", "_lever", "_attack", "_die"})
            std::filesystem::copy_file(walk, data.root() + "/Sprites/Yelbor/yelbor" + suffix + ".png");
        map.descriptionName = "fixture.vqk";
        map.sceneWidth = 2000;
        map.sceneHeight = 1500;
        map.scrolling = false;
        static const int durations[8] = {220, 220, 200, 220, 220, 230, 260, 400};
        map.hero.clear();
        map.hero.setup(kHeroX, kHeroY, "Sprites/Yelbor/yelbor", durations);
        for (auto& npc : map.npcs) npc.clear();
        for (auto& enemy : map.enemies) enemy.clear();
        for (auto& event : map.events) event.clear();
        map.globals.fill(-1);
        map.textBox.alpha = 0;
        map.textBox.updateMesh();
    }

    void TearDown() override {
        map.effectsPlayer.stop();
        ofUseRealClock();
    }

    // A fresh character of the given kind, 256 x 256 unless told, set up as the level does.
    vQKNPC& npc(int slot, const std::string& kind, float x, float y, const std::string& script = "",
                int size = 256) {
        vQKNPC& n = map.npcs[slot];
        n.clear();
        n.setup(kind, x, y, size, size, "Sprites/thing.png", 0, false, 0, 100);
        n.alpha = 1;
        n.updateMesh();
        map.npcScripts[slot] = script;
        return n;
    }

    vQKEnemy& enemy(int slot, const std::string& kind, float x, float y, int size = 256) {
        vQKEnemy& e = map.enemies[slot];
        e.clear();
        e.setup(kind, x, y, size, size, "Sprites/thing.png", 0, false, 0, 100);
        e.alpha = 1;
        e.updateMesh();
        e.active = true;
        return e;
    }

    vQKEvent& event(int slot, float x, float y, int w, int h, const std::string& script) {
        map.events[slot].setup(x, y, w, h);
        map.eventScripts[slot] = script;
        return map.events[slot];
    }

    void script(const std::string& name, const std::string& text) { data.write("Scripts/" + name, text); }

    // Only the effects a case writes can load, so after an action the effects
    // player holds a sound exactly when the last effect played was one of them.
    void effect(const std::string& name) { data.write("Sound/" + name, fileBytes(soundFixture("beep880_200ms.mp3"))); }
    bool effectHeard() const { return map.effectsPlayer.isLoaded(); }
    void forgetEffect() { map.effectsPlayer.unloadSound(); }

    // A collision image of the scene (one cell per 5 x 5 scene pixels), painted
    // cell by cell, loaded as the level's own.
    void paintCollision(const std::function<Ground(int c, int r)>& cell) {
        const int w = map.sceneWidth / 5;
        const int h = map.sceneHeight / 5;
        writeTestPng(data.root() + "/Maps/collision.png", w, h,
                     [&](int c, int r) { return groundColour(cell(c, r)); });
        map.collisionMapPath = "Maps/collision.png";
        map.collisionImage.loadImage(map.collisionMapPath);
        map.collisionPixels = map.collisionImage.getPixels();
    }

    void frame(int millis = kFrameMillis) {
        ofAdvanceClockMillis(millis);
        map.update();
    }

    void press(int key) { map.keyPressed(key); }
    void release(int key) { map.keyReleased(key); }
    void tap(int key) {
        press(key);
        ofAdvanceClockMillis(30);
        release(key);
    }

    TempDataDir data;
    vQKMap map;
};

}  // namespace playtest
