// The save slot a level writes, and the parameter line it applies.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "TestData.h"
#include "TestLevel.h"
#include "ofUtils.h"
#include "vQKConstants.h"
#include "vQKMap.h"

namespace {

// Holds the new game's parameter text without its final slot field. The tests append the slot
// themselves: adding "2" gives a line for slot 2, and adding a slot and a comma gives the form a
// save writes.
const std::string newGameParameters = vQK::kNewGameParameters;

// The text a SAVE writes after "LEVELPARAMS:", built field by field.
std::string savedParameters(int health, int stamina, int point, const std::vector<int>& rest) {
    // Builds the fields in the order health, stamina, player point, then each value of rest, every
    // one followed by a comma and no line end. For example, (25, 12, 3, {1, -1}) gives
    // "25,12,3,1,-1,".
    std::string s = std::to_string(health) + "," + std::to_string(stamina) + "," +
                    std::to_string(point) + ",";
    for (int v : rest) s += std::to_string(v) + ",";
    return s;
}

// Everything applyParameters sets, for comparing two maps.
struct Applied {
    // These cover everything a 34-field line reaches. Field 0 is health, 1 is stamina, and 2 is
    // the player point, which resolves to x, y and row. Fields 3 to 22 are the 20 globals, 23 to
    // 27 the counters, 28 to 32 the item states and 33 the slot.
    int health, stamina, saveSlot;
    float x, y;
    int row;
    std::array<int32_t, 20> globals;
    std::array<int32_t, 5> counters, itemStates;
    // Positions are compared exactly because both maps resolve them from the same player point
    // text.
    bool operator==(const Applied& o) const {
        return health == o.health && stamina == o.stamina && saveSlot == o.saveSlot && x == o.x &&
               y == o.y && row == o.row && globals == o.globals && counters == o.counters &&
               itemStates == o.itemStates;
    }
};

// Each test works on a bare map with no level loaded: its player points, position and flag arrays
// are set by hand, and the slot files go through data.
class MapSave : public ::testing::Test {
protected:
    void SetUp() override {
        // Under the manual clock, any timed hero update depends only on the explicit clock
        // advances.
        ofUseManualClock(1000);
        // What the level's setup leaves before the line is applied.
        map.playerPoints = {"100,120,1", "200,220,0", "300,320,3", "400,420,2", "", "600,620,1"};
        // 50,60 is where a hero stays when no player point, not even point 0, can be used.
        map.hero.setPosition(50.0f, 60.0f);
        map.globals.fill(-1);
        map.counters.fill(0);
        map.itemStates.fill(0);
    }
    void TearDown() override { ofUseRealClock(); }

    // Takes the same snapshot that the explicit Applied aggregates elsewhere build field by field.
    Applied applied() const {
        return {map.hero.health, map.hero.stamina, map.saveSlot, map.hero.xPos, map.hero.yPos,
                map.hero.animation, map.globals, map.counters, map.itemStates};
    }

    // A full line whose fields are given by a function of the index.
    template <class F>
    static std::string line(F value) {
        std::string s;
        // Writes exactly 34 fields, each with a trailing comma, which matches the form save
        // writes. For example, a function returning i for every index gives "0,1,2,...,33,".
        for (int i = 0; i < 34; ++i) s += std::to_string(value(i)) + ",";
        return s;
    }

