// The level object: its values after construction, the setup steps in the
// application's order with what each keeps, rebuilds or resets, the value
// formats of characters, enemies, event areas and the starting point,
// malformed values, and the level fade.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestLevel.h"
#include "ofMain.h"
#include "vQKMap.h"

namespace {

// A level with a bit of everything: two people (one of them a door written
// with a blank before its kind), enemies in the low and the high slots, two
// event areas and an upper layer.
const std::vector<std::string> kLevelLines = {
    "humanreadable:Test room",
    "environment:Maps/room.png",
    "mapupper:Maps/room_upper.png",
    "collisionmap:Maps/room_col.png",
    "playerstartingpoint:300.8,200.2",
    "playerpoint0:40,50,2",
    "npc0:TALKER,120.5,80.25,32,48,Sprites/people.png,2,true,1,150",
    "npc1: DOOR,10,20,32,48,Sprites/people.png,0,FALSE,0,0",
    "npc3:NONE",
    "npc4:",
    "npc6:POTION,1,2,32,48,Sprites/people.png,1,1,0,90,extra,fields",
    "enemy0:SLIME,500,600,32,32,Sprites/slime.png,0,true,0,200",
    "enemy12:SLIME, 700.5, 650,32,32,Sprites/slime.png,1,TRUE,1,180,ignored",
    "enemy15:DEAD,10,10,32,32,Sprites/slime.png,0,false,0,100",
    "eventpoint0:100.5,200.75,30,40",
    "eventpoint1:NONE",
    "eventpoint2:5,6,7,8,9,10",
};

// Only the files are registered here. Each test decides when and how to load the level. The people
// sheet is 4 by 4 frames of 32 by 48, so 128 pixels wide. The slime sheet has a fifth row, which
// is the one the dead enemy shows.
class MapSetup : public ::testing::Test {
protected:
    void SetUp() override {
        level.picture("Maps/room.png", 400, 300, {120, 120, 120, 255});
        level.picture("Maps/room_upper.png", 210, 130, {10, 200, 10, 255});
        level.collision("Maps/room_col.png", TestLevel::grid(80, 60, '.'));
        level.sheet("Sprites/people.png", 4, 4, 32, 48);
        level.sheet("Sprites/slime.png", 4, 5, 32, 32);
        level.description("room.vqk", kLevelLines);
    }

    TestLevel level;
    vQKMap map;
};

// A sprite slot counts as empty when it is inactive with zero alpha and zero size.
void expectCleared(const vQKSprite& s, const char* what) {
    EXPECT_FALSE(s.active) << what;
    EXPECT_EQ(s.alpha, 0.0f) << what;
    EXPECT_EQ(s.width, 0) << what;
    EXPECT_EQ(s.height, 0) << what;
}

void expectCleared(const vQKEvent& e, const char* what) {
    EXPECT_FALSE(e.active) << what;
    EXPECT_EQ(e.xPos, 0.0f) << what;
    EXPECT_EQ(e.yPos, 0.0f) << what;
    EXPECT_EQ(e.width, 0) << what;
    EXPECT_EQ(e.height, 0) << what;
}

// Reads the first vertex colour, which shows the mesh was rebuilt with the alpha and not only the
// field. at() throws if the mesh has no colours.
float meshAlpha(const vQKSprite& s) { return s.mesh.getColors().at(0).a; }

}  // namespace

