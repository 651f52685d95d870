// A level played through on the test clock with key events only: a switch
// opens a door, a potion heals, a crate is pushed, a dialogue is talked
// through, a slime is struck until it fades, and the opened door saves the
// game and asks for the reload.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TestLevel.h"
#include "ofUtils.h"
#include "vQKMap.h"

namespace {

const int kLeft = 356, kUp = 357, kRight = 358, kDown = 359;
const int kReturn = 13, kSword = 120;
const int kSlime = 0;  // enemy slot
const int kSwitch = 1, kDoor = 5, kPotion = 2, kCrate = 3, kElder = 4;  // character slots

int rowOfKey(int key) {
    switch (key) {
        case kDown: return 0;
        case kRight: return 1;
        case kUp: return 2;
        default: return 3;
    }
}

class Playthrough : public ::testing::Test {
protected:
    void SetUp() override {
        ofUseManualClock(5000);
        ofSeedRandom(3);
        for (const char* effect : {"sword.mp3", "door_open.mp3", "potion_take.mp3", "yelbor_get_hit.mp3"})
            level.data.copyFromBuiltData(std::string("Sound/") + effect);
        level.picture("Maps/yard.png", 1600, 1600, {70, 110, 60, 255});
        // Open ground with a wall of red along the far left; the edges of the
        // image hold everyone inside the yard.
        std::vector<std::string> cells = TestLevel::grid(320, 320, '.');
        for (int r = 0; r < 320; ++r)
            for (int c = 0; c < 12; ++c) cells[r][c] = 'r';
        level.collision("Maps/yard_col.png", cells);
        level.sheet("Sprites/thing.png", 2, 5, 256, 256);
        level.data.write("Scripts/elder.txt",
                         "DO_NOT_MOVE\n"
                         "TURN_EMITTING_SPRITE_TO_HERO\n"
                         "SHOW_TEXTBOX\n"
                         "TEXTBOX_TEXT:Welcome, traveller.\xC2\xA3The slime has been at my goats.\n"
                         "WAIT_FOR_BUTTON\n"
                         "TEXTBOX_TEXT:Your door stands open.\n"
                         "WAIT_FOR_BUTTON\n"
                         "HIDE_TEXTBOX\n"
                         "TURN_EMITTING_SPRITE_BACK\n"
                         "MOVE_AGAIN\n"
                         "CLEAR\n");
        level.data.write("Scripts/yard_door.txt", "SAVE:tech02.vqk,1\nTELEPORT\n");
        // Each stop lies on a diagonal from where the hero stands near the last one.
        level.description("yard.vqk", {
            "environment:Maps/yard.png",
            "collisionmap:Maps/yard_col.png",
            "mapupper:NONE",
            "scrolling:TRUE",
            "playerstartingpoint:200,200",
            "playerpoint0:200,200,1",
            "npc1:DOOR_SWITCH,450,450,256,256,Sprites/thing.png,0,false,0,200",
            "npc1script:2,5",
            "npc2:POTION,650,124,256,256,Sprites/thing.png,0,false,0,200",
            "npc2script:3",
            "npc3:PUSHANDPULLABLE,850,450,256,256,Sprites/thing.png,0,false,0,200",
            "npc4:Elder,539,739,256,256,Sprites/thing.png,0,true,0,200",
            "npc4script:elder.txt",
            "npc5:DOOR,1400,606,256,256,Sprites/thing.png,0,false,0,200",
            "npc5script:yard_door.txt",
            "enemy0:SLIME,1226,1300,256,256,Sprites/thing.png,0,true,0,200",
        });
        loadTestLevel(map, "yard.vqk", false, true);
        // Slot 2, a wounded hero at player point 0, every flag unset.
        std::string line = "20,40,0,";
        for (int i = 0; i < 20; ++i) line += "-1,";
        line += "0,0,0,0,0,0,0,0,0,0,2,";
        map.applyParameters(line);
    }

    void TearDown() override {
        map.effectsPlayer.stop();
        ofUseRealClock();
    }

    void frame() {
        ofAdvanceClockMillis(16);
        map.update();
    }

    // A held arrow key repeats; turning lets the old key go first.
    void hold(int key) {
        if (held != key) letGo();
        held = key;
        map.keyPressed(key);
    }
    void letGo() {
        if (held >= 0) map.keyReleased(held);
        held = -1;
    }

    int keyToward(const vQKSprite& target) const {
        const float dx = target.xPos - map.hero.xPos;
        const float dy = target.yPos - map.hero.yPos;
        if (dx >= 0) return dy >= 0 ? kRight : kUp;
        return dy >= 0 ? kDown : kLeft;
    }

    // Walks along the diagonals toward the target, a key repeat every other
    // frame, until done() holds; false if it never does within the time.
    bool walkToward(const vQKSprite& target, const std::function<bool()>& done, int maxMillis = 20000) {
        for (int t = 0; t < maxMillis; t += 32) {
            if (done()) {
                letGo();
                return true;
            }
            hold(keyToward(target));
            frame();
            frame();
        }
        letGo();
        return done();
    }

    void button() {
        map.keyPressed(kReturn);
        frame();
        frame();
        map.keyReleased(kReturn);
        frame();
    }

