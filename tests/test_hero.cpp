// The hero under the keyboard: setup and clearing, timed steps, the double
// tap, run, attack and jump starts, the freeze mark and key release; then its
// per-frame update, damage, collision verdicts and pushing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TestData.h"
#include "TestPng.h"
#include "ofMain.h"
#include "vQKConstants.h"
#include "vQKNPC.h"
#include "vQKPlayableChar.h"

namespace {

// Arrow key codes. The walk tests map each key to a diagonal and a row: left goes up-left on row
// 3, up goes up-right on row 2, right goes down-right on row 1, and down goes down-left on row 0.
const int kLeft = 356, kUp = 357, kRight = 358, kDown = 359;
// kReturn stands in for any key that is neither an arrow nor an action; attack and jump are the
// two action keys.
const int kReturn = 13, kAttack = 120, kJump = 122;
// Per-sheet frame durations; setup copies them into sheetFrameDurations, and the timed-state tests
// measure against them.
const int* const kDurations = vQK::kHeroFrameDurations;
const char* kPrefix = vQK::kHeroSheetPrefix;
// A start point away from the origin, so moves in every direction stay visible.
const float kStartX = 300, kStartY = 400;

class HeroTest : public ::testing::Test {
protected:
    // The eight sheets, 256-pixel frames, written once for the suite; each has
    // a column count of its own so the sheet in use is visible in the image.
    // The hero's frame steps read only the column count (image width / 256),
    // so one short row keeps the fixture small.
    static void SetUpTestSuite() {
        // One temporary folder shared by the whole suite; the .keep write creates the
        // Sprites/Yelbor folders before the sheets are written into them.
        data_ = new TempDataDir;
        data_->write("Sprites/Yelbor/.keep", "");
        for (int i = 0; i < vQK::kHeroSheetCount; ++i) {
            writeSheetPng(data_->root() + kPrefix + vQK::kHeroSheetSuffixes[i] + ".png", columnsOf(i), 1,
                          vQK::kHeroFrameSize, 16);
        }
    }
    static void TearDownTestSuite() {
        delete data_;
        data_ = nullptr;
    }
    // The Dying sheet has six columns and the others cycle through 3, 4 and 5; sheet 4, for
    // example, is 3 + 4 % 3 = 4 columns, or 1024 pixels wide.
    static int columnsOf(int sheet) { return sheet == HeroState::Dying ? 6 : 3 + sheet % 3; }

    void SetUp() override {
        // A manual clock starting at 100000 ms keeps real timestamps apart from the zeros that
        // clear writes. The fixed seed makes any random draws repeat from run to run.
        ofUseManualClock(100000);
        ofSeedRandom(7);
        freshHero();
    }
    // Restores the real clock so later suites are not left on manual time.
    void TearDown() override { ofUseRealClock(); }

    // What the level does on a level load.
    void freshHero() {
        // clear comes before setup, as on a level load, so that each case starts from the same
        // defaults.
        hero.clear();
        hero.setup(kStartX, kStartY, kPrefix, kDurations);
    }
    void tick(int ms) {
        // The clock moves first, so update sees the whole gap as elapsed time.
        ofAdvanceClockMillis(ms);
        hero.update();
    }
    // Starts walking along a key's diagonal: the first press after a release
    // only records the step time.
    void walk(int key) {
        // Releasing kReturn zeroes the step time and records a released key. The 600 ms that
        // follow exceed the 500 ms double-tap window, so the press becomes a plain walk.
        hero.keyReleased(kReturn);
        ofAdvanceClockMillis(600);
        hero.keyPressed(key);
    }
    // Double-taps an arrow key into a run.
    void run(int key) {
        // The second press of the same key comes 100 ms after its release, inside the window, and
        // so starts the run.
        walk(key);
        hero.keyReleased(key);
        ofAdvanceClockMillis(100);
        hero.keyPressed(key);
        ASSERT_EQ(hero.state, HeroState::Run);
    }

    static TempDataDir* data_;
    vQKPlayableChar hero;
};

TempDataDir* HeroTest::data_ = nullptr;

}  // namespace

// Slots 8 and 9 exist but stay empty. Texture coordinate 3, at (256, 256), is the bottom-right
// corner of frame 0 in row 0.
TEST_F(HeroTest, SetupLoadsEightSheetsAndShowsRowZeroStill) {
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(hero.sheets[i].getWidth(), 256.0f * columnsOf(i)) << "sheet " << i;
        EXPECT_EQ(hero.sheetFrameDurations[i], kDurations[i]) << "sheet " << i;
    }
    EXPECT_FALSE(hero.sheets[8].isAllocated());
    EXPECT_FALSE(hero.sheets[9].isAllocated());
    EXPECT_EQ(hero.currentSheet, HeroState::Walk);
    EXPECT_EQ(hero.animation, 0);
    EXPECT_EQ(hero.frame, 0);
    EXPECT_FALSE(hero.animated);
    EXPECT_EQ(hero.width, 256);
    EXPECT_EQ(hero.xPos, kStartX);
    EXPECT_EQ(hero.yPos, kStartY);
    EXPECT_EQ(hero.vbo.getMesh().getTexCoords()[3], ofVec2f(256, 256));
    EXPECT_EQ(hero.state, HeroState::Walk);
    EXPECT_EQ(hero.health, 40);
    EXPECT_EQ(hero.maxHealth, 40);
    EXPECT_EQ(hero.stamina, 40);
    EXPECT_EQ(hero.maxStamina, 40);
    EXPECT_EQ(hero.attackDamage, 5);
    EXPECT_EQ(hero.pushedObject, nullptr);
    EXPECT_FALSE(hero.dead);
}