    // The slot files written by save are read back through data, and data.root() is the folder
    // listed to check that no stray file is left.
    TempDataDir data;
    vQKMap map;
};

TEST_F(MapSave, SaveWritesTheLevelAndAllValuesEachFollowedByACommaAndNoLineEnd) {
    map.saveSlot = 2;
    map.hero.health = 25;
    map.hero.stamina = 12;
    map.globals[4] = 1;
    map.itemStates = {2, 0, 0, 0, 0};
    // The level name goes after LEVELNAME:, and the point index 3 becomes field 2 of LEVELPARAMS.
    map.save("tech01.vqk", 3);

    std::vector<int> rest;
    for (int i = 0; i < 20; ++i) rest.push_back(i == 4 ? 1 : -1);
    // Counters five zeros, item states {2,0,0,0,0}, then the slot 2 taken from saveSlot.
    for (int v : {0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2}) rest.push_back(v);
    EXPECT_EQ(data.read("file2.vqk.save"),
              "LEVELNAME:tech01.vqk\nLEVELPARAMS:" + savedParameters(25, 12, 3, rest));
    // The same bytes are checked again as a literal, so the test does not rest only on
    // savedParameters being right.
    EXPECT_EQ(data.read("file2.vqk.save"),
              "LEVELNAME:tech01.vqk\nLEVELPARAMS:25,12,3,-1,-1,-1,-1,1,-1,-1,-1,-1,-1,-1,-1,-1,-1,"
              "-1,-1,-1,-1,-1,-1,0,0,0,0,0,2,0,0,0,0,2,");
    // Nothing is left beside the slot, and no other slot is touched.
    std::vector<std::string> files;
    // Listing the folder shows that no temporary file is left beside the slot and that no other
    // slot file was created.
    for (const auto& entry : std::filesystem::directory_iterator(data.root()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"file2.vqk.save"});
}

TEST_F(MapSave, ASaveReplacesTheWholeSlotAndNegativeValuesAreWrittenWithTheirSign) {
    // At 500 bytes, this old content is longer than the new save, so a write that did not replace
    // the whole file would leave x's behind.
    data.write("file1.vqk.save", std::string(500, 'x'));
    map.saveSlot = 1;
    map.hero.health = -7;
    // INT32_MIN is spelled as an expression because the literal 2147483648 does not fit in an int
    // before negation.
    map.counters = {-3, 0, 12345, 0, -2147483647 - 1};
    map.save("moor02.vqk", 0);
    const std::string bytes = data.read("file1.vqk.save");
    EXPECT_EQ(bytes.find('x'), std::string::npos);
    // 33 bytes is "LEVELNAME:moor02.vqk\n" (21) plus "LEVELPARAMS:" (12).
    EXPECT_EQ(bytes.substr(0, 33), "LEVELNAME:moor02.vqk\nLEVELPARAMS:");
    EXPECT_NE(bytes.find(",-3,0,12345,0,-2147483648,"), std::string::npos) << bytes;
    // The file ends with slot 1 and its comma, with no newline after it.
    EXPECT_EQ(bytes.substr(bytes.size() - 3), ",1,");
}

TEST_F(MapSave, BothWrittenFormsApplyTheSameValues) {
    // The new game's text ends with the slot and no comma; a save's with a comma.
    vQKMap fromNewGame;
    // Both maps get the fixture's player points, so point 0 resolves to 100,120 facing row 1 in
    // each.
    fromNewGame.playerPoints = map.playerPoints;
    fromNewGame.applyParameters(newGameParameters + "2");

    map.applyParameters(newGameParameters + "2");
    map.save("tech01.vqk", 0);
    const std::string saved = data.read("file2.vqk.save");
    const std::string prefix = "LEVELNAME:tech01.vqk\nLEVELPARAMS:";
    ASSERT_EQ(saved.substr(0, prefix.size()), prefix);

    vQKMap fromSave;
    fromSave.playerPoints = map.playerPoints;
    // The saved text after the prefix has a trailing comma after the slot, while the new game's
    // text does not. This is the difference being checked.
    fromSave.applyParameters(saved.substr(prefix.size()));

    const Applied a{fromNewGame.hero.health, fromNewGame.hero.stamina, fromNewGame.saveSlot,
                    fromNewGame.hero.xPos,   fromNewGame.hero.yPos,    fromNewGame.hero.animation,
                    fromNewGame.globals,     fromNewGame.counters,     fromNewGame.itemStates};
    const Applied b{fromSave.hero.health, fromSave.hero.stamina, fromSave.saveSlot,
                    fromSave.hero.xPos,   fromSave.hero.yPos,    fromSave.hero.animation,
                    fromSave.globals,     fromSave.counters,     fromSave.itemStates};
    EXPECT_TRUE(a == b);
    // A new game: health capped at 40, stamina as the setup left it, point 0,
    // every flag unset, item 0 marked, slot 2.
    EXPECT_EQ(a.health, 40);
    EXPECT_EQ(a.stamina, 40);
    EXPECT_EQ(a.x, 100.0f);
    EXPECT_EQ(a.y, 120.0f);
    EXPECT_EQ(a.row, 1);
    for (int32_t g : a.globals) EXPECT_EQ(g, -1);
    EXPECT_EQ(a.counters, (std::array<int32_t, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(a.itemStates, (std::array<int32_t, 5>{2, 0, 0, 0, 0}));
    EXPECT_EQ(a.saveSlot, 2);
}

TEST_F(MapSave, EveryFieldLandsInItsPlace) {
    // Distinct values everywhere so a shifted field shows.
    map.applyParameters(line([](int i) {
        // Field 2 picks point 3 ("400,420,2") and field 33 picks slot 3. Every other field is
        // distinct: fields 0 and 1 give 10 and 11, and field i gives 100+i. A shift of one field
        // therefore shows up as an off-by-one value.
        if (i == 2) return 3;
        if (i == 33) return 3;
        return i < 2 ? 10 + i : 100 + i;
    }));
    EXPECT_EQ(map.hero.health, 10);
    EXPECT_EQ(map.hero.stamina, 11);
    EXPECT_EQ(map.hero.xPos, 400.0f);
    EXPECT_EQ(map.hero.yPos, 420.0f);
    EXPECT_EQ(map.hero.animation, 2);
    // Global i comes from field 3+i, so it expects 103+i. Counters start at field 23 and item
    // states at field 28.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(map.globals[i], 103 + i);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(map.counters[i], 123 + i);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(map.itemStates[i], 128 + i);
    EXPECT_EQ(map.saveSlot, 3);
}

// Health and stamina at or below 0 mean the same to the hero down to minus
// their maximum; lower still they come in at that floor with one console line,
// so that the hits to come cannot overflow.
TEST_F(MapSave, HealthIsCappedAtItsMaximumAndFloorAndTooMuchStaminaIsIgnored) {
    struct Case {
        int health, stamina;
        int wantHealth, wantStamina;
        int lines;
    };
    // Health above 40 is capped silently. Stamina above 40 is ignored, so the 17 set before stays.
    // Values from 0 down to -40 pass unchanged. Anything lower lands on -40 with one console line
    // per value: -41,-41 gives two lines, and INT32_MIN in one field gives one.
    for (const Case& c : std::vector<Case>{{0, 3, 0, 3, 0},
                                           {-5, 40, -5, 40, 0},
                                           {55, 41, 40, 17, 0},
                                           {40, -2, 40, -2, 0},
                                           {39, 100, 39, 17, 0},
                                           {-40, -40, -40, -40, 0},
                                           {-41, -41, -40, -40, 2},
                                           {INT32_MIN, 5, -40, 5, 1},
                                           {7, INT32_MIN, 7, -40, 1},
                                           {INT32_MAX, INT32_MAX, 40, 17, 0}}) {
        // Both are reset for each case so that an ignored stamina shows as exactly 17.
        map.hero.health = 30;
        map.hero.stamina = 17;
        ::testing::internal::CaptureStderr();
        map.applyParameters(line([&](int i) {
            // Field 33 is 1 so the slot is valid and adds no console line of its own. Point 0 is
            // the fixture's "100,120,1".
            return i == 0 ? c.health : i == 1 ? c.stamina : i == 33 ? 1 : 0;
        }));
        const std::string console = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(map.hero.health, c.wantHealth) << "health " << c.health;
        EXPECT_EQ(map.hero.stamina, c.wantStamina) << "stamina " << c.stamina;
        // Each console message is counted as one newline-terminated line.
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), c.lines)
            << c.health << ", " << c.stamina << ": " << console;
    }
}

TEST_F(MapSave, AHeroLoadedWithTheLowestHealthStillFallsAtTheFirstHit) {
    ::testing::internal::CaptureStderr();
    // INT32_MIN health is expected to come in at the floor of -40, so the damage below starts from
    // a value that can go lower without wrapping.
    map.applyParameters(line([](int i) { return i == 0 ? INT32_MIN : i == 33 ? 1 : 0; }));
    ::testing::internal::GetCapturedStderr();
    // A hit of 1 from a spot 10 units right of and below the hero.
    map.hero.getAttacked(1, map.hero.xPos + 10, map.hero.yPos + 10);
    EXPECT_LE(map.hero.health, 0);
    // Hurt lasts four of its frames, then the hero goes down.
    for (int t = 0; t < 60; ++t) {
        ofAdvanceClockMillis(20);
        map.hero.update();
    }
    EXPECT_EQ(map.hero.state, HeroState::Dying);
}

TEST_F(MapSave, TheHeroEntersAtThePlayerPointStillAndFacingItsRow) {
    // Starting animated with a loop start of 2 shows that applying a point resets the loop start
    // and the frame to 0 and stops the animation.
    map.hero.setAnimation(0, true, 2);
    // Point 2 is "300,320,3", so the hero should enter at 300,320 facing row 3.
    map.applyParameters(line([](int i) { return i == 2 ? 2 : i == 33 ? 1 : 0; }));
    EXPECT_EQ(map.hero.xPos, 300.0f);
    EXPECT_EQ(map.hero.yPos, 320.0f);
    EXPECT_EQ(map.hero.animation, 3);
    EXPECT_FALSE(map.hero.animated);
    EXPECT_EQ(map.hero.loopStartFrame, 0);
    EXPECT_EQ(map.hero.frame, 0);
    // A move refused before his first key press puts him back there.
    map.hero.setPosition(330.0f, 350.0f);
    // As called here, the collision response returns the hero to the entry point, because no
    // earlier position has been recorded since he entered.
    map.hero.collision(false, "");
    EXPECT_EQ(map.hero.xPos, 300.0f);
    EXPECT_EQ(map.hero.yPos, 320.0f);
}

// The hero's sheets have four facing rows; a row past them would address the
// sheet far beyond its picture (the row times the frame size).
TEST_F(MapSave, APlayerPointsRowComesInAtTheNearestFacingRowWithOneConsoleLine) {
    struct Case {
        std::string point;
        int row;
        int lines;
    };
    // Rows 0 to 3 pass as written. Row 4 and 99999999 come in as 3, while -1 and INT_MIN come in
    // as 0, each with one console line.
    for (const Case& c : std::vector<Case>{{"10,20,0", 0, 0},
                                           {"10,20,3", 3, 0},
                                           {"10,20,4", 3, 1},
                                           {"10,20,-1", 0, 1},
                                           {"10,20,99999999", 3, 1},
                                           {"10,20,-2147483648", 0, 1}}) {
        // Field 2 selects point 1, which is rewritten for each case. Field 33 selects slot 2.
        map.playerPoints[1] = c.point;
        ::testing::internal::CaptureStderr();
        map.applyParameters(line([](int i) { return i == 2 ? 1 : i == 33 ? 2 : 0; }));
        const std::string console = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(map.hero.animation, c.row) << c.point;
        EXPECT_EQ(map.hero.xPos, 10.0f) << c.point;
        // The first texture coordinate's y is the row times 256, so a clamped row keeps the sheet
        // address inside the four facing rows.
        EXPECT_EQ(map.hero.mesh.getTexCoords().at(0).y, 256.0f * c.row) << c.point;
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), c.lines) << c.point << ": " << console;
    }
}