TEST(MapConstruction, FieldsStartAtTheirValues) {
    vQKMap map;
    EXPECT_EQ(map.camX, 0.0f);
    EXPECT_EQ(map.camY, 0.0f);
    EXPECT_EQ(map.camZ, 0.0f);
    EXPECT_EQ(map.upperLayer.width, 256);
    EXPECT_EQ(map.upperLayer.alpha, 1.0f);
    EXPECT_EQ(map.textBox.width, 256);
    EXPECT_FALSE(map.subBarImage.isAllocated());
    EXPECT_FALSE(map.healthOverlay.isAllocated());
    EXPECT_FALSE(map.staminaOverlay.isAllocated());
    for (const ofImage& icon : map.itemIcons) EXPECT_FALSE(icon.isAllocated());
    EXPECT_EQ(map.currentScript, "");
    // The emitter starts at 0 here, not at the -1 that CLEAR leaves.
    EXPECT_EQ(map.scriptEmitter, 0);
    EXPECT_EQ(map.resumeLine, 0);
    EXPECT_EQ(map.savedEmitterRow, 0);
    EXPECT_FALSE(map.waitingForButton);
    EXPECT_FALSE(map.textBoxVisible);
    for (const std::string& line : map.textLines) EXPECT_EQ(line, "");
    for (const vQKNPC& npc : map.npcs) {
        EXPECT_FALSE(npc.active);
        EXPECT_EQ(npc.targetX, -1.0f);
    }
    for (const vQKEnemy& enemy : map.enemies) EXPECT_EQ(enemy.health, 1);
    for (const vQKEvent& event : map.events) expectCleared(event, "event after construction");
    for (int v : map.counters) EXPECT_EQ(v, 0);
    for (int v : map.itemStates) EXPECT_EQ(v, 0);
    // Globals start at 0 at construction. Loading a level sets them to -1, as the reload test
    // shows.
    for (int v : map.globals) EXPECT_EQ(v, 0);
    EXPECT_EQ(map.saveSlot, 0);
    EXPECT_EQ(map.hero.health, 40);
}

// Only loadEnvironment, setUpTeleports, setUpNPCs and finishSetUp advance setupStep, giving 1, 2,
// 3 and 4. The scene size is known by step 2.
TEST_F(MapSetup, StepsRunInTheApplicationsOrderAndCountTheSteps) {
    map.loadEnvironment("room.vqk");
    EXPECT_EQ(map.setupStep, 1);
    map.setUpEnemies();
    EXPECT_EQ(map.setupStep, 1) << "setUpEnemies leaves the step";
    map.setUpTeleports();
    EXPECT_EQ(map.setupStep, 2);
    EXPECT_EQ(map.sceneWidth, 400);
    EXPECT_EQ(map.sceneHeight, 300);
    map.setUpEvents();
    EXPECT_EQ(map.setupStep, 2) << "setUpEvents leaves the step";
    map.setUpNPCs();
    EXPECT_EQ(map.setupStep, 3);
    map.finishSetUp();
    EXPECT_EQ(map.setupStep, 4);
    EXPECT_NE(map.collisionPixels, nullptr);
}

TEST_F(MapSetup, HeroStartsAtTheWholeStartingPoint) {
    loadTestLevel(map, "room.vqk");
    EXPECT_EQ(map.hero.xPos, 300.0f) << "300.8 reads as 300";
    EXPECT_EQ(map.hero.yPos, 200.0f) << "200.2 reads as 200";
    // The hero uses 256 by 256 frames from eight sheets, each 1280 wide. Sheets 8 and 9 stay
    // empty, and frameDuration takes sheet 0's 220.
    EXPECT_EQ(map.hero.width, 256);
    EXPECT_EQ(map.hero.height, 256);
    EXPECT_EQ(map.hero.alpha, 1.0f);
    EXPECT_EQ(map.hero.animation, 0);
    EXPECT_EQ(map.hero.frame, 0);
    EXPECT_FALSE(map.hero.animated);
    const int durations[8] = {220, 220, 200, 220, 220, 230, 260, 400};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(map.hero.sheetFrameDurations[i], durations[i]) << "sheet " << i;
        EXPECT_EQ(map.hero.sheets[i].getWidth(), 1280.0f) << "sheet " << i << " loaded";
    }
    EXPECT_FALSE(map.hero.sheets[8].isAllocated());
    EXPECT_FALSE(map.hero.sheets[9].isAllocated());
    EXPECT_EQ(map.hero.frameDuration, 220);
}

