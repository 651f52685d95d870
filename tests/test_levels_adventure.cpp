// The Yard, the Core and the moor at dawn, played through the level code on
// the test clock: the hero is walked along each level's route with held
// arrow keys, jumps the cuts with "z", works levers and takes potions with
// Return, and every level change goes through the save slot the way the
// application reloads it. The slimes are taken off the route (the fights are
// checked on their own) so a route fails only for the level's own ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <initializer_list>
#include <string>
#include <vector>

#include "OffscreenSuite.h"
#include "TestPng.h"
#include "testApp.h"
#include "ofHeadless.h"
#include "test_app_fixture.h"
#include "test_levels_support.h"

namespace {

using namespace levels;

// Grid of a level's layout (tools/artgen/levels/*.layout): scene pixel of a
// grid point, from the layout's origin (margin + rows * cell / 2, margin + top).
struct Grid {
    float x0, y0;
    float x(float c, float r) const { return x0 + (c - r) * 32; }
    float y(float c, float r) const { return y0 + (c + r) * 32; }
};
const Grid kYard{1280, 380}, kCore{1408, 320}, kDawn{1024, 380};

std::string slotFile(const BuiltData& b) { return b.data.read("file1.vqk.save"); }

// A slot in the form the level writes: level, entry point, the flags set.
std::string slot(const std::string& level, int point, std::initializer_list<int> flags, int health = 40) {
    std::string p = std::to_string(health) + ",40," + std::to_string(point) + ",";
    for (int g = 0; g < vQKMap::globalCount; ++g)
        p += (std::find(flags.begin(), flags.end(), g) != flags.end() ? "1," : "-1,");
    return "LEVELNAME:" + level + "\nLEVELPARAMS:" + p + "0,0,0,0,0,2,0,0,0,0,1,";
}

// The slot's level name and parameter line, as the application reads them.
void readSlot(const std::string& text, std::string& level, std::string& params) {
    for (const std::string& line : ofSplitString(text, "\n", false, false)) {
        const std::vector<std::string> f = ofSplitString(line, ":", false, false);
        if (f.size() >= 2 && f[0] == "LEVELNAME") level = f[1];
        if (f.size() >= 2 && f[0] == "LEVELPARAMS") params = f[1];
    }
}

// A player at the keyboard: keys held down repeat every two frames.
class Player {
public:
    explicit Player(vQKMap& m) : map(m) {}