TEST_F(MapSave, APlayerPointThatIsNotOnTheLevelFallsBackWithOneConsoleLine) {
    struct Case {
        const char* what;
        int point;
        std::string point0;
        float wantX, wantY;
    };
    // Index 6 is past the six points, and -1 is negative. Point 4 exists but is empty. Each of
    // these falls back to point 0. When point 0 also lacks a row, is empty or is not numbers, the
    // hero keeps 50,60. Every case writes exactly one console line naming slot 3.
    const std::vector<Case> cases = {
        {"index 6", 6, "100,120,1", 100, 120},
        {"index -1", -1, "100,120,1", 100, 120},
        {"empty point 4", 4, "100,120,1", 100, 120},
        {"point 0 without a row as well", 4, "100,120", 50, 60},
        {"point 0 empty as well", 99, "", 50, 60},
        {"point 0 not numbers", -3, "a,b,c", 50, 60},
    };
    for (const Case& c : cases) {
        // Resetting the position for each case lets the kept-position cases show 50,60 rather than
        // the previous case's result.
        map.hero.setPosition(50.0f, 60.0f);
        map.playerPoints[0] = c.point0;
        ::testing::internal::CaptureStderr();
        map.applyParameters(line([&](int i) { return i == 2 ? c.point : i == 33 ? 3 : 0; }));
        const std::string console = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(map.hero.xPos, c.wantX) << c.what;
        EXPECT_EQ(map.hero.yPos, c.wantY) << c.what;
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << c.what << ": " << console;
        EXPECT_NE(console.find("save slot 3"), std::string::npos) << c.what << ": " << console;
    }
    // A good point says nothing.
    ::testing::internal::CaptureStderr();
    // Point 5, "600,620,1", is a valid point, so the console must stay empty.
    map.applyParameters(line([](int i) { return i == 2 ? 5 : i == 33 ? 3 : 0; }));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(map.hero.xPos, 600.0f);
}