    void frames(int millis) {
        for (int t = 0; t < millis; t += 16) frame();
    }

    TestLevel level;
    vQKMap map;
    int held = -1;
};

TEST_F(Playthrough, SwitchDoorPotionCrateDialogueSlimeAndOutThroughTheDoor) {
    vQKPlayableChar& hero = map.hero;
    vQKNPC& lever = map.npcs[kSwitch];
    vQKNPC& door = map.npcs[kDoor];
    vQKNPC& potion = map.npcs[kPotion];
    vQKNPC& crate = map.npcs[kCrate];
    vQKNPC& elder = map.npcs[kElder];
    vQKEnemy& slime = map.enemies[kSlime];
    ASSERT_EQ(hero.health, 20);
    ASSERT_EQ(map.saveSlot, 2);
    ASSERT_FLOAT_EQ(door.alpha, 1.0f);

    // The switch opens the door.
    ASSERT_TRUE(walkToward(lever, [&] { return hero.isNear(lever); }));
    button();
    EXPECT_EQ(map.globals[2], 1);
    EXPECT_EQ(lever.animation, 1);
    EXPECT_FLOAT_EQ(door.alpha, 0.001f);

    // The potion heals and is gone.
    ASSERT_TRUE(walkToward(potion, [&] { return hero.isNear(potion); }));
    button();
    EXPECT_EQ(hero.health, 40);
    EXPECT_EQ(map.globals[3], 1);
    EXPECT_FALSE(potion.active);

    // The crate slides along the hero's facing diagonal with it.
    ASSERT_TRUE(walkToward(crate, [&] { return hero.isNear(crate); }));
    const float crateX = crate.xPos, crateY = crate.yPos;
    const int row = hero.animation;
    map.keyPressed(kReturn);
    map.keyReleased(kReturn);
    ASSERT_EQ(hero.state, HeroState::Push);
    frames(1000);
    EXPECT_EQ(hero.state, HeroState::Walk);
    const float along[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    EXPECT_NEAR((crate.xPos - crateX) * along[row][0], 50, 6);
    EXPECT_NEAR((crate.yPos - crateY) * along[row][1], 50, 6);

    // The elder's dialogue: two pages, the hero held still meanwhile.
    ASSERT_TRUE(walkToward(elder, [&] { return hero.isNear(elder); }));
    button();
    EXPECT_TRUE(map.textBoxVisible);
    EXPECT_TRUE(hero.frozen);
    EXPECT_EQ(map.textLines[0], "Welcome, traveller.");
    EXPECT_EQ(map.textLines[1], "The slime has been at my goats.");
    EXPECT_FALSE(elder.animated) << "turned to the hero, it stands still";
    const float heroX = hero.xPos, heroY = hero.yPos;
    for (int i = 0; i < 10; ++i) hold(kLeft), frame();
    letGo();
    EXPECT_EQ(hero.xPos, heroX);
    EXPECT_EQ(hero.yPos, heroY);
    frames(800);
    EXPECT_GE(map.textBox.alpha, 1.0f) << "faded in";
    button();
    EXPECT_EQ(map.textLines[0], "Your door stands open.");
    EXPECT_TRUE(map.textBoxVisible);
    button();
    EXPECT_FALSE(map.textBoxVisible);
    EXPECT_FALSE(hero.frozen);
    EXPECT_EQ(map.currentScript, "");
    frames(1000);
    EXPECT_LE(map.textBox.alpha, 0.0f) << "faded out";

    // The slime: meet it, face it, strike until it has faded away.
    bool gone = false;
    for (int t = 0; t < 40000 && !gone; t += 32) {
        if (!slime.active) {
            gone = true;
        } else if (slime.dead || hero.state != HeroState::Walk) {
            letGo();
            frame();
            frame();
        } else if (hero.isNear(slime) && hero.animation == rowOfKey(keyToward(slime))) {
            letGo();
            map.keyPressed(kSword);
            map.keyReleased(kSword);
            frame();
            frame();
        } else {
            hold(keyToward(slime));
            frame();
            frame();
        }
    }
    ASSERT_TRUE(gone);
    EXPECT_TRUE(slime.dead);
    EXPECT_LT(slime.alpha, 0.021f);
    EXPECT_GT(hero.health, 0);

    // Out through the opened door: its script saves and asks for the reload.
    ASSERT_TRUE(walkToward(door, [&] { return map.pendingAction == PendingAction::ReloadSlot; }));
    EXPECT_EQ(map.actionArgument, "2");
    EXPECT_TRUE(hero.isNear(door)) << "held back from the door it touched";
    const std::string saved = level.data.read("file2.vqk.save");
    std::string params = "LEVELPARAMS:" + std::to_string(hero.health) + "," + std::to_string(hero.stamina) + ",1,";
    for (int i = 0; i < 20; ++i) params += (i == 2 || i == 3) ? "1," : "-1,";
    params += "0,0,0,0,0,0,0,0,0,0,2,";
    EXPECT_EQ(saved, "LEVELNAME:tech02.vqk\n" + params);

    // The view followed the hero across the yard.
    EXPECT_NEAR(map.camX, hero.xPos + 128, 200);
    EXPECT_NEAR(map.camY, hero.yPos + 128, 200);
}

}  // namespace