    void frame() {
        ofAdvanceClockMillis(16);
        map.update();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void release() {
        if (held) map.keyReleased(held);
        held = 0;
    }
    void tap(int key) {
        map.keyPressed(key);
        frame();
        map.keyReleased(key);
        frame();
    }

    float c() const { return cOf(feetX(map.hero), feetY(map.hero)); }
    float r() const { return rOf(feetX(map.hero), feetY(map.hero)); }
    float cOf(float x, float y) const { return ((x - grid.x0) + (y - grid.y0)) / 64; }
    float rOf(float x, float y) const { return ((y - grid.y0) - (x - grid.x0)) / 64; }

    // Holds the arrow of one grid axis until the feet are at `to` on it.
    // False when the hero stops getting closer, or a level change interrupts.
    bool along(bool cAxis, float to, const vQKSprite* near = nullptr) {
        int stuck = 0;
        float best = 1e9f;
        for (int f = 0; f < 6000; ++f) {
            const float d = to - (cAxis ? c() : r());
            if (std::fabs(d) < 0.12f || (near && map.hero.isNear(*near))) {
                release();
                return true;
            }
            if (map.pendingAction != 0) break;
            const int key = cAxis ? (d > 0 ? kRight : kLeft) : (d > 0 ? kDown : kUp);
            if (key != held) {
                release();
                held = key;
            }
            if (f % 2 == 0) map.keyPressed(key);
            frame();
            if (std::fabs(d) < best - 0.01f) {
                best = std::fabs(d);
                stuck = 0;
            } else if (++stuck > 90) {
                break;
            }
        }
        release();
        return false;
    }
    // Walks to a grid point: along the columns first, then along the rows;
    // `rowsFirst` the other way round.
    bool walkTo(float cc, float rr, bool rowsFirst = false) {
        return rowsFirst ? along(false, rr) && along(true, cc) : along(true, cc) && along(false, rr);
    }

    // A walking jump (or with `run`, a running one) in an arrow's direction;
    // true when the hero lands walking and alive.
    bool jump(int key, bool run = false) {
        release();
        map.keyPressed(key);  // only starts the step clock
        frame();
        if (run) {
            map.keyReleased(key);
            frame();
            map.keyPressed(key);  // a double tap
            if (map.hero.state != HeroState::Run) return false;
            for (int i = 0; i < 6; ++i) {
                frame();
                map.keyPressed(key);
            }
        } else {
            map.keyPressed(key);
        }
        frame();
        map.keyPressed(kJump);
        if (map.hero.state != HeroState::Jump) return false;
        for (int i = 0; i < 80 && map.hero.state == HeroState::Jump; ++i) frame();
        map.keyReleased(key);
        frame();
        return map.hero.state == HeroState::Walk && !map.hero.dead;
    }

    // Return, then Return again while a dialogue waits for it.
    void talk() {
        tap(kReturn);
        for (int i = 0; i < 12 && map.textBoxVisible && map.waitingForButton; ++i) tap(kReturn);
    }

    // Walks into something that changes the level; true once it asked to.
    bool walkInto(bool cAxis, float to) {
        along(cAxis, to);
        for (int i = 0; i < 30 && map.pendingAction == 0; ++i) frame();
        return map.pendingAction == PendingAction::ReloadSlot;
    }

    vQKMap& map;
    Grid grid{0, 0};
    int held = 0;
};

class AdventureRoute : public ::testing::Test {
protected:
    void SetUp() override {
        ofUseManualClock(100000);
        // Fresh from the Workshop: its lever worked and its tonic taken.
        built.data.write("file1.vqk.save", slot("yard01.vqk", 0, {0, 1}));
    }

    // What the application does on a reload: read the slot back into the
    // same level object and set the level up from it.
    void reload(const std::string& expectLevel, const Grid& g) {
        std::string level, params;
        readSlot(slotFile(built), level, params);
        ASSERT_EQ(level, expectLevel);
        loadTestLevel(map, level);
        map.applyParameters(params);
        ASSERT_EQ(map.pendingAction, PendingAction::None);
        player.grid = g;
        player.frame();
    }
    void clearSlimes() {
        for (vQKEnemy& e : map.enemies) {
            e.active = false;
            e.setPosition(-100, -100);
        }
    }
    // The slot of the level's nth character of a kind (taken potions too).
    int npcOfKind(const std::string& kind, int nth = 0) const {
        for (int i = 0; i < vQKEnvironment::npcCount; ++i)
            if (map.npcs[i].kind == kind && nth-- == 0) return i;
        return -1;
    }
    std::vector<std::string> params() {
        std::string level, p;
        readSlot(slotFile(built), level, p);
        return ofSplitString(p, ",", false, false);
    }