TEST_F(MapSave, AShortLineTakesTheNewGameValuesForWhatIsMissing) {
    map.saveSlot = 2;  // held from before; a line without field 33 keeps it
    map.hero.stamina = 17;
    // Non-zero counters show that missing fields reset them to the new game's zeros rather than
    // leaving them alone.
    map.counters = {5, 5, 5, 5, 5};
    struct Case {
        const char* what;
        std::string line;
        int health, stamina;
        float x;
        int flag0, item0;
    };
    // An empty line lands at point 0 (x 100) with health 40. "25,12,3" lands at point 3 (x 400).
    // Every missing global reads -1 and item 0 reads 2. In every case the slot already held stays
    // 2, and one console line names it.
    const std::vector<Case> cases = {
        {"empty (NEW without LEVELPARAMS)", "", 40, 17, 100, -1, 2},
        {"three values", "25,12,3", 25, 12, 400, -1, 2},
        {"up to flag 0", "25,12,3,1", 25, 12, 400, 1, 2},
        {"all but the slot", newGameParameters.substr(0, newGameParameters.size() - 1), 40, 17,
         100, -1, 2},
    };
    for (const Case& c : cases) {
        // Stamina is put back to 17 before each case so that every case starts from the same
        // stamina.
        map.hero.stamina = 17;
        ::testing::internal::CaptureStderr();
        map.applyParameters(c.line);
        const std::string console = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(map.hero.health, c.health) << c.what;
        EXPECT_EQ(map.hero.stamina, c.stamina) << c.what;
        EXPECT_EQ(map.hero.xPos, c.x) << c.what;
        EXPECT_EQ(map.globals[0], c.flag0) << c.what;
        EXPECT_EQ(map.globals[19], -1) << c.what;
        EXPECT_EQ(map.counters, (std::array<int32_t, 5>{0, 0, 0, 0, 0})) << c.what;
        EXPECT_EQ(map.itemStates, (std::array<int32_t, 5>{c.item0, 0, 0, 0, 0})) << c.what;
        EXPECT_EQ(map.saveSlot, 2) << c.what;
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << c.what << ": " << console;
        EXPECT_NE(console.find("save slot 2"), std::string::npos) << c.what << ": " << console;
    }
}

// A door switch in slot 1 opening the door in slot 2, a potion in slot 3.
class MapRestore : public MapSave {
protected:
    void SetUp() override {
        MapSave::SetUp();
        // The switch's script "4,2" is read as flag 4 and door slot 2, and the potion's script "6"
        // as flag 6.
        map.npcs[1].kind = "DOOR_SWITCH";
        map.npcScripts[1] = "4,2";
        map.npcs[2].kind = "DOOR";
        map.npcs[3].kind = "POTION";
        map.npcScripts[3] = "6";
        for (int i : {1, 2, 3}) {
            map.npcs[i].active = true;
            map.npcs[i].alpha = 1.0f;
            map.npcs[i].animation = 0;
        }
        // An inactive, half-faded switch makes a restore visible in both active and alpha.
        map.npcs[1].active = false;  // a switch is set active when restored
        map.npcs[1].alpha = 0.5f;
    }