TEST_F(MapSetup, CharactersComeFromTheirLinesByPosition) {
    loadTestLevel(map, "room.vqk");

    // The fields in order are kind, x, y, width, height, sheet, row, animated, loop start frame
    // and frame duration. Positions keep fractions, unlike the hero's starting point.
    const vQKNPC& talker = map.npcs[0];
    EXPECT_EQ(talker.kind, "TALKER");
    EXPECT_EQ(talker.xPos, 120.5f) << "fractions stay in x";
    EXPECT_EQ(talker.yPos, 80.25f) << "and in y";
    EXPECT_EQ(talker.width, 32);
    EXPECT_EQ(talker.height, 48);
    EXPECT_EQ(talker.image.getWidth(), 128.0f);
    EXPECT_EQ(talker.animation, 2);
    EXPECT_TRUE(talker.animated);
    EXPECT_EQ(talker.loopStartFrame, 1);
    EXPECT_EQ(talker.frameDuration, 150);
    // The timer starts one below the duration, so 150 gives 149.
    EXPECT_EQ(talker.frameTimer, 149);
    EXPECT_TRUE(talker.active);
    EXPECT_EQ(talker.alpha, 1.0f);
    EXPECT_EQ(meshAlpha(talker), 1.0f) << "the quad is rebuilt with the alpha";

    // Not trimmed: a blank before DOOR makes a talking character.
    EXPECT_EQ(map.npcs[1].kind, " DOOR");
    EXPECT_FALSE(map.npcs[1].animated) << "FALSE reads false";
    EXPECT_TRUE(map.npcs[1].active);

    // More fields than ten: the first ten count.
    EXPECT_EQ(map.npcs[6].kind, "POTION");
    EXPECT_TRUE(map.npcs[6].animated) << "1 reads true";
    EXPECT_EQ(map.npcs[6].frameDuration, 90);

    // Slot 2 is absent, slot 3 is NONE, slot 4 has an empty value, and slots 5 and 7 to 9 are
    // absent. All of them end up empty.
    for (int i : {2, 3, 4, 5, 7, 8, 9}) {
        EXPECT_EQ(map.npcs[i].kind, "") << "npc " << i;
        expectCleared(map.npcs[i], ("npc " + std::to_string(i)).c_str());
    }

    const vQKEnemy& slime = map.enemies[0];
    EXPECT_EQ(slime.kind, "SLIME");
    EXPECT_TRUE(slime.hostile);
    // After setup an enemy has health 2, not the 1 it had at construction.
    EXPECT_EQ(slime.health, 2);
    EXPECT_EQ(slime.xPos, 500.0f);
    EXPECT_TRUE(slime.active);
    EXPECT_EQ(slime.alpha, 1.0f);

    // The high slots read like the low ones; blanks before numbers are skipped.
    const vQKEnemy& high = map.enemies[12];
    EXPECT_EQ(high.kind, "SLIME");
    EXPECT_EQ(high.xPos, 700.5f);
    EXPECT_EQ(high.yPos, 650.0f);
    EXPECT_EQ(high.animation, 1);
    EXPECT_EQ(high.frameDuration, 180);
    EXPECT_TRUE(high.active);

    // The kind DEAD marks the enemy dead, yet it stays active and drawn.
    const vQKEnemy& dead = map.enemies[15];
    EXPECT_TRUE(dead.dead);
    EXPECT_EQ(dead.animation, 4) << "a sheet with a dying row shows it";
    EXPECT_TRUE(dead.active);

    // Slot 0 is checked above, and slots 12 and 15 are the other given enemies.
    for (int i = 1; i < 16; ++i) {
        if (i == 12 || i == 15) continue;
        EXPECT_FALSE(map.enemies[i].active) << "enemy " << i;
        EXPECT_EQ(map.enemies[i].kind, "") << "enemy " << i;
    }
}

