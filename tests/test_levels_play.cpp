// The Workshop played through with key events on the test clock, as a new
// player would: Tamsin's lesson (and her reminder), the crate shoved out of
// the passage, the rail jumped, the lever pulled, and the open Yard door,
// whose script saves the Yard's entry point and raises the reload.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "test_levels_support.h"

namespace {

using namespace levels;

// Scene pixels of a grid point of the Workshop's layout (cell 64, margin 320,
// 32 rows): the grid that tools/artgen/levels/tech01.layout draws.
float gridX(float c, float r) { return 320 + 32 * 32 + (c - r) * 32; }
float gridY(float c, float r) { return 320 + (c + r) * 32; }

// A player at the keyboard: holds one arrow at a time with the keyboard's
// repeat (a press every 40 ms), one frame every 16 ms.
class Player {
public:
    explicit Player(vQKMap& m) : map(m) {}

    void frame() {
        ofAdvanceClockMillis(16);
        sinceRepeat += 16;
        if (held && sinceRepeat >= 40) {
            map.keyPressed(held);
            sinceRepeat = 0;
        }
        map.update();
        ++frames;
    }
    void wait(int ms) {
        for (int t = 0; t < ms; t += 16) frame();
    }
    void hold(int key) {
        if (held == key) return;
        letGo();
        held = key;
        sinceRepeat = 0;
        map.keyPressed(key);
    }
    void letGo() {
        if (!held) return;
        map.keyReleased(held);
        held = 0;
    }
    void tap(int key) {
        letGo();
        map.keyPressed(key);
        frame();
        map.keyReleased(key);
        frame();
    }

    float fx() const { return feetX(map.hero); }
    float fy() const { return feetY(map.hero); }

    // Steers the feet to (x, y) along the diagonals, zig-zagging where one
    // axis is already right. False when the hero stops getting closer.
    bool walkTo(float x, float y, float tolerance = 4) {
        float best = 1e9f;
        int stale = 0;
        for (int i = 0; i < 4000; ++i) {
            const float dx = x - fx(), dy = y - fy();
            if (std::fabs(dx) <= tolerance && std::fabs(dy) <= tolerance) {
                letGo();
                wait(100);
                return true;
            }
            const bool zig = (i / 6) % 2 == 0;
            const int sx = std::fabs(dx) > tolerance ? (dx > 0 ? 1 : -1) : (zig ? 1 : -1);
            const int sy = std::fabs(dy) > tolerance ? (dy > 0 ? 1 : -1) : (zig ? 1 : -1);
            hold(sx > 0 ? (sy > 0 ? kRight : kUp) : (sy > 0 ? kDown : kLeft));
            frame();
            const float d = std::fabs(dx) + std::fabs(dy);
            if (d < best - 0.5f) {
                best = d;
                stale = 0;
            } else if (++stale > 150) {
                break;
            }
        }
        letGo();
        return false;
    }
    bool walkToCell(float c, float r, float tolerance = 4) { return walkTo(gridX(c, r), gridY(c, r), tolerance); }

    vQKMap& map;
    int held = 0;
    int sinceRepeat = 0;
    int frames = 0;
};

class WorkshopPlay : public ::testing::Test {
protected:
    void SetUp() override {
        ofUseManualClock(10000);
        loadLevel(map, "tech01.vqk");
        for (int i = 0; i < vQKEnvironment::npcCount; ++i) {
            const std::string& k = map.npcs[i].kind;
            if (k == "PUSHANDPULLABLE") crate = i;
            else if (k == "DOOR_SWITCH") lever = i;
            else if (k == "DOOR") door = i;
            else if (k == "TAMSIN") tamsin = i;
        }
        ASSERT_TRUE(crate >= 0 && lever >= 0 && door >= 0 && tamsin >= 0);
        // The level fades in and the camera settles before anyone moves.
        me.wait(1000);
    }
    std::string where() const {
        return "feet at " + std::to_string(me.fx()) + "," + std::to_string(me.fy()) + " (cell " +
               std::to_string(((me.fx() - 1344) / 32 + (me.fy() - 320) / 32) / 2) + "," +
               std::to_string(((me.fy() - 320) / 32 - (me.fx() - 1344) / 32) / 2) + ")";
    }