    void applyFlags(int flag4, int flag6) {
        // Field 3+k carries globals[k], so flags 4 and 6 are fields 7 and 9. Field 33 selects slot
        // 1.
        map.applyParameters(line([&](int i) {
            return i == 3 + 4 ? flag4 : i == 3 + 6 ? flag6 : i == 33 ? 1 : 0;
        }));
    }
};

TEST_F(MapRestore, OnlyAFlagOfExactlyOneRestoresASwitchItsDoorAndAPotion) {
    struct Case {
        int flag;
        bool restored;
    };
    // Only exactly 1 counts as set. The values 0, 2 and -1 must each leave all three NPCs as the
    // fixture left them.
    for (const Case& c : std::vector<Case>{{0, false}, {2, false}, {-1, false}, {1, true}}) {
        // SetUp is called again on the same map to reset the three NPCs before each case.
        SetUp();
        applyFlags(c.flag, c.flag);
        const vQKNPC& sw = map.npcs[1];
        const vQKNPC& door = map.npcs[2];
        const vQKNPC& potion = map.npcs[3];
        if (c.restored) {
            EXPECT_EQ(sw.animation, 1);
            EXPECT_FALSE(sw.animated);
            EXPECT_EQ(sw.alpha, 1.0f);
            EXPECT_TRUE(sw.active);
            EXPECT_FLOAT_EQ(door.alpha, 0.001f);
            // The rebuilt quad carries the door's new alpha.
            ASSERT_FALSE(door.vbo.getMesh().getColors().empty());
            // The alpha is checked in the door's vbo mesh colors, not only in its alpha field.
            EXPECT_FLOAT_EQ(door.vbo.getMesh().getColors()[0].a, 0.001f);
            EXPECT_FALSE(potion.active);
            EXPECT_EQ(potion.alpha, 1.0f);
        } else {
            EXPECT_EQ(sw.animation, 0) << c.flag;
            EXPECT_EQ(sw.alpha, 0.5f) << c.flag;
            EXPECT_FALSE(sw.active) << c.flag;
            EXPECT_EQ(door.alpha, 1.0f) << c.flag;
            EXPECT_TRUE(potion.active) << c.flag;
        }
        // The door's active flag stays true whether or not it was restored, since only its alpha
        // changes.
        EXPECT_TRUE(door.active);
    }
}

TEST_F(MapRestore, AValueNamingNoFlagOrNoDoorIsSkippedWithOneConsoleLine) {
    struct Case {
        const char* kind;
        std::string value;
    };
    // These values name flag 20 or -1, door slot 10 or -1, no door at all, an empty value or a
    // value that is not a number. Each one should skip only the NPC in slot 1.
    const std::vector<Case> cases = {
        {"DOOR_SWITCH", "20,2"}, {"DOOR_SWITCH", "-1,2"}, {"DOOR_SWITCH", "4,10"},
        {"DOOR_SWITCH", "4,-1"}, {"DOOR_SWITCH", "4"},    {"DOOR_SWITCH", ""},
        {"DOOR_SWITCH", "4,"},   {"POTION", "20"},        {"POTION", ""},
        {"POTION", "x"},
    };
    for (const Case& c : cases) {
        SetUp();
        map.npcs[1].kind = c.kind;
        map.npcScripts[1] = c.value;
        // Flag 19 is in range, and all flags are set, so the potion in slot 3 gets restored in
        // every case. This shows that one bad value does not stop the others.
        map.npcScripts[3] = "19";  // the potion of slot 3 is well formed
        ::testing::internal::CaptureStderr();
        // Fields 3 to 22 set all 20 flags to 1, so any value naming a flag in range would be
        // restored.
        map.applyParameters(line([](int i) { return i >= 3 && i < 23 ? 1 : i == 33 ? 2 : 0; }));
        const std::string console = ::testing::internal::GetCapturedStderr();
        const std::string what = std::string(c.kind) + " \"" + c.value + "\"";
        EXPECT_EQ(map.npcs[1].animation, 0) << what;
        EXPECT_EQ(map.npcs[1].alpha, 0.5f) << what;
        EXPECT_FALSE(map.npcs[1].active) << what;
        EXPECT_EQ(map.npcs[2].alpha, 1.0f) << what;
        EXPECT_FALSE(map.npcs[3].active) << what;  // the good one is still restored
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << what << ": " << console;
        EXPECT_NE(console.find("save slot 2"), std::string::npos) << what << ": " << console;
    }
}

TEST_F(MapSave, TheSlotInsideTheFileDecidesWhereTheNextSaveGoes) {
    // A slot 1 file copied to slot 3 still carries 1 in field 33.
    map.applyParameters(newGameParameters + "1");
    map.save("tech01.vqk", 0);
    EXPECT_TRUE(data.exists("file1.vqk.save"));
    EXPECT_FALSE(data.exists("file3.vqk.save"));
}