    BuiltData built;
    vQKMap map;
    Player player{map};
};

TEST_F(AdventureRoute, TheYardFromTheWorkshopDoorToTheCoalStair) {
    reload("yard01.vqk", kYard);
    clearSlimes();
    EXPECT_NEAR(player.c(), 8, 0.1);
    EXPECT_NEAR(player.r(), 4.5, 0.1);

    // Cog, by the path, has advice; after it the hero walks again.
    ASSERT_TRUE(player.walkTo(10.5, 7.5));
    ASSERT_TRUE(player.walkTo(10.5, 8.3));
    player.talk();
    EXPECT_FALSE(map.textBoxVisible);
    EXPECT_FALSE(map.hero.frozen);

    // The first cut: a walking hop clears it; walking on would not. Up the
    // rows first, clear of Cog's feet.
    ASSERT_TRUE(player.walkTo(12.7, 7.5, true));
    EXPECT_NE(map.positionCheck(map.hero.xPos + 32, map.hero.yPos + 32, 256, 256).find("black,"), std::string::npos);
    ASSERT_TRUE(player.jump(kRight));
    EXPECT_GT(player.c(), 15.7f);

    // Across the middle yard to the wider cut; the hint before it shows.
    ASSERT_TRUE(player.walkTo(28, 7.5));
    ASSERT_TRUE(player.walkTo(30, 11.8, true));
    EXPECT_TRUE(map.textBoxVisible);
    EXPECT_NE(map.textLines[0].find("wider"), std::string::npos);
    ASSERT_TRUE(player.jump(kDown));
    EXPECT_GT(player.r(), 15.7f);
    // Landed on the lower yard's hint: go on to the stair.
    EXPECT_TRUE(map.textBoxVisible);
    EXPECT_NE(map.textLines[0].find("coal stair"), std::string::npos);

    // Down the lower yard to the peat pool; a hop onto the island, the
    // tonic, and a hop back.
    ASSERT_TRUE(player.walkTo(30, 22.5));
    EXPECT_FALSE(map.textBoxVisible);
    ASSERT_TRUE(player.walkTo(7.5, 22.5));
    map.hero.health = 30;
    ASSERT_TRUE(player.jump(kUp));
    EXPECT_NEAR(player.r(), 18.1, 0.5);
    // The tonic lies off the landing, a step up the island.
    const int potion = npcOfKind("POTION");
    ASSERT_GE(potion, 0);
    EXPECT_FALSE(map.hero.isNear(map.npcs[potion]));
    ASSERT_TRUE(player.along(true, 6.0, &map.npcs[potion]));
    ASSERT_TRUE(map.hero.isNear(map.npcs[potion]));
    player.tap(kReturn);
    EXPECT_FALSE(map.npcs[potion].active);
    EXPECT_EQ(map.hero.health, 40);
    EXPECT_EQ(map.globals[2], 1);
    ASSERT_TRUE(player.jump(kDown));
    EXPECT_GT(player.r(), 21.0f);

    // The coal stair saves at the Core's entry and travels.
    ASSERT_TRUE(player.walkTo(7.5, 25.5));
    ASSERT_TRUE(player.walkInto(true, 2.5));
    EXPECT_EQ(map.actionArgument, "1");
    const std::vector<std::string> p = params();
    ASSERT_GE(p.size(), 34u);
    EXPECT_EQ(p[2], "0");
    EXPECT_EQ(p[3 + 0], "1") << "the Workshop's lever flag travels on";
    EXPECT_EQ(p[3 + 2], "1") << "the taken tonic stays taken";
    std::string level, unused;
    readSlot(slotFile(built), level, unused);
    EXPECT_EQ(level, "core01.vqk");
}

TEST_F(AdventureRoute, TheYardLeadsBackToTheWorkshopAndFromTheCoreStair) {
    reload("yard01.vqk", kYard);
    clearSlimes();
    // Straight back up into the Workshop door.
    ASSERT_TRUE(player.walkInto(false, 2.0));
    std::string level, p;
    readSlot(slotFile(built), level, p);
    EXPECT_EQ(level, "tech01.vqk");
    EXPECT_EQ(ofSplitString(p, ",", false, false)[2], "1");

    // Coming up the stair from the Core puts the hero at its head, facing
    // away from it.
    built.data.write("file1.vqk.save", slot("yard01.vqk", 1, {0, 1, 2}));
    reload("yard01.vqk", kYard);
    EXPECT_NEAR(player.c(), 7.5, 0.1);
    EXPECT_NEAR(player.r(), 25.5, 0.1);
    EXPECT_EQ(map.hero.animation, 1);
    EXPECT_EQ(map.pendingAction, PendingAction::None);
    ASSERT_GE(npcOfKind("POTION"), 0);
    EXPECT_FALSE(map.npcs[npcOfKind("POTION")].active) << "flag 2 keeps the tonic taken";
}

TEST_F(AdventureRoute, TheCoreThroughBothDoorsToTheWardenAndTheDawn) {
    built.data.write("file1.vqk.save", slot("core01.vqk", 0, {0, 1, 2}));
    reload("core01.vqk", kCore);
    clearSlimes();
    EXPECT_NEAR(player.c(), 7.5, 0.1);
    EXPECT_NEAR(player.r(), 25.5, 0.1);

    // The entry hint, then along the hall to the first lever.
    ASSERT_TRUE(player.walkTo(11, 25.5));
    EXPECT_TRUE(map.textBoxVisible);
    ASSERT_TRUE(player.walkTo(11, 23));
    ASSERT_TRUE(player.walkTo(35.8, 24.2, true));
    EXPECT_FALSE(map.textBoxVisible);
    const int door1 = npcOfKind("DOOR", 0), door2 = npcOfKind("DOOR", 1);
    ASSERT_GE(door1, 0);
    ASSERT_GE(door2, 0);
    EXPECT_GE(map.npcs[door1].alpha, 0.1f);
    player.tap(kReturn);
    EXPECT_EQ(map.globals[8], 1);
    EXPECT_LT(map.npcs[door1].alpha, 0.1f);

    // The tonic past the fight, then the opened door.
    map.hero.health = 20;
    ASSERT_TRUE(player.walkTo(30.56, 28.44, true));
    player.tap(kReturn);
    EXPECT_EQ(map.hero.health, 40);
    EXPECT_EQ(map.globals[10], 1);
    ASSERT_TRUE(player.walkTo(25, 23));
    ASSERT_TRUE(player.walkInto(false, 20.0));
    EXPECT_EQ(params()[2], "1");

    // The machine hall: its door is still shut after the reload, the first
    // one stays open; its lever is at the far end.
    reload("core01.vqk", kCore);
    clearSlimes();
    EXPECT_NEAR(player.c(), 23, 0.1);
    EXPECT_NEAR(player.r(), 13, 0.1);
    EXPECT_TRUE(map.textBoxVisible) << "the hall's hint greets the hero";
    EXPECT_LT(map.npcs[door1].alpha, 0.1f);
    EXPECT_GE(map.npcs[door2].alpha, 0.1f);
    EXPECT_FALSE(map.npcs[npcOfKind("POTION", 0)].active) << "the first tonic stays taken";
    EXPECT_TRUE(map.npcs[npcOfKind("POTION", 1)].active);
    ASSERT_TRUE(player.walkTo(23, 5));
    ASSERT_TRUE(player.along(true, 34, &map.npcs[npcOfKind("DOOR_SWITCH", 1)]));
    ASSERT_TRUE(map.hero.isNear(map.npcs[npcOfKind("DOOR_SWITCH", 1)]));
    player.tap(kReturn);
    EXPECT_EQ(map.globals[9], 1);
    EXPECT_LT(map.npcs[door2].alpha, 0.1f);
    ASSERT_TRUE(player.walkTo(23, 5));
    ASSERT_TRUE(player.walkTo(23, 11.44));
    ASSERT_TRUE(player.along(true, 16.5, &map.npcs[npcOfKind("POTION", 1)]));
    player.tap(kReturn);
    EXPECT_EQ(map.globals[11], 1);
    ASSERT_TRUE(player.walkTo(16.5, 9));
    ASSERT_TRUE(player.walkInto(true, 13.5));
    EXPECT_EQ(params()[2], "2");

    // The Warden's chamber: the whole dialogue, and its last page ends in
    // the dawn, saved in the slot.
    reload("core01.vqk", kCore);
    clearSlimes();
    EXPECT_NEAR(player.c(), 7.5, 0.1);
    const int warden = npcOfKind("WARDEN");
    ASSERT_GE(warden, 0);
    ASSERT_TRUE(player.along(true, 6.9));
    ASSERT_TRUE(player.along(false, 7.5, &map.npcs[warden]));
    ASSERT_TRUE(map.hero.isNear(map.npcs[warden]));
    player.tap(kReturn);
    EXPECT_TRUE(map.hero.frozen);
    EXPECT_NE(map.textLines[0].find("THE WARDEN"), std::string::npos);
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(map.pendingAction, PendingAction::None) << "page " << page;
        player.tap(kReturn);
    }
    EXPECT_EQ(map.pendingAction, PendingAction::ReloadSlot);
    EXPECT_FALSE(map.textBoxVisible);
    EXPECT_FALSE(map.hero.frozen);
    const std::vector<std::string> p = params();
    EXPECT_EQ(p[2], "0");
    for (int flag : {0, 8, 9, 10, 11}) EXPECT_EQ(p[3 + flag], "1") << "flag " << flag;