TEST_F(MapSetup, EventAreasComeFromTheirLines) {
    loadTestLevel(map, "room.vqk");
    EXPECT_TRUE(map.events[0].active);
    // Event areas read x, y, width and height. Positions keep fractions, and NONE or an absent key
    // leave the area empty.
    EXPECT_EQ(map.events[0].xPos, 100.5f);
    EXPECT_EQ(map.events[0].yPos, 200.75f);
    EXPECT_EQ(map.events[0].width, 30);
    EXPECT_EQ(map.events[0].height, 40);
    expectCleared(map.events[1], "NONE");
    EXPECT_TRUE(map.events[2].active) << "more than four fields: the first four count";
    EXPECT_EQ(map.events[2].xPos, 5.0f);
    EXPECT_EQ(map.events[2].height, 8);
    for (int i = 3; i < 10; ++i) expectCleared(map.events[i], "absent");
}

TEST_F(MapSetup, PicturesCameraAndTextBox) {
    // Whatever the text box held before, setup makes it the 1024 x 140 panel
    // at alpha 0 with a dynamic buffer.
    map.textBox.width = 7;
    map.textBox.alpha = 0.8f;
    map.textBox.staticMesh = false;
    loadTestLevel(map, "room.vqk");

    // The HUD pictures load during setup with fixed sizes, and only item icon 5 is loaded.
    EXPECT_EQ(map.subBarImage.getWidth(), 780.0f);
    EXPECT_EQ(map.healthOverlay.getWidth(), 230.0f);
    EXPECT_EQ(map.healthOverlay.getHeight(), 23.0f);
    EXPECT_EQ(map.staminaOverlay.getHeight(), 24.0f);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(map.itemIcons[k].isAllocated(), k == 5) << "item icon " << k;
    }
    EXPECT_EQ(map.itemIcons[5].getWidth(), 34.0f);

    EXPECT_EQ(map.textBox.width, 1024);
    EXPECT_EQ(map.textBox.height, 140);
    EXPECT_EQ(map.textBox.alpha, 0.0f);
    EXPECT_EQ(meshAlpha(map.textBox), 0.0f);
    EXPECT_EQ(map.textBox.image.getWidth(), 1024.0f);
    EXPECT_EQ(map.textBox.vbo.getUsage(), GL_DYNAMIC_DRAW);

    // The upper layer: the whole picture as one static frame at the origin.
    EXPECT_TRUE(map.upperLayer.staticMesh);
    EXPECT_EQ(map.upperLayer.vbo.getUsage(), GL_STATIC_DRAW);
    EXPECT_EQ(map.upperLayer.width, 210);
    EXPECT_EQ(map.upperLayer.height, 130);
    EXPECT_EQ(map.upperLayer.alpha, 1.0f);
    EXPECT_EQ(map.upperLayer.frame, 0);
    EXPECT_EQ(map.upperLayer.animation, 0);
    EXPECT_EQ(map.upperLayer.xPos, 0.0f);
    EXPECT_EQ(map.upperLayer.yPos, 0.0f);

    // One scene pixel to one window pixel for the 1024 x 768 window.
    const ofVec3f at = map.camera.getPosition();
    EXPECT_FLOAT_EQ(at.x, 512.0f);
    EXPECT_FLOAT_EQ(at.y, 384.0f);
    // The camera sits at the window centre (512, 384) at 384 / tan(30°) ≈ 665.1, so half the
    // 768-pixel height fills half of a 60° vertical view.
    EXPECT_NEAR(at.z, 384.0 / std::tan(30.0 * 3.14159265358979 / 180.0), 0.01);
}