TEST_F(MapSave, ASlotNumberTheMenuDoesNotOfferKeepsTheSlotThatWasLoaded) {
    struct Case {
        const char* what;
        std::string slotField;
    };
    // In each case the slot field is 0, 4, -1, too large for an int, not a number or empty. Each
    // one keeps the slot held before, with one console line.
    const std::vector<Case> cases = {
        {"0", "0"}, {"4", "4"}, {"-1", "-1"}, {"beyond an int", "99999999999"}, {"no number", "x"}, {"empty", ""},
    };
    for (const Case& c : cases) {
        // Removing the file first proves the save below created it.
        data.remove("file2.vqk.save");
        map.saveSlot = 2;  // the slot the application loaded
        ::testing::internal::CaptureStderr();
        map.applyParameters(newGameParameters + c.slotField + ",");
        const std::string console = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(map.saveSlot, 2) << c.what;
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << c.what << ": " << console;
        EXPECT_NE(console.find("save slot 2"), std::string::npos) << c.what << ": " << console;
        map.save("yard01.vqk", 0);
        EXPECT_TRUE(data.exists("file2.vqk.save")) << c.what;
    }
    // Only the menu's slots were ever written.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(data.root()))
        files.push_back(entry.path().filename().string());
    // Only file2.vqk.save may exist, so no case let a save reach a slot file numbered from the bad
    // field.
    EXPECT_EQ(files, std::vector<std::string>{"file2.vqk.save"});
}

TEST_F(MapSave, TheCameraStartsLeftOfAndAboveTheHero) {
    // Only the camera's z is expected to survive. x and y come from the hero's entry point,
    // 200,220 for point 1, minus 128 each.
    map.camera.setPosition(512.0f, 384.0f, 665.1f);
    map.applyParameters(line([](int i) { return i == 2 ? 1 : i == 33 ? 1 : 0; }));
    EXPECT_EQ(map.camX, 200.0f - 128.0f);
    EXPECT_EQ(map.camY, 220.0f - 128.0f);
    EXPECT_FLOAT_EQ(map.camZ, 665.1f);
}

TEST_F(MapSave, ASlotThatCannotBeWrittenKeepsTheOldSaveAndSaysSoOnce) {
    // A data folder so deep that the slot's own path just fits and no
    // temporary file beside it can be named (a folder's permissions would not
    // stop a test run as root, and running out of descriptors blinds the
    // sanitizers).
    const std::string slotName = "file2.vqk.save";
    // The budget leaves room for the terminating NUL, the slash and the slot name, plus 4 bytes. A
    // name just a few bytes longer than the slot's will not fit.
    const size_t room = PATH_MAX - 1 - slotName.size() - 4;
    // The root's trailing slash is dropped so that each added folder begins with exactly one
    // slash.
    std::string deep = data.root().substr(0, data.root().size() - 1);
    // Each folder name is at most 200 bytes. The loop stops once fewer than two bytes of budget
    // remain, which would be too few for another slash and name.
    while (deep.size() + 2 <= room) {
        deep += "/" + std::string(std::min<size_t>(200, room - deep.size() - 1), 'd');
        ASSERT_TRUE(std::filesystem::create_directory(deep)) << deep.size();
    }
    // The old content ends in a newline, which save never writes, so any overwrite would show.
    const std::string old = "LEVELNAME:moor02.vqk\nLEVELPARAMS:" + newGameParameters + "2\n";
    std::ofstream(deep + "/" + slotName) << old;
    map.saveSlot = 2;
    // The data root points at the deep folder only for the one save, and is restored before any
    // check runs.
    ofSetDataPathRoot(deep + "/");
    ::testing::internal::CaptureStderr();
    map.save("tech01.vqk", 1);
    const std::string console = ::testing::internal::GetCapturedStderr();
    ofSetDataPathRoot(data.root());
    std::ifstream kept(deep + "/" + slotName);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), old);
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
    EXPECT_NE(console.find("could not be saved"), std::string::npos) << console;
    EXPECT_NE(console.find("save slot 2"), std::string::npos) << console;
    // The folder must hold exactly one entry, the old slot, so nothing was left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(deep), {}), 1) << "a temporary file was left";
}