TEST_F(HeroTest, ClearRestoresTheDefaultsAndKeepsTheSuffixes) {
    // Waiting out a hurt leaves hurtEndTime set, so the test can show that clear resets it.
    hero.getAttacked(1, kStartX + 10, kStartY + 10);
    while (hero.state == HeroState::Hurt) tick(16);
    ASSERT_NE(hero.hurtEndTime, 0);
    ASSERT_NO_FATAL_FAILURE(run(kRight));
    hero.health = 3;
    hero.dead = true;
    hero.frozen = true;
    hero.clear();
    EXPECT_EQ(hero.state, HeroState::Walk);
    EXPECT_EQ(hero.health, 40);
    EXPECT_EQ(hero.stamina, 40);
    EXPECT_EQ(hero.lastKeyTime, 0);
    EXPECT_EQ(hero.lastReleasedKey, 0);
    EXPECT_EQ(hero.lastMoveTime, 0);
    EXPECT_EQ(hero.stateStartTime, 0);
    EXPECT_EQ(hero.velocityX, 0.0f);
    EXPECT_EQ(hero.safeX, 0.0f);
    EXPECT_EQ(hero.hurtEndTime, 0) << "a new level's first touch hurts";
    EXPECT_FALSE(hero.dead);
    EXPECT_FALSE(hero.frozen);
    EXPECT_EQ(hero.currentSheet, 0);
    // Frame durations are zeroed by clear, while the suffix names persist for the next setup.
    EXPECT_EQ(hero.sheetFrameDurations[0], 0);
    EXPECT_EQ(hero.sheetSuffixes[4], "_dodge");
    EXPECT_EQ(hero.sheetSuffixes[7], "_die");
}