// A new level resets the story values and every sprite and area. The script state, the text lines
// and saveSlot come through unchanged.
TEST_F(MapSetup, ReloadResetsTheStoryAndKeepsTheScriptState) {
    loadTestLevel(map, "room.vqk");
    map.globals.fill(1);
    map.counters.fill(7);
    map.itemStates.fill(2);
    map.saveSlot = 2;
    map.currentScript = "talk.vqs";
    map.scriptEmitter = 4;
    map.resumeLine = 9;
    map.savedEmitterRow = 3;
    map.waitingForButton = true;
    map.textBoxVisible = true;
    map.textLines[2] = "Still here";
    map.hero.health = 3;
    map.hero.xPos = 999;

    // The next level has no upper layer of its own, no characters and no areas.
    level.description("bare.vqk", {"environment:Maps/room.png", "mapupper:NONE", "playerstartingpoint:5,6"});
    map.loadEnvironment("bare.vqk");
    map.setUpEnemies();
    map.setUpTeleports();
    // The flags are already reset once setUpTeleports has run, before events and NPCs are set up.
    for (int v : map.globals) EXPECT_EQ(v, -1);
    for (int v : map.counters) EXPECT_EQ(v, 0);
    for (int v : map.itemStates) EXPECT_EQ(v, 0);
    map.setUpEvents();
    map.setUpNPCs();
    map.finishSetUp();
    map.setup(false, false);

    EXPECT_EQ(map.saveSlot, 2) << "the slot comes from the parameter line, not from setup";
    EXPECT_EQ(map.currentScript, "talk.vqs");
    EXPECT_EQ(map.scriptEmitter, 4);
    EXPECT_EQ(map.resumeLine, 9);
    EXPECT_EQ(map.savedEmitterRow, 3);
    EXPECT_TRUE(map.waitingForButton);
    EXPECT_TRUE(map.textBoxVisible);
    EXPECT_EQ(map.textLines[2], "Still here");
    EXPECT_EQ(map.textBox.alpha, 0.0f) << "the panel fades in again from 0";

    EXPECT_EQ(map.hero.health, 40) << "the hero is cleared";
    EXPECT_EQ(map.hero.xPos, 5.0f);
    EXPECT_EQ(map.hero.yPos, 6.0f);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(map.npcs[i].active) << "npc " << i;
        EXPECT_FALSE(map.npcs[i].image.isAllocated()) << "npc " << i << " keeps the last level's picture";
        EXPECT_FALSE(map.events[i].active) << "event " << i;
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_FALSE(map.enemies[i].active) << "enemy " << i;
        EXPECT_FALSE(map.enemies[i].image.isAllocated()) << "enemy " << i << " keeps the last level's picture";
    }

    // No upper layer named: the old one stays as it was (and is not drawn).
    EXPECT_EQ(map.upperLayerPath, "");
    EXPECT_EQ(map.upperLayer.width, 210);
    EXPECT_TRUE(map.upperLayer.staticMesh);
}

TEST_F(MapSetup, SetAlphaFadesBackgroundUpperLayerAndHeroOnly) {
    loadTestLevel(map, "room.vqk");
    // The text box is set to 0.3 and rebuilt first, so an unchanged 0.3 shows that setAlpha left
    // it alone.
    map.textBox.alpha = 0.3f;
    map.textBox.updateMesh();

    map.setAlpha(0.5f);
    EXPECT_EQ(map.sceneAlpha, 0.5f);
    // The background quad, the upper layer and the hero each get the new alpha in both field and
    // mesh.
    EXPECT_EQ(map.quadMesh.getColors().at(0).a, 0.5f) << "background quad rebuilt";
    EXPECT_EQ(map.upperLayer.alpha, 0.5f);
    EXPECT_EQ(meshAlpha(map.upperLayer), 0.5f);
    EXPECT_EQ(map.hero.alpha, 0.5f);
    EXPECT_EQ(meshAlpha(map.hero), 0.5f);

    EXPECT_EQ(map.npcs[0].alpha, 1.0f);
    EXPECT_EQ(meshAlpha(map.npcs[0]), 1.0f);
    EXPECT_EQ(map.enemies[0].alpha, 1.0f);
    EXPECT_EQ(map.textBox.alpha, 0.3f);
    EXPECT_EQ(meshAlpha(map.textBox), 0.3f);
}