    reload("dawn01.vqk", kDawn);
    EXPECT_TRUE(map.textBoxVisible);
    EXPECT_NE(map.textLines[1].find("thank you for playing"), std::string::npos);
    // Walking off the spot puts the thanks away; the cast can be talked to.
    const int tamsin = npcOfKind("TAMSIN");
    ASSERT_GE(tamsin, 0);
    ASSERT_TRUE(player.along(true, 11.5));
    EXPECT_FALSE(map.textBoxVisible);
    ASSERT_TRUE(player.along(false, 7.0, &map.npcs[tamsin]));
    ASSERT_TRUE(map.hero.isNear(map.npcs[tamsin]));
    player.tap(kReturn);
    EXPECT_TRUE(map.textBoxVisible);
    EXPECT_NE(map.textLines[0].find("OLD TAMSIN"), std::string::npos);
    player.tap(kReturn);
    EXPECT_FALSE(map.textBoxVisible);
    EXPECT_FALSE(map.hero.frozen);
    // Back on the spot, the thanks again.
    ASSERT_TRUE(player.walkTo(13, 10));
    EXPECT_TRUE(map.textBoxVisible);
    EXPECT_EQ(map.pendingAction, PendingAction::None);
}

// A slime met on the way: it closes in, nips, and one swing facing it ends it.
TEST_F(AdventureRoute, ASlimeOfTheYardChasesAndFallsToOneSwing) {
    reload("yard01.vqk", kYard);
    for (int i = 1; i < vQKEnvironment::enemyCount; ++i) map.enemies[i].active = false;
    vQKEnemy& slime = map.enemies[0];
    ASSERT_TRUE(slime.active);
    ASSERT_TRUE(slime.hostile);
    // From the middle yard's path, go for it: it follows the hero's corner,
    // so the hero closes in, faces it and swings.
    map.hero.setPosition(kYard.x(19, 7.5) - 0.515f * 256, kYard.y(19, 7.5) - 0.79f * 256);
    map.hero.updateMesh();
    player.frames(60);
    for (int f = 0; f < 4000 && !slime.dead; ++f) {
        const float dx = slime.xPos + 0.515f * slime.width - feetX(map.hero);
        const float dy = slime.yPos + 0.69f * slime.height + 0.1f * slime.width - feetY(map.hero);
        const int key = dx >= 0 ? (dy >= 0 ? kRight : kUp) : (dy >= 0 ? kDown : kLeft);
        if (map.hero.state != HeroState::Walk) {
            player.frame();
            continue;
        }
        if (map.hero.isNear(slime)) {
            map.keyPressed(key);  // turn to it
            map.keyReleased(key);
            map.keyPressed(kSword);
            player.frames(70);
            continue;
        }
        if (key != player.held) player.release();
        player.held = key;
        if (f % 2 == 0) map.keyPressed(key);
        player.frame();
    }
    player.release();
    EXPECT_TRUE(slime.dead);
    EXPECT_GT(map.hero.health, 30);
    EXPECT_FALSE(map.hero.dead);
}

// ---------------------------------------------------------------- frames

class AdventureFrames : public OffscreenSuite {
protected:
    void SetUp() override {
        if (!headless) QM_SKIP_UNLESS_CI("no offscreen GL context");
        ofUseManualClock(50000);
    }
    // The view with the hero's feet at a grid point and the camera at rest.
    void shot(const std::string& level, const Grid& g, float c, float r, int row, const std::string& file,
              int settle = 0) {
        loadLevel(map, level);
        map.setAlpha(1);  // as after the level's fade-in
        map.hero.setPosition(g.x(c, r) - 0.515f * 256, g.y(c, r) - 0.79f * 256);
        map.hero.setAnimation(row, false, 0);
        map.hero.updateMesh();
        map.camX = map.hero.xPos + 128;
        map.camY = map.hero.yPos + 128;
        // Frames of play where the stop shows a text box, until it is in.
        for (int i = 0; i < settle; ++i) {
            ofAdvanceClockMillis(16);
            map.update();
            map.camX = map.hero.xPos + 128;
            map.camY = map.hero.yPos + 128;
        }
        ofPixels p = drawAndKeepShot(map, file);
        // The middle of the view is level, never the grey behind the scene.
        const unsigned char* mid = &p.getPixels()[(size_t(384) * 1024 + 512) * 4];
        EXPECT_FALSE(mid[0] == 20 && mid[1] == 20 && mid[2] == 20) << file;
    }
    BuiltData built;
    vQKMap map;
};

TEST_F(AdventureFrames, EveryStopOfTheRouteIsDrawn) {
    const struct {
        const char* level;
        Grid g;
        float c, r;
        int row;
        const char* file;
        int settle;
    } stops[] = {
        {"yard01.vqk", kYard, 8, 4.5, 0, "yard01_entry.png", 0},
        {"yard01.vqk", kYard, 12.5, 7.5, 1, "yard01_cut1.png", 0},
        {"yard01.vqk", kYard, 30, 11.8, 0, "yard01_cut2.png", 0},
        {"yard01.vqk", kYard, 7.5, 22.3, 2, "yard01_pool.png", 0},
        {"yard01.vqk", kYard, 7.5, 25.5, 3, "yard01_stair.png", 0},
        {"core01.vqk", kCore, 7.5, 25.5, 1, "core01_entry.png", 0},
        {"core01.vqk", kCore, 34, 23.5, 1, "core01_lever1.png", 0},
        {"core01.vqk", kCore, 25, 22, 2, "core01_door1.png", 0},
        {"core01.vqk", kCore, 23, 13, 2, "core01_hall.png", 0},
        {"core01.vqk", kCore, 16.5, 9, 3, "core01_door2.png", 0},
        {"core01.vqk", kCore, 7.5, 11, 2, "core01_warden.png", 0},
        {"yard01.vqk", kYard, 30, 11.8, 0, "yard01_hint.png", 60},
        {"dawn01.vqk", kDawn, 13, 10, 0, "dawn01_start.png", 0},
        {"dawn01.vqk", kDawn, 13, 10, 0, "dawn01_thanks.png", 60},
    };
    for (const auto& s : stops) shot(s.level, s.g, s.c, s.r, s.row, s.file, s.settle);
}

// A slot finished at the dawn, loaded later from the menu's load page,
// brings the player back to the moor with the thanks shown.
TEST(AdventureSlot, AFinishedGameLoadsBackIntoTheDawn) {
    ASSERT_TRUE(ofHeadlessBegin(1024, 768));
    ofUseManualClock(1000);
    {
        BuiltDataCopy data;
        data.write("file1.vqk.save", slot("dawn01.vqk", 0, {0, 1, 2, 8, 9, 10, 11}));
        std::unique_ptr<testApp> app(new testApp());
        app->setup();
        auto runUntil = [&](int state) { return runAppUntil(*app, state); };
        ASSERT_TRUE(runUntil(AppState::Menu));
        app->keyPressed(OF_KEY_DOWN);    // Load game
        app->keyPressed(OF_KEY_RETURN);
        app->keyPressed(OF_KEY_RETURN);  // Slot 1
        ASSERT_TRUE(runUntil(AppState::Playing));
        EXPECT_EQ(app->map.descriptionName, "dawn01.vqk");
        EXPECT_EQ(app->map.globals[9], 1);
        for (int i = 0; i < 60; ++i) {
            ofAdvanceClockMillis(16);
            app->update();
            app->draw();
        }
        EXPECT_TRUE(app->map.textBoxVisible);
        EXPECT_NE(app->map.textLines[1].find("thank you for playing"), std::string::npos);
        EXPECT_EQ(app->appState, AppState::Playing);
        app.reset();
    }
    ofUseRealClock();
    ofHeadlessEnd();
}

}  // namespace