TEST_F(MapSave, ASaveThatCannotReplaceTheSlotIsReportedAndPlayGoesOn) {
    // Something that is not a save file sits where the slot goes: the rename fails.
    data.write("file3.vqk.save/keep", "x");
    map.saveSlot = 3;
    ::testing::internal::CaptureStderr();
    map.save("tech01.vqk", 0);
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(data.read("file3.vqk.save/keep"), "x");
    // Nothing but the folder in the slot's place is left beside it.
    EXPECT_EQ(data.list(), std::vector<std::string>{"file3.vqk.save"});
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
    EXPECT_NE(console.find("save slot 3"), std::string::npos) << console;
    EXPECT_NE(console.find("could not be saved"), std::string::npos) << console;
    // Play goes on, and the next save reaches the slot.
    std::filesystem::remove_all(data.root() + "file3.vqk.save");
    ::testing::internal::CaptureStderr();
    map.save("tech01.vqk", 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(data.exists("file3.vqk.save"));
}

TEST_F(MapSave, ASaveTheDiskRefusesIsHeldAsTheBytesAGoodSaveWrites) {
    map.saveSlot = 3;
    map.hero.health = 23;
    map.hero.stamina = 9;
    map.globals[7] = 1;
    map.counters[2] = -4;
    map.save("yard01.vqk", 1);
    const std::string good = data.read("file3.vqk.save");
    // A save that reaches its file leaves nothing held.
    EXPECT_EQ(map.unsavedSlotText, "");

    data.remove("file3.vqk.save");
    data.write("file3.vqk.save/keep", "old");
    ::testing::internal::CaptureStderr();
    map.save("yard01.vqk", 1);
    ::testing::internal::GetCapturedStderr();
    // After the refused save, the held text equals the bytes a successful save wrote for the same
    // state, and unsavedSlotFile names the slot it was meant for.
    EXPECT_EQ(map.unsavedSlotText, good);
    EXPECT_EQ(map.unsavedSlotFile, "file3.vqk.save");
    EXPECT_EQ(data.read("file3.vqk.save/keep"), "old");

    // The next save that reaches its file lets go of it.
    std::filesystem::remove_all(data.root() + "file3.vqk.save");
    // A successful save clears both held fields, even for a different level and point.
    map.save("tech01.vqk", 0);
    EXPECT_EQ(map.unsavedSlotText, "");
    EXPECT_EQ(map.unsavedSlotFile, "");
}

// A kill loses nothing the page cache holds, so only the rename matters here:
// memory-backed storage, where a sync costs nothing, keeps the loop quick.
class ShmDataDir {
public:
    // The root starts as the fallback. It switches to a fresh folder under /dev/shm only when that
    // directory exists and mkdtemp succeeds. mkdtemp rewrites the X's in the string in place.
    explicit ShmDataDir(const std::string& fallback) : root_(fallback), fallback_(fallback) {
        std::string pattern = "/dev/shm/quillmoor-kill-XXXXXX";
        if (std::filesystem::is_directory("/dev/shm") && mkdtemp(pattern.data())) {
            root_ = pattern + "/";
            own_ = true;
        }
        ofSetDataPathRoot(root_);
    }
    // Restores the fallback root in every case, but removes only a folder this object created,
    // never the fallback.
    ~ShmDataDir() {
        ofSetDataPathRoot(fallback_);
        if (!own_) return;
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::string read(const std::string& name) const {
        // The file is read whole, in binary mode. If it is missing, the result is empty, which
        // counts as torn in the loop below.
        std::ifstream in(root_ + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string root_;
    std::string fallback_;
    bool own_ = false;
};

TEST_F(MapSave, AProcessKilledWhileSavingLeavesTheOldOrTheNewSaveWhole) {
    ShmDataDir shm(data.root());
    map.saveSlot = 1;
    map.hero.health = 11;
    map.save("first.vqk", 0);
    const std::string first = shm.read("file1.vqk.save");
    map.hero.health = 22;
    map.globals.fill(1);
    // The second save has a longer level name, a different point, health and all flags set, so the
    // two files differ in both length and content.
    map.save("second-level-with-a-longer-name.vqk", 5);
    const std::string second = shm.read("file1.vqk.save");
    ASSERT_NE(first, second);

    std::mt19937 random(1234);
    int torn = 0, sawFirst = 0, sawSecond = 0;
    for (int round = 0; round < 150; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The forked child inherits the map, the slot and the data root, so it saves to the same
        // file1 the parent reads.
        if (child == 0) {
            // Save the two states in turn until killed, one byte down the pipe
            // after each save.
            close(ready[0]);
            for (int n = 0;; ++n) {
                map.hero.health = n % 2 ? 22 : 11;
                map.globals.fill(n % 2 ? 1 : -1);
                map.save(n % 2 ? "second-level-with-a-longer-name.vqk" : "first.vqk", n % 2 ? 5 : 0);
                // _exit leaves the child without running the test process's exit handlers or
                // destructors.
                if (write(ready[1], "s", 1) != 1) _exit(1);
            }
        }
        close(ready[1]);
        // A random number of finished saves, then a random moment in the next.
        const int saves = std::uniform_int_distribution<int>(1, 2)(random);
        char c;
        for (int i = 0; i < saves; ++i) ASSERT_EQ(read(ready[0], &c, 1), 1);
        const int spins = std::uniform_int_distribution<int>(0, 400000)(random);
        // The volatile counter keeps the busy wait from being optimised away, so the kill lands at
        // a random point within the next save.
        for (volatile int i = 0; i < spins; i = i + 1) {
        }
        kill(child, SIGKILL);
        close(ready[0]);
        int status = 0;
        // The child is reaped before the file is read, so it can no longer be writing to it.
        waitpid(child, &status, 0);

        const std::string now = shm.read("file1.vqk.save");
        if (now == first) ++sawFirst;
        else if (now == second) ++sawSecond;
        else ++torn;
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(sawFirst + sawSecond, 150);
    // The kill moments did land between different saves.
    EXPECT_GT(sawFirst, 0);
    EXPECT_GT(sawSecond, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// On a level set up from its description, as the application loads it.

namespace {

// npc1's "4,2" ties the switch to flag 4 and the door in slot 2, and npc3's "6" ties the potion to
// flag 6. Point 3 is where the door's script saves.
const std::vector<std::string> roomLines = {
    "environment:Maps/room.png",
    "collisionmap:Maps/room_col.png",
    "mapupper:NONE",
    "playerstartingpoint:300,200",
    "playerpoint0:120,140,1",
    "playerpoint3:400,420,2",
    "npc0:Warden,200,150,32,48,Sprites/people.png,0,true,0,150",
    "npc0script:warden.txt",
    "npc1:DOOR_SWITCH,60,60,32,48,Sprites/people.png,0,false,0,0",
    "npc1script:4,2",
    "npc2:DOOR,100,40,32,48,Sprites/people.png,0,false,0,0",
    "npc2script:door.txt",
    "npc3:POTION,250,300,32,48,Sprites/people.png,0,false,0,0",
    "npc3script:6",
};

class MapSaveOnALevel : public ::testing::Test {
protected:
    void SetUp() override {
        ofUseManualClock(1000);
        level.picture("Maps/room.png", 800, 600, {120, 120, 120, 255});
        level.collision("Maps/room_col.png", TestLevel::grid(160, 120, '.'));
        level.sheet("Sprites/people.png", 4, 4, 32, 48);
        level.description("room.vqk", roomLines);
        // The door's script saves at player point 3 and then requests the reload.
        level.data.write("Scripts/door.txt", "SAVE:room.vqk,3\nTELEPORT\n");
    }
    void TearDown() override { ofUseRealClock(); }

    // What the application takes from a slot file: the text after "LEVELPARAMS:".
    std::string parameterLine(const std::string& slotFile) const {
        const std::string bytes = level.data.read(slotFile);
        const size_t at = bytes.find("LEVELPARAMS:");
        if (at == std::string::npos) return "";
        // 12 is the length of "LEVELPARAMS:". The line runs to the next colon, carriage return or
        // line feed. If none follows, find_first_of returns npos, and substr then takes the rest
        // of the file.
        const size_t start = at + 12;
        return bytes.substr(start, bytes.find_first_of(":\r\n", start) - start);
    }

    TestLevel level;
    vQKMap map;
};

TEST_F(MapSaveOnALevel, ANewGameEntersAtPointZeroAndADoorSaveComesBackWhole) {
    // A new game in slot 2, as the application writes it.
    level.data.write("file2.vqk.save", "LEVELNAME:tech01.vqk\nLEVELPARAMS:" + newGameParameters + "2\n");
    loadTestLevel(map, "room.vqk");
    map.applyParameters(parameterLine("file2.vqk.save"));
    EXPECT_EQ(map.hero.health, 40);
    EXPECT_EQ(map.hero.stamina, 40);
    EXPECT_EQ(map.hero.xPos, 120.0f);
    EXPECT_EQ(map.hero.yPos, 140.0f);
    EXPECT_EQ(map.hero.animation, 1);
    EXPECT_EQ(map.saveSlot, 2);
    EXPECT_EQ(map.camX, 120.0f - 128.0f);
    EXPECT_EQ(map.camY, 140.0f - 128.0f);
    EXPECT_EQ(map.camZ, map.camera.getPosition().z);
    EXPECT_GT(map.camZ, 600.0f);
    EXPECT_EQ(map.npcs[1].animation, 0);
    EXPECT_TRUE(map.npcs[3].active);

    // Play: the switch worked, the potion taken, some damage; then the door.
    map.globals[4] = 1;
    map.globals[6] = 1;
    map.hero.health = 25;
    map.hero.stamina = 12;
    map.counters[2] = 7;
    // Runs the door's script from slot 2. Since the new game set saveSlot to 2, the save goes to
    // file2 with point 3, and the reload is requested for slot 2.
    map.executeScript(map.npcScripts[2], 2);
    EXPECT_EQ(map.pendingAction, PendingAction::ReloadSlot);
    EXPECT_EQ(map.actionArgument, "2");

    // The reload: the level is set up again, which resets the flags, then the line.
    loadTestLevel(map, "room.vqk");
    EXPECT_EQ(map.globals[4], -1);
    map.applyParameters(parameterLine("file2.vqk.save"));
    EXPECT_EQ(map.hero.health, 25);
    EXPECT_EQ(map.hero.stamina, 12);
    EXPECT_EQ(map.hero.xPos, 400.0f);
    EXPECT_EQ(map.hero.yPos, 420.0f);
    EXPECT_EQ(map.hero.animation, 2);
    EXPECT_EQ(map.counters[2], 7);
    // Item 0's state of 2 came from the new game and passed through the save unchanged.
    EXPECT_EQ(map.itemStates[0], 2);
    EXPECT_EQ(map.npcs[1].animation, 1);
    EXPECT_EQ(map.npcs[1].alpha, 1.0f);
    // The door was restored through flag 4 of the switch in slot 1, so its alpha drops while it
    // stays active.
    EXPECT_FLOAT_EQ(map.npcs[2].alpha, 0.001f);
    EXPECT_TRUE(map.npcs[2].active);
    EXPECT_FALSE(map.npcs[3].active);
    EXPECT_EQ(map.saveSlot, 2);
}

}  // namespace