// NPC and enemy lines need ten fields and event lines four. A shorter value empties its slot with
// one console line naming the file, the key and the quoted value. A missing starting point puts
// the hero at the origin with its own line.
TEST_F(MapSetup, ShortValuesLeaveTheirSlotsEmptyWithOneLineEach) {
    level.description("short.vqk", {
                                       "environment:Maps/room.png",
                                       "npc2:TALKER,1,2,32,48,Sprites/people.png,0,true,0",
                                       "enemy11:SLIME,1,2",
                                       "eventpoint4:1,2,3",
                                       "npc5:TALKER,1,2,32,48,Sprites/people.png,0,true,0,100",
                                   });
    // A slot that held a character on the last level is emptied too.
    loadTestLevel(map, "room.vqk");
    ASSERT_TRUE(map.npcs[0].active);

    testing::internal::CaptureStderr();
    loadTestLevel(map, "short.vqk");
    const std::string console = testing::internal::GetCapturedStderr();

    expectCleared(map.npcs[2], "npc with nine fields");
    expectCleared(map.enemies[11], "enemy with three fields");
    expectCleared(map.events[4], "event with three fields");
    EXPECT_FALSE(map.npcs[0].active);
    EXPECT_TRUE(map.npcs[5].active) << "a good line beside the bad ones";
    EXPECT_EQ(map.hero.xPos, 0.0f) << "no starting point: the origin";
    EXPECT_EQ(map.hero.yPos, 0.0f);
    EXPECT_EQ(map.hero.alpha, 1.0f);

    // One line for each: the description, the key and the value.
    std::vector<std::string> lines;
    // Only lines naming short.vqk are counted, so console output from other sources does not
    // change the count.
    for (const std::string& l : ofSplitString(console, "\n")) {
        if (l.find("short.vqk") != std::string::npos) lines.push_back(l);
    }
    ASSERT_EQ(lines.size(), 4u) << console;
    // A line matches when it holds the key and the value wrapped in double quotes. For the missing
    // starting point the value is empty, which matches "".
    auto mentions = [&lines](const std::string& key, const std::string& value) {
        for (const std::string& l : lines) {
            if (l.find(key) != std::string::npos && l.find("\"" + value + "\"") != std::string::npos) return true;
        }
        return false;
    };
    EXPECT_TRUE(mentions("npc2", "TALKER,1,2,32,48,Sprites/people.png,0,true,0")) << console;
    EXPECT_TRUE(mentions("enemy11", "SLIME,1,2")) << console;
    EXPECT_TRUE(mentions("eventpoint4", "1,2,3")) << console;
    EXPECT_TRUE(mentions("playerstartingpoint", "")) << console;
}

TEST_F(MapSetup, MissingDescriptionLoadsAnEmptyLevel) {
    // A missing description still runs all four steps and yields an empty level, with the text box
    // and item icons set up as usual.
    testing::internal::CaptureStderr();
    loadTestLevel(map, "nowhere.vqk");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(map.setupStep, 4);
    EXPECT_EQ(map.hero.xPos, 0.0f);
    for (const vQKNPC& npc : map.npcs) EXPECT_FALSE(npc.active);
    for (const vQKEnemy& enemy : map.enemies) EXPECT_FALSE(enemy.active);
    for (const vQKEvent& event : map.events) EXPECT_FALSE(event.active);
    EXPECT_EQ(map.textBox.width, 1024);
    EXPECT_TRUE(map.itemIcons[5].isAllocated());
}