    BuiltData built;
    vQKMap map;
    Player me{map};
    int crate = -1, lever = -1, door = -1, tamsin = -1;
};

TEST_F(WorkshopPlay, FromTamsinsLessonPastCrateRailAndLeverToTheOpenDoor) {
    // Tamsin: walk up to her and talk; she turns, holds the hero and pages
    // through the keys, one page per button.
    const vQKNPC& t = map.npcs[tamsin];
    const int tamsinRow = t.animation;
    ASSERT_TRUE(me.walkTo(feetX(t), feetY(t) + 56)) << where();
    ASSERT_TRUE(map.hero.isNear(t));
    me.tap(kReturn);
    ASSERT_TRUE(map.textBoxVisible);
    EXPECT_TRUE(map.hero.frozen);
    EXPECT_NE(map.npcs[tamsin].animation, tamsinRow) << "Tamsin turns to the hero";
    const float heldX = map.hero.xPos;
    me.hold(kDown);
    me.wait(300);
    me.letGo();
    EXPECT_EQ(map.hero.xPos, heldX) << "the hero stays put while she talks";
    int pages = 1;
    std::string lastPage;
    while (map.hero.frozen && pages < 10) {
        lastPage = map.textLines[0];
        me.wait(200);
        me.tap(kReturn);
        if (map.textBoxVisible) ++pages;
    }
    EXPECT_GE(pages, 4) << "the lesson takes several pages";
    EXPECT_FALSE(map.textBoxVisible);
    EXPECT_FALSE(map.hero.frozen);
    EXPECT_EQ(map.npcs[tamsin].animation, tamsinRow) << "she turns back";
    // Again: a short reminder, not the whole lesson.
    me.tap(kReturn);
    ASSERT_TRUE(map.textBoxVisible);
    EXPECT_NE(map.textLines[0].find("Forgotten"), std::string::npos) << map.textLines[0];
    me.tap(kReturn);
    EXPECT_FALSE(map.textBoxVisible);
    EXPECT_FALSE(map.hero.frozen);

    // The crate: stand below it on its line, face it, shove it up the
    // passage until it stands in the boiler hall.
    vQKNPC& c = map.npcs[crate];
    const float crateX0 = feetX(c);
    ASSERT_TRUE(me.walkTo(feetX(t) + 60, feetY(t) + 120)) << where();
    ASSERT_TRUE(me.walkTo(feetX(t) + 150, feetY(t) + 50)) << where();
    EXPECT_TRUE(map.textBoxVisible) << "the hint on the way to the crate " << where();
    ASSERT_TRUE(me.walkTo(feetX(c) - 60, feetY(c) + 60)) << where();
    EXPECT_FALSE(map.textBoxVisible) << "no hint in the way of the shove";
    for (int push = 0; push < 4 && feetY(c) > gridY(8, 11.8); ++push) {
        me.hold(kUp);
        me.wait(400);  // until the crate stops the hero
        me.letGo();
        ASSERT_TRUE(map.hero.collidesWith(c) || map.hero.isNear(c)) << where();
        me.tap(kReturn);
        EXPECT_EQ(map.hero.state, HeroState::Push) << "push " << push << " " << where();
        me.wait(1000);
    }
    EXPECT_GT(feetX(c), crateX0 + 150) << "the crate went up the passage";
    EXPECT_LT(feetY(c), gridY(8, 12.5));
    // Round the crate and across the hall to the rail's passage.
    ASSERT_TRUE(me.walkToCell(11, 13.6)) << where();
    ASSERT_TRUE(me.walkToCell(12.4, 8.5)) << where();
    EXPECT_FALSE(map.textBoxVisible);

    // The rail: walk into it (it stops a walk), then jump it.
    me.hold(kRight);
    me.wait(600);
    const float before = me.fx();
    EXPECT_LT(before, gridX(15, 8.5)) << "the rail lets nobody walk through";
    me.map.keyPressed(kJump);
    EXPECT_EQ(map.hero.state, HeroState::Jump);
    me.wait(900);
    me.letGo();
    me.wait(100);
    EXPECT_GT(me.fx(), before + 120) << "the jump carried the hero over the rail " << where();
    EXPECT_EQ(map.hero.state, HeroState::Walk);
    EXPECT_FALSE(map.hero.dead);

    // Through the door hall and down into the engine room to the lever.
    ASSERT_TRUE(me.walkToCell(20, 10)) << where();
    ASSERT_TRUE(me.walkToCell(24.5, 13.5)) << where();
    ASSERT_TRUE(me.walkToCell(24.5, 18.5)) << where();
    ASSERT_TRUE(me.walkToCell(24, 20.8)) << where();
    const vQKNPC& l = map.npcs[lever];
    ASSERT_TRUE(me.walkTo(feetX(l), feetY(l) + 45)) << where();
    EXPECT_GE(map.npcs[door].alpha, 0.1f) << "the door is shut until the lever";
    me.tap(kReturn);
    EXPECT_EQ(map.globals[0], 1);
    EXPECT_EQ(map.npcs[lever].animation, 1);
    EXPECT_LT(map.npcs[door].alpha, 0.1f);

    // Back up to the door hall and into the open door: it saves the Yard's
    // entry point in the slot and asks for the reload.
    ASSERT_TRUE(me.walkToCell(24, 20.8)) << where();
    ASSERT_TRUE(me.walkToCell(24.5, 18.5)) << where();
    ASSERT_TRUE(me.walkToCell(24.5, 13.5)) << where();
    const vQKNPC& d = map.npcs[door];
    ASSERT_TRUE(me.walkTo(feetX(d) - 20, feetY(d) + 80, 10)) << where();
    EXPECT_EQ(map.pendingAction, 0);
    me.hold(kUp);
    for (int i = 0; i < 60 && map.pendingAction != 3; ++i) me.frame();
    me.letGo();
    EXPECT_EQ(map.pendingAction, 3) << where();
    EXPECT_EQ(map.actionArgument, "1");
    const std::string saved = built.data.read("file1.vqk.save");
    ASSERT_EQ(saved.rfind("LEVELNAME:yard01.vqk\nLEVELPARAMS:", 0), 0u) << saved;
    const std::vector<std::string> params = ofSplitString(saved.substr(saved.find(':', 12) + 1), ",", false, false);
    ASSERT_GE(params.size(), 34u);
    EXPECT_EQ(params[2], "0") << "the Yard's entry point";
    EXPECT_EQ(params[3], "1") << "the lever's flag goes with the save";
    EXPECT_EQ(params[33], "1");
    EXPECT_GT(ofToInt(params[0]), 0);
}

}  // namespace