// A step covers velocity * elapsed / 220 ms along the key's diagonal: 110 ms moves 10 pixels at
// speed 20, and a 5000 ms gap is capped at the full 20, giving 30 in total.
TEST_F(HeroTest, ArrowKeysWalkTheirDiagonalsAtTwentyPixelsPerWalkPeriod) {
    struct Case {
        int key, row;
        float sx, sy;
    } cases[] = {{kLeft, 3, -1, -1}, {kUp, 2, 1, -1}, {kRight, 1, 1, 1}, {kDown, 0, -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        walk(c.key);
        const float x0 = hero.xPos, y0 = hero.yPos;
        EXPECT_EQ(hero.animation, c.row);
        EXPECT_EQ(hero.frame, 1);
        EXPECT_TRUE(hero.animated);
        EXPECT_EQ(hero.state, HeroState::Walk);
        EXPECT_EQ(hero.velocityX, 20 * c.sx);
        EXPECT_EQ(hero.velocityY, 20 * c.sy);
        EXPECT_EQ(hero.lastMoveTime, ofGetElapsedTimeMillis());  // first press: time only
        ofAdvanceClockMillis(110);
        hero.keyPressed(c.key);
        EXPECT_NEAR(hero.xPos - x0, 10 * c.sx, 1e-4);
        EXPECT_NEAR(hero.yPos - y0, 10 * c.sy, 1e-4);
        // However long the gap, one press moves at most the velocity.
        ofAdvanceClockMillis(5000);
        hero.keyPressed(c.key);
        EXPECT_NEAR(hero.xPos - x0, 30 * c.sx, 1e-4);
        EXPECT_NEAR(hero.yPos - y0, 30 * c.sy, 1e-4);
    }
}

// At 40 ms per repeat, 16 presses cover 640 ms and move 20 / 220 * 640, about 58.2 pixels; the
// result does not depend on how often the key repeats.
TEST_F(HeroTest, HeldKeyMovesAtTheSameSpeedWhateverTheRepeatRate) {
    for (int interval : {33, 40, 110}) {
        SCOPED_TRACE(interval);
        freshHero();
        walk(kRight);
        const float x0 = hero.xPos;
        for (int t = interval; t <= 660; t += interval) {
            ofAdvanceClockMillis(interval);
            hero.keyPressed(kRight);
        }
        // Only whole intervals are held: 660 / 40 * 40 = 640.
        const int held = 660 / interval * interval;
        EXPECT_NEAR(hero.xPos - x0, 20.0f / 220 * held, 1e-3);
    }
}

// The window is strict: 499 ms runs and 500 does not. A different key released in between breaks
// the tap, zero stamina blocks it, and a run costs one stamina.
TEST_F(HeroTest, DoubleTapStartsARunOnlyWithinTheWindow) {
    struct Case {
        const char* what;
        int gap;
        int releasedBetween;  // the key released before the second press
        int stamina;
        bool runs;
    } cases[] = {
        {"499 ms", 499, kRight, 40, true},
        {"500 ms", 500, kRight, 40, false},
        {"another key released", 100, kUp, 40, false},
        {"no stamina", 100, kRight, 0, false},
        {"any key counts", 100, kReturn, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshHero();
        // For the last case the same non-arrow key is released and pressed twice, showing that the
        // tap is matched on any key, not only arrows.
        const int key = c.releasedBetween == kReturn ? kReturn : kRight;
        walk(key);
        hero.stamina = c.stamina;
        hero.keyReleased(key);
        // This extra release overwrites lastReleasedKey, so the second press no longer matches.
        if (c.releasedBetween != key) hero.keyReleased(c.releasedBetween);
        ofAdvanceClockMillis(c.gap);
        hero.keyPressed(key);
        EXPECT_EQ(hero.state, c.runs ? HeroState::Run : HeroState::Walk);
        EXPECT_EQ(hero.stamina, c.runs ? c.stamina - 1 : c.stamina);
        if (c.runs) {
            EXPECT_EQ(hero.stateStartTime, ofGetElapsedTimeMillis());
        }
    }
}

// A run step is 30 * 110 / 220 = 15 pixels on each axis. Pressing a different arrow turns the run
// onto that key's row without ending it.
TEST_F(HeroTest, RunningMovesThirtyPixelsPerWalkPeriodOnTheRunSheet) {
    ASSERT_NO_FATAL_FAILURE(run(kRight));
    // The tap itself moved nothing: the release had zeroed the step time.
    EXPECT_EQ(hero.currentSheet, HeroState::Run);
    EXPECT_EQ(hero.velocityX, 30.0f);
    EXPECT_EQ(hero.velocityY, 30.0f);
    const float x0 = hero.xPos, y0 = hero.yPos;
    ofAdvanceClockMillis(110);
    hero.keyPressed(kUp);  // turning keeps the run
    EXPECT_EQ(hero.state, HeroState::Run);
    EXPECT_EQ(hero.animation, 2);
    EXPECT_NEAR(hero.xPos - x0, 15, 1e-4);
    EXPECT_NEAR(hero.yPos - y0, -15, 1e-4);
}

// Any release ends the run, but the run sheet is kept still on frame 0 with the step time zeroed.
// The next arrow press brings back the walk sheet on that key's row.
TEST_F(HeroTest, AnyReleaseEndsTheRunOnFrameZeroOfTheRunSheet) {
    ASSERT_NO_FATAL_FAILURE(run(kRight));
    tick(300);  // a few frames along
    hero.keyReleased(kReturn);
    EXPECT_EQ(hero.state, HeroState::Walk);
    EXPECT_EQ(hero.currentSheet, HeroState::Run);
    EXPECT_EQ(hero.frame, 0);
    EXPECT_FALSE(hero.animated);
    EXPECT_EQ(hero.lastMoveTime, 0);
    EXPECT_EQ(hero.lastReleasedKey, kReturn);
    hero.keyPressed(kDown);
    EXPECT_EQ(hero.currentSheet, HeroState::Walk);
    EXPECT_EQ(hero.animation, 0);
}

// The first press made while frozen still records its key and release. The second press, 200 ms
// later and inside the window, starts the action for one stamina; the jump sheet starts on frame 1
// and the attack sheet on frame 0.
TEST_F(HeroTest, DoubleTappedAttackAndJumpSpendStamina) {
    struct Case {
        int key, state, sheetStart;
    } cases[] = {{kAttack, HeroState::Attack, 0}, {kJump, HeroState::Jump, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        freshHero();
        // The first press comes while a script holds the hero still.
        hero.frozen = true;
        hero.keyPressed(c.key);
        hero.keyReleased(c.key);
        hero.frozen = false;
        ofAdvanceClockMillis(200);
        hero.keyPressed(c.key);
        EXPECT_EQ(hero.state, c.state);
        EXPECT_EQ(hero.stamina, 39);
        EXPECT_EQ(hero.currentSheet, c.state);
        EXPECT_EQ(hero.frame, c.sheetStart);
        EXPECT_TRUE(hero.animated);
    }
}

// A jump leaves the hero where he is and sets the safe position one velocity back, 20 pixels on
// each axis, for refused collisions to return to.
TEST_F(HeroTest, JumpMovesTheSafePositionBackOneVelocity) {
    walk(kRight);
    ofAdvanceClockMillis(110);
    hero.keyPressed(kRight);
    const float x = hero.xPos, y = hero.yPos;
    hero.keyPressed(kJump);
    EXPECT_EQ(hero.state, HeroState::Jump);
    EXPECT_EQ(hero.safeX, x - 20);
    EXPECT_EQ(hero.safeY, y - 20);
    EXPECT_EQ(hero.xPos, x);
}

// While frozen, no key moves the hero or changes his row, sheet or stamina, yet each press copies
// the position set by the script into safeX and stamps lastKeyTime.
TEST_F(HeroTest, FrozenKeysMoveNothingButTheSafePositionAndKeyTimeFollow) {
    walk(kRight);
    ofAdvanceClockMillis(110);
    hero.keyPressed(kRight);
    hero.frozen = true;
    hero.xPos = 500;  // a script placed the hero
    const int row = hero.animation, sheet = hero.currentSheet, stamina = hero.stamina;
    for (int key : {kLeft, kUp, kAttack, kJump, kRight}) {
        ofAdvanceClockMillis(100);
        hero.keyPressed(key);
        hero.keyReleased(key);
        EXPECT_EQ(hero.state, HeroState::Walk);
        EXPECT_EQ(hero.xPos, 500.0f);
        EXPECT_EQ(hero.animation, row);
        EXPECT_EQ(hero.currentSheet, sheet);
        EXPECT_EQ(hero.stamina, stamina);
        EXPECT_EQ(hero.safeX, 500.0f);
        EXPECT_EQ(hero.lastKeyTime, ofGetElapsedTimeMillis());
    }
}

// safeX is zeroed before each press to show the press copies xPos into it, even while a timed
// state refuses the key.
TEST_F(HeroTest, KeysInTimedStatesOnlyMoveTheSafePositionAndKeyTime) {
    for (int state : {HeroState::Jump, HeroState::Push, HeroState::Hurt, HeroState::Attack, HeroState::Dying}) {
        SCOPED_TRACE(state);
        freshHero();
        walk(kRight);
        ofAdvanceClockMillis(110);
        hero.keyPressed(kRight);
        hero.state = state;
        const float x = hero.xPos;
        const int row = hero.animation, stamina = hero.stamina, sheet = hero.currentSheet;
        for (int key : {kLeft, kRight, kAttack, kJump, kReturn}) {
            ofAdvanceClockMillis(50);
            hero.safeX = 0;
            hero.keyPressed(key);
            EXPECT_EQ(hero.state, state);
            EXPECT_EQ(hero.xPos, x);
            EXPECT_EQ(hero.safeX, x);
            EXPECT_EQ(hero.animation, row);
            EXPECT_EQ(hero.currentSheet, sheet);
            EXPECT_EQ(hero.stamina, stamina);
            EXPECT_EQ(hero.lastKeyTime, ofGetElapsedTimeMillis());
        }
    }
}

// The velocity survives an update exactly 300 ms after the last step and is cleared by one 301 ms
// after, so a later jump has nothing to carry.
TEST_F(HeroTest, StandingStillStopsTheVelocityAfter300Milliseconds) {
    walk(kRight);
    ofAdvanceClockMillis(110);
    hero.keyPressed(kRight);
    tick(300);
    EXPECT_EQ(hero.velocityX, 20.0f);
    tick(1);
    EXPECT_EQ(hero.velocityX, 0.0f);
    EXPECT_EQ(hero.velocityY, 0.0f);
    // A jump from here stays on the spot.
    const float x = hero.xPos;
    hero.keyPressed(kJump);
    EXPECT_EQ(hero.safeX, x);
    while (hero.state == HeroState::Jump) tick(16);
    EXPECT_EQ(hero.xPos, x);
}

// --- the per-frame update ---------------------------------------------------

TEST_F(HeroTest, RunningJumpCoversThirtyPixelsPer114MillisecondsAndArcs) {
    ASSERT_NO_FATAL_FAILURE(run(kRight));
    ofAdvanceClockMillis(50);
    hero.keyPressed(kRight);  // a run step: the jump carries its time and velocity on
    hero.keyPressed(kJump);
    const float x0 = hero.xPos, y0 = hero.yPos;
    int updates = 0, rises = 0, falls = 0;
    float lastArc = y0 - x0;  // the diagonal step adds the same to x and y
    while (hero.state == HeroState::Jump) {
        tick(16);
        ++updates;
        const float arc = hero.yPos - hero.xPos;
        if (arc < lastArc - 0.5f) ++rises;
        if (arc > lastArc + 0.5f) ++falls;
        lastArc = arc;
    }
    // Ends at the first update after 800 ms: the 51st, at 816 ms.
    EXPECT_EQ(updates, 51);
    EXPECT_EQ(rises, 25);
    EXPECT_EQ(falls, 26);
    EXPECT_NEAR(hero.xPos - x0, 30.0 * 816 / 114, 1e-2);
    EXPECT_NEAR(hero.yPos - y0, 30.0 * 816 / 114 + 1, 1e-2);
    EXPECT_EQ(hero.currentSheet, HeroState::Walk);
    EXPECT_EQ(hero.frame, 0);
    EXPECT_FALSE(hero.animated);
}

// At 16 ms updates the hero rises one pixel per update for 25 updates, then falls for 26, ending
// one pixel below the start point.
TEST_F(HeroTest, StandingJumpRisesAndFallsOnTheSpot) {
    hero.keyPressed(kJump);
    ASSERT_EQ(hero.state, HeroState::Jump);
    for (int n = 0; n < 25; ++n) tick(16);
    EXPECT_EQ(hero.yPos, kStartY - 25);
    while (hero.state == HeroState::Jump) tick(16);
    EXPECT_EQ(hero.xPos, kStartX);
    EXPECT_EQ(hero.yPos, kStartY + 1);
}

// 1040 ms is four attack frame durations; the attack still holds at exactly that mark and ends 1
// ms later, back on the walk sheet on the same row.
TEST_F(HeroTest, AttackEndsStrictlyAfterFourFrameDurations) {
    walk(kUp);
    hero.keyPressed(kAttack);
    ASSERT_EQ(hero.state, HeroState::Attack);
    EXPECT_EQ(hero.currentSheet, HeroState::Attack);
    EXPECT_EQ(hero.animation, 2);
    EXPECT_EQ(hero.frame, 0);
    tick(1040);
    EXPECT_EQ(hero.state, HeroState::Attack);
    tick(1);
    EXPECT_EQ(hero.state, HeroState::Walk);
    EXPECT_EQ(hero.currentSheet, HeroState::Walk);
    EXPECT_EQ(hero.animation, 2);
    EXPECT_EQ(hero.frame, 0);
    EXPECT_FALSE(hero.animated);
}

// The hurt row faces the attacker and the knock-back velocity points away from it. A level
// attacker counts as above, and one at the same x counts as to the right: both give row 2 and a
// velocity of (-20, 20).
TEST_F(HeroTest, AnAttackTurnsTheHeroTowardsTheAttackerAndKnocksItAway) {
    struct Case {
        const char* where;
        float ax, ay;
        int row;
        float vx, vy;
    } cases[] = {
        {"right, below", kStartX + 10, kStartY + 10, 1, -20, -20},
        {"right, level", kStartX + 10, kStartY, 2, -20, 20},
        {"same x, above", kStartX, kStartY - 10, 2, -20, 20},
        {"left, below", kStartX - 10, kStartY + 10, 0, 20, -20},
        {"left, above", kStartX - 10, kStartY - 10, 3, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        freshHero();
        ofAdvanceClockMillis(1000);
        hero.getAttacked(3, c.ax, c.ay);
        EXPECT_EQ(hero.state, HeroState::Hurt);
        EXPECT_EQ(hero.health, 37);
        EXPECT_EQ(hero.stateStartTime, ofGetElapsedTimeMillis());
        EXPECT_EQ(hero.animation, c.row);
        EXPECT_EQ(hero.currentSheet, HeroState::Hurt);
        EXPECT_EQ(hero.frame, 1);
        EXPECT_EQ(hero.velocityX, c.vx);
        EXPECT_EQ(hero.velocityY, c.vy);
        // The first knock-back step after setup only records the time.
        EXPECT_EQ(hero.xPos, kStartX);
        tick(110);
        // 110 ms of knock-back is half a 220 ms period, so the hero moves half the velocity.
        EXPECT_NEAR(hero.xPos - kStartX, c.vx / 2, 1e-4);
        EXPECT_NEAR(hero.yPos - kStartY, c.vy / 2, 1e-4);
    }
}

// The hurt lasts until the first update past 880 ms, so 896 at 16 ms steps. Repeated touches
// during it cost nothing, so health stays at 40 - 4. Alpha flickers within [0.5, 1), and the mesh
// colour follows it.
TEST_F(HeroTest, AHitCostsNothingWhileHurtOrForAsLongAgainAfterwardsWithAFlickerInBetween) {
    hero.getAttacked(4, kStartX + 10, kStartY + 10);
    float lowest = 1, highest = 0;
    int elapsed = 0;
    while (elapsed < 880) {
        tick(16);
        elapsed += 16;
        if (hero.state != HeroState::Hurt) break;
        hero.getAttacked(4, kStartX + 10, kStartY + 10);  // still touching: costs nothing
        lowest = std::min(lowest, hero.alpha);
        highest = std::max(highest, hero.alpha);
        EXPECT_EQ(hero.vbo.getMesh().getColors()[0].a, hero.alpha);
    }
    EXPECT_EQ(hero.health, 36);
    EXPECT_GE(lowest, 0.5f);
    EXPECT_LT(highest, 1.0f);
    EXPECT_GT(highest - lowest, 0.2f);  // it flickers, not a fixed value
    while (hero.state == HeroState::Hurt) {
        tick(16);
        elapsed += 16;
    }
    EXPECT_EQ(elapsed, 896);  // the first 16 ms update after 880
    EXPECT_EQ(hero.state, HeroState::Walk);
    EXPECT_EQ(hero.alpha, 1.0f);
    EXPECT_EQ(hero.vbo.getMesh().getColors()[0].a, 1.0f);
    EXPECT_EQ(hero.currentSheet, HeroState::Walk);
    // An enemy still on him gets nothing for one more Hurt's length, so he
    // has frames in which he can swing or walk; then it hurts him again.
    const int ended = ofGetElapsedTimeMillis();
    // The offsets add up to 0, 16, 440 and 880 ms after the hurt ended: the grace includes 880
    // itself, and the hit at 881 lands.
    for (int step : {0, 16, 424, 440}) {
        ofAdvanceClockMillis(step);
        const int after = ofGetElapsedTimeMillis() - ended;
        hero.getAttacked(4, kStartX, kStartY);
        EXPECT_EQ(hero.state, HeroState::Walk) << after << " ms after the hurt";
        EXPECT_EQ(hero.health, 36) << after << " ms after the hurt";
    }
    ofAdvanceClockMillis(1);  // 881 ms after
    hero.getAttacked(4, kStartX, kStartY);
    EXPECT_EQ(hero.state, HeroState::Hurt);
    EXPECT_EQ(hero.health, 32);
}

TEST_F(HeroTest, TheFlickerSpansHalfToFullOpacity) {
    // Many hurt frames: the alpha reaches close to both ends of [0.5, 1) and never past them.
    float lowest = 1, highest = 0;
    // Ten full hurts give enough flicker frames to approach both ends of the range.
    for (int hit = 0; hit < 10; ++hit) {
        hero.health = 40;
        ofAdvanceClockMillis(1000);  // past the grace after the last hurt
        hero.getAttacked(1, kStartX + 10, kStartY + 10);
        ASSERT_EQ(hero.state, HeroState::Hurt);
        while (hero.state == HeroState::Hurt) {
            tick(16);
            if (hero.state != HeroState::Hurt) break;
            lowest = std::min(lowest, hero.alpha);
            highest = std::max(highest, hero.alpha);
        }
    }
    EXPECT_GE(lowest, 0.5f);
    EXPECT_LT(lowest, 0.52f);
    EXPECT_LT(highest, 1.0f);
    EXPECT_GT(highest, 0.98f);
}

// A release does not cut a jump or attack short: the state runs its four frame durations and ends
// on the next millisecond.
TEST_F(HeroTest, ReleasingAKeyLeavesAJumpOrAnAttackRunning) {
    for (int key : {kJump, kAttack}) {
        SCOPED_TRACE(key);
        freshHero();
        walk(kRight);
        hero.keyPressed(key);
        const int state = hero.state;
        ASSERT_EQ(state, key == kJump ? HeroState::Jump : HeroState::Attack);
        const int frame = hero.frame;
        hero.keyReleased(key);
        hero.keyReleased(kRight);
        EXPECT_EQ(hero.state, state);
        EXPECT_EQ(hero.currentSheet, state);
        EXPECT_TRUE(hero.animated);
        EXPECT_EQ(hero.frame, frame);
        tick(4 * kDurations[state]);
        EXPECT_EQ(hero.state, state) << "the state keeps its whole length";
        tick(1);
        EXPECT_EQ(hero.state, HeroState::Walk);
    }
}

TEST_F(HeroTest, AHitWhileDyingIsIgnored) {
    // A pit token while walking starts the dying animation at once.
    hero.collision(true, "black,");
    ASSERT_EQ(hero.state, HeroState::Dying);
    const float x = hero.xPos, y = hero.yPos;
    const int start = hero.stateStartTime;
    tick(100);
    hero.getAttacked(10, kStartX + 10, kStartY + 10);
    EXPECT_EQ(hero.state, HeroState::Dying);
    EXPECT_EQ(hero.health, 40);
    EXPECT_EQ(hero.currentSheet, HeroState::Dying);
    EXPECT_EQ(hero.stateStartTime, start);
    EXPECT_EQ(hero.xPos, x);
    EXPECT_EQ(hero.yPos, y);
    EXPECT_EQ(hero.alpha, 1.0f);
}

// The release zeroes the step time, so the knock-back's first step only stamps the time and does
// not move the hero.
TEST_F(HeroTest, ReleaseMakesTheNextKnockBackStepOnlyRecordTheTime) {
    walk(kRight);
    ofAdvanceClockMillis(100);
    hero.keyPressed(kRight);
    hero.keyReleased(kRight);
    const float x = hero.xPos;
    ofAdvanceClockMillis(100);
    hero.getAttacked(1, x + 50, hero.yPos + 50);
    EXPECT_EQ(hero.xPos, x);
    EXPECT_EQ(hero.lastMoveTime, ofGetElapsedTimeMillis());
}

// A fatal hit still plays the whole 880 ms hurt, and dying starts at 881. Facing rows 2 and 0 fold
// to dying row 0, and rows 3 and 1 fold to row 1. Dying takes 1600 ms before dead is set, and
// frame 4 then holds.
TEST_F(HeroTest, FatalHitRunsTheWholeHurtThenDiesOnFrameFourOfTheFoldedRow) {
    struct Case {
        float ax, ay;
        int facing, dyingRow;
    } cases[] = {{kStartX + 10, kStartY - 10, 2, 0},
                 {kStartX - 10, kStartY - 10, 3, 1},
                 {kStartX - 10, kStartY + 10, 0, 0},
                 {kStartX + 10, kStartY + 10, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facing);
        freshHero();
        hero.health = 5;
        hero.getAttacked(5, c.ax, c.ay);
        ASSERT_EQ(hero.animation, c.facing);
        tick(880);
        EXPECT_EQ(hero.state, HeroState::Hurt);
        EXPECT_EQ(hero.health, 0);
        tick(1);
        EXPECT_EQ(hero.state, HeroState::Dying);
        EXPECT_EQ(hero.alpha, 1.0f);
        EXPECT_EQ(hero.currentSheet, HeroState::Dying);
        EXPECT_EQ(hero.animation, c.dyingRow);
        EXPECT_EQ(hero.frame, 0);
        EXPECT_TRUE(hero.animated);
        // Sixteen ticks of 100 ms take the hero exactly 1600 ms into dying, still alive; the next
        // millisecond marks him dead.
        for (int t = 0; t < 1600; t += 100) {
            tick(100);
            EXPECT_FALSE(hero.dead);
        }
        tick(1);
        EXPECT_TRUE(hero.dead);
        EXPECT_EQ(hero.health, 0);
        EXPECT_EQ(hero.frame, 4);
        EXPECT_FALSE(hero.animated);
        EXPECT_EQ(hero.animation, c.dyingRow);
        tick(2000);
        EXPECT_EQ(hero.frame, 4);
        EXPECT_EQ(hero.state, HeroState::Dying);
    }
}

// A refusal returns the hero to the safe position (10, 20). A pit token starts dying from any
// state except Jump, and then he is not moved back. A jump that is refused on a colour is moved
// back.
TEST_F(HeroTest, CollisionVerdicts) {
    struct Case {
        const char* what;
        int state;
        bool allowed;
        const char* tokens;
        int after;
        bool movedBack;
    } cases[] = {
        {"allowed", HeroState::Walk, true, "", HeroState::Walk, false},
        {"refused", HeroState::Walk, false, "", HeroState::Walk, true},
        {"refused on colour", HeroState::Run, false, "cyan,red,", HeroState::Run, true},
        {"pit, refused", HeroState::Walk, false, "black,blue,", HeroState::Dying, false},
        {"pit, allowed", HeroState::Attack, true, "black,", HeroState::Dying, false},
        {"pit under a jump", HeroState::Jump, false, "black,", HeroState::Jump, false},
        {"refused jump", HeroState::Jump, false, "green,", HeroState::Jump, true},
        {"pit while dying", HeroState::Dying, true, "black,", HeroState::Dying, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshHero();
        hero.setAnimationWithSprite(3, true, 1, c.state);
        hero.state = c.state;
        // Using 1 as a marker shows whether the collision restarted the state's clock; only a new
        // death resets it.
        hero.stateStartTime = 1;
        hero.safeX = 10;
        hero.safeY = 20;
        ofAdvanceClockMillis(100);
        hero.collision(c.allowed, c.tokens);
        EXPECT_EQ(hero.state, c.after);
        EXPECT_EQ(hero.xPos, c.movedBack ? 10.0f : kStartX);
        EXPECT_EQ(hero.yPos, c.movedBack ? 20.0f : kStartY);
        const bool startedDying = c.after == HeroState::Dying && c.state != HeroState::Dying;
        EXPECT_EQ(hero.stateStartTime, startedDying ? ofGetElapsedTimeMillis() : 1);
        if (startedDying) {
            EXPECT_EQ(hero.animation, 1);  // up-left folds onto the dying sheet's row 1
            EXPECT_EQ(hero.currentSheet, HeroState::Dying);
            EXPECT_EQ(hero.frame, 0);
        }
    }
}

// clear zeroes the safe position and setup must then set it to the start point, or a refusal
// before any key press would send the hero to the origin.
TEST_F(HeroTest, AMoveRefusedBeforeAnyKeyPressLeavesTheHeroWhereHeWasSetUp) {
    // Pushed off his start by a knock-back whose every step the level refuses.
    hero.getAttacked(1, kStartX + 10, kStartY + 10);
    tick(100);
    ASSERT_NE(hero.xPos, kStartX);
    hero.collision(false, "");
    EXPECT_EQ(hero.xPos, kStartX);
    EXPECT_EQ(hero.yPos, kStartY);
}

// A pit under a jump is ignored until the jump's 800 ms are up (400 + 401 = 801); the next
// collision after that kills the hero.
TEST_F(HeroTest, JumpEndingOverAPitDiesAtTheNextCollision) {
    hero.keyPressed(kJump);
    tick(400);
    hero.collision(true, "black,");
    EXPECT_EQ(hero.state, HeroState::Jump);
    tick(401);
    ASSERT_EQ(hero.state, HeroState::Walk);
    hero.collision(true, "black,");
    EXPECT_EQ(hero.state, HeroState::Dying);
}

// A run costs one stamina per 150 ms, strictly (38 only at 151 ms). At zero, the next update drops
// to Walk, keeps the run sheet animating and starts the regeneration timer, which adds one per
// 1000 ms, strictly, up to 40.
TEST_F(HeroTest, RunningDrainsStaminaThenItRegeneratesUpToTheMaximum) {
    ASSERT_NO_FATAL_FAILURE(run(kRight));
    ASSERT_EQ(hero.stamina, 39);
    tick(150);
    EXPECT_EQ(hero.stamina, 39);
    tick(1);
    EXPECT_EQ(hero.stamina, 38);
    hero.stamina = 1;
    tick(151);
    EXPECT_EQ(hero.stamina, 0);
    EXPECT_EQ(hero.state, HeroState::Run);
    tick(16);
    EXPECT_EQ(hero.state, HeroState::Walk);
    EXPECT_EQ(hero.currentSheet, HeroState::Run);  // the run sheet keeps playing
    EXPECT_TRUE(hero.animated);
    EXPECT_EQ(hero.staminaTimer, ofGetElapsedTimeMillis());
    tick(1000);
    EXPECT_EQ(hero.stamina, 0);
    tick(1);
    EXPECT_EQ(hero.stamina, 1);
    hero.stamina = 39;
    tick(1001);
    EXPECT_EQ(hero.stamina, 40);
    tick(1001);
    EXPECT_EQ(hero.stamina, 40);
}

// The first update outside a run only starts the timer, however long the gap; regeneration counts
// from that update.
TEST_F(HeroTest, RegenerationStartsWithTheFirstUpdateInAnyStateButRun) {
    hero.stamina = 10;
    tick(5000);  // starts the timer only
    EXPECT_EQ(hero.stamina, 10);
    EXPECT_EQ(hero.staminaTimer, ofGetElapsedTimeMillis());
    hero.keyPressed(kAttack);
    tick(1001);
    EXPECT_EQ(hero.stamina, 11);
}

// The four flags are read by the facing row: facing row 1 needs the second flag. An accepted push
// starts on frame 1 and moves the safe position back one velocity.
TEST_F(HeroTest, StartPushNeedsTheFlagOfTheFacingRow) {
    vQKNPC crate;
    walk(kRight);  // facing row 1
    ofAdvanceClockMillis(110);
    hero.keyPressed(kRight);
    const float safeX = hero.safeX, safeY = hero.safeY;
    hero.startPush(true, false, true, true, crate);
    EXPECT_EQ(hero.state, HeroState::Walk);
    EXPECT_EQ(hero.pushedObject, nullptr);
    EXPECT_EQ(hero.safeX, safeX);

    ofAdvanceClockMillis(10);
    hero.startPush(false, true, false, false, crate);
    EXPECT_EQ(hero.state, HeroState::Push);
    EXPECT_EQ(hero.stateStartTime, ofGetElapsedTimeMillis());
    EXPECT_EQ(hero.pushedObject, &crate);
    EXPECT_EQ(hero.currentSheet, HeroState::Push);
    EXPECT_EQ(hero.frame, 1);
    EXPECT_EQ(hero.safeX, safeX - 20);
    EXPECT_EQ(hero.safeY, safeY - 20);

    // Clearing for a new level keeps the pointer; only a push sets it.
    hero.clear();
    EXPECT_EQ(hero.pushedObject, &crate);
}

TEST_F(HeroTest, PushMovesHeroAndCrateTogetherFor880Milliseconds) {
    // A one-frame, 128-pixel sheet for the crate, written into the shared folder.
    writeSheetPng(data_->root() + "crate.png", 1, 1, 128, 128);
    struct Case {
        int key;
        float sx, sy;
    } cases[] = {{kDown, -1, 1}, {kRight, 1, 1}, {kUp, 1, -1}, {kLeft, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        freshHero();
        vQKNPC crate;
        crate.setup("PUSHANDPULLABLE", 500, 600, 128, 128, "crate.png", 0, false, 0, 0);
        walk(c.key);
        hero.keyReleased(c.key);  // the push starts from standing: both first steps record the time
        hero.startPush(true, true, true, true, crate);
        ASSERT_EQ(hero.state, HeroState::Push);
        const float x0 = hero.xPos, y0 = hero.yPos;
        int elapsed = 0;
        while (hero.state == HeroState::Push) {
            tick(16);
            elapsed += 16;
            EXPECT_EQ(crate.velocityX, 13.34f * c.sx);
            EXPECT_EQ(crate.velocityY, 13.34f * c.sy);
        }
        EXPECT_EQ(elapsed, 896);
        // The first 16 ms only recorded the time: 880 ms of movement.
        const double d = 13.34 * 880 / 220;
        EXPECT_NEAR(hero.xPos - x0, d * c.sx, 1e-2);
        EXPECT_NEAR(hero.yPos - y0, d * c.sy, 1e-2);
        EXPECT_NEAR(crate.xPos - 500, d * c.sx, 1e-2);
        EXPECT_NEAR(crate.yPos - 600, d * c.sy, 1e-2);
        EXPECT_EQ(hero.currentSheet, HeroState::Walk);
        EXPECT_EQ(hero.frame, 0);
        EXPECT_EQ(hero.pushedObject, &crate);
        const float crateX = crate.xPos;
        // Once the push ends, the crate no longer moves, even though the hero still points at it.
        tick(100);
        EXPECT_EQ(crate.xPos, crateX);
    }
}