// A row or frame times the frame size, and the frame timer against the frame
// duration, are int arithmetic: a number out of their reach comes in at the
// nearest end of its range with one console line, and the ends themselves
// stay as written. Each case is a character slot of one level.
TEST_F(MapSetup, CharacterNumbersOutOfRangeComeInAtTheNearestEndWithOneLineEach) {
    struct Case {
        const char* key;
        const char* size;  // width, height
        const char* rest;  // row, animated, loop start frame, frame duration
        int width, height, row, loopStart, duration;
        int lines;
    };
    // Row and loop start come in at 16383, width and height at 16384, and duration at 3600000.
    // Negative numbers come in at 0. npc6 holds five negative numbers and so gets five lines. npc7
    // is written at the ends themselves and gets none. The 20-digit height is treated like
    // 2147483647.
    const std::vector<Case> cases = {
        {"npc0", "32,48", "99999999,true,0,10", 32, 48, 16383, 0, 10, 1},
        {"npc1", "32,48", "0,true,10000000,10", 32, 48, 0, 16383, 10, 1},
        {"npc2", "32,48", "0,true,0,-2147483648", 32, 48, 0, 0, 0, 1},
        {"npc3", "32,48", "0,true,0,2147483647", 32, 48, 0, 0, 3600000, 1},
        {"npc4", "2147483647,48", "0,true,2,10", 16384, 48, 0, 2, 10, 1},
        {"npc5", "32,99999999999999999999", "3,true,0,10", 32, 16384, 3, 0, 10, 1},
        {"npc6", "-5,-7", "-1,true,-3,-20", 0, 0, 0, 0, 0, 5},
        {"npc7", "16384,16384", "16383,true,16383,3600000", 16384, 16384, 16383, 16383, 3600000, 0},
        {"npc8", "0,0", "0,false,0,0", 0, 0, 0, 0, 0, 0},
        {"enemy3", "32,32", "99999999,true,10000000,2147483647", 32, 32, 16383, 16383, 3600000, 3},
    };
    vQKEnemy& enemy = map.enemies[3];
    auto character = [&](const std::string& key) -> vQKSprite& {
        // The last digit picks the NPC slot, which works because the NPC keys run only from npc0
        // to npc8.
        return key == "enemy3" ? static_cast<vQKSprite&>(enemy) : map.npcs[key.back() - '0'];
    };
    std::vector<std::string> lines = {"environment:Maps/room.png", "playerstartingpoint:300,200"};
    for (const Case& c : cases) {
        const std::string kind = std::string(c.key) == "enemy3" ? "SLIME" : "TALKER";
        // Every character stands at 1000,1000 on the people sheet. Only the size and the four
        // trailing numbers differ between cases.
        lines.push_back(std::string(c.key) + ":" + kind + ",1000,1000," + c.size + ",Sprites/people.png," + c.rest);
    }
    level.description("numbers.vqk", lines);

    // The manual clock makes each of the eight 20 ms steps pass a 10 ms frame duration the same
    // way on every run.
    ofUseManualClock(1000);
    testing::internal::CaptureStderr();
    loadTestLevel(map, "numbers.vqk");
    const std::string console = testing::internal::GetCapturedStderr();

    // The frames run on: past the last of the sheet's four columns each wraps
    // to its loop start.
    for (int step = 0; step < 8; ++step) {
        ofAdvanceClockMillis(20);
        for (vQKNPC& npc : map.npcs) npc.update();
        enemy.update();
    }
    ofUseRealClock();
    // With the loop start at 16383, the frame wraps back to 16383. The texture x of 32 × 16383 =
    // 524256 shows the product was kept exactly.
    EXPECT_EQ(map.npcs[1].frame, 16383);
    EXPECT_EQ(map.npcs[1].mesh.getTexCoords().at(0).x, 32.0f * 16383);
    // Row 16383 gives a texture y of 48 × 16383 = 786384.
    EXPECT_EQ(map.npcs[0].mesh.getTexCoords().at(0).y, 48.0f * 16383);

    for (const Case& c : cases) {
        const std::string key = c.key;
        const vQKSprite& s = character(key);
        EXPECT_TRUE(s.active) << key;
        EXPECT_EQ(s.width, c.width) << key;
        EXPECT_EQ(s.height, c.height) << key;
        EXPECT_EQ(s.animation, c.row) << key;
        EXPECT_EQ(s.loopStartFrame, c.loopStart) << key;
        EXPECT_EQ(s.frameDuration, c.duration) << key;
        int said = 0;
        for (const std::string& l : ofSplitString(console, "\n")) {
            // A console line counts when it names the file and the key followed by a blank.
            if (l.find("numbers.vqk") != std::string::npos && l.find(key + " ") != std::string::npos) ++said;
        }
        EXPECT_EQ(said, c.lines) << key << ":\n" << console;
    }
}
