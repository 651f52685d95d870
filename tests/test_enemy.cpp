// Enemies: behaviours by kind word, hits, knock-back, flicker and fade-out,
// all on the manual clock with a seeded chance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "ofHeadless.h"
#include "ofUtils.h"
#include "test_npc_fixture.h"
#include "vQKEnemy.h"

namespace {

// Uses frameSize, sheet, isAt and expectCharacterDefaults from CharacterTest.
class EnemyTest : public CharacterTest {
protected:
    void setUpEnemy(vQKEnemy& enemy, const std::string& kind, int rows = 4) {
        // Every enemy here starts at 100, 100 on a sheet with the given number of rows.
        enemy.setup(kind, 100, 100, frameSize, frameSize, sheet(rows), 0, true, 0, 20);
    }

    // A slime that has taken one 20 ms step toward the upper right, so it has
    // a velocity and a last position for a knock-back.
    void walkingSlime(vQKEnemy& slime) {
        setUpEnemy(slime, "SLIME");
        slime.targetX = 500;
        slime.targetY = 0;
        // The first update at the current time gives no step; the second, 20 ms later, moves 2.5
        // on each axis toward (500, 0): 100 + 2.5 = 102.5 and 100 − 2.5 = 97.5.
        slime.update();
        ofAdvanceClockMillis(20);
        slime.update();
        // Callers wrap this helper in ASSERT_NO_FATAL_FAILURE so a failure here stops their test.
        ASSERT_TRUE(isAt(slime, 102.5f, 97.5f));
    }
};

// The alpha in the first vertex colour of the mesh, which tests compare against the alpha field.
float quadAlpha(const vQKEnemy& enemy) { return enemy.vbo.getMesh().getColors().at(0).a; }

// Values shared by the constructor and clear(); a knock target of -1 means no target.
void expectEnemyDefaults(const vQKEnemy& enemy) {
    EXPECT_FALSE(enemy.hostile);
    EXPECT_FALSE(enemy.hit);
    EXPECT_EQ(enemy.health, 1);
    EXPECT_EQ(enemy.damage, 1);
    EXPECT_EQ(enemy.knockTargetX, -1);
    EXPECT_EQ(enemy.knockTargetY, -1);
    EXPECT_EQ(enemy.knockDuration, 0);
    EXPECT_EQ(enemy.knockStart, 0);
    expectCharacterDefaults(enemy);
}

}  // namespace

TEST_F(EnemyTest, BehaviourComesFromTheWholeKindWord) {
    struct Case {
        std::string kind;
        bool hostile;
        int health, damage;
        float speed;
        bool dead;
    };
    // Only the exact words SLIME and DEAD change anything; lowercase, longer, empty or other words
    // give the default values with speed 0.
    const std::vector<Case> cases = {
        {"SLIME", true, 2, 1, 2.5f, false}, {"DEAD", false, 0, 0, 0, true},
        {"slime", false, 1, 1, 0, false},   {"SLIMEY", false, 1, 1, 0, false},
        {"", false, 1, 1, 0, false},        {"GOBLIN", false, 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        vQKEnemy enemy;
        // Preset values show what setup resets: alpha always returns to 1, and the targets become
        // -1 only for DEAD.
        enemy.alpha = 0;
        enemy.targetX = 50;
        enemy.targetY = 60;
        setUpEnemy(enemy, c.kind);
        SCOPED_TRACE("kind \"" + c.kind + "\"");
        EXPECT_EQ(enemy.hostile, c.hostile);
        EXPECT_EQ(enemy.health, c.health);
        EXPECT_EQ(enemy.damage, c.damage);
        EXPECT_FLOAT_EQ(enemy.speed, c.speed);
        EXPECT_EQ(enemy.dead, c.dead);
        EXPECT_FLOAT_EQ(enemy.alpha, 1);
        EXPECT_FLOAT_EQ(quadAlpha(enemy), 1);
        EXPECT_TRUE(enemy.active);
        EXPECT_EQ(enemy.targetX, c.dead ? -1 : 50);
        EXPECT_EQ(enemy.targetY, c.dead ? -1 : 60);
    }

    // An unknown word later changes nothing.
    vQKEnemy slime;
    setUpEnemy(slime, "SLIME");
    // A later unknown word keeps the slime's earlier values.
    slime.setEnemyBehaviour("GOBLIN");
    EXPECT_TRUE(slime.hostile);
    EXPECT_EQ(slime.health, 2);
    EXPECT_FLOAT_EQ(slime.speed, 2.5f);
}

TEST_F(EnemyTest, ConstructorAndClearGiveTheDefaults) {
    vQKEnemy enemy;
    expectEnemyDefaults(enemy);
    // The constructor sets width 256, whereas clear() below sets 0.
    EXPECT_EQ(enemy.width, 256);
    EXPECT_FLOAT_EQ(enemy.alpha, 1);

    ASSERT_NO_FATAL_FAILURE(walkingSlime(enemy));
    enemy.getAttacked(1, 0, 0);
    // The first hit takes health from 2 to 1 and knocks back; the second kills while hit is still
    // set, and clear() must reset both.
    enemy.getAttacked(5, 0, 0);
    ASSERT_TRUE(enemy.dead);
    ASSERT_TRUE(enemy.hit);

    enemy.clear();
    expectEnemyDefaults(enemy);
    EXPECT_EQ(enemy.lastMoveTime, 0);
    EXPECT_EQ(enemy.width, 0);
    EXPECT_EQ(enemy.alpha, 0);
    EXPECT_FALSE(enemy.active);
}

TEST_F(EnemyTest, DeadTakesTheDyingRowOnlyFromASheetWithAFifthRow) {
    struct Case {
        int rows;
        int animation, frame, loopStartFrame;
        bool animated;
    };
    // Set up on row 2, frame 1, not animated, looping from 1.
    const std::vector<Case> cases = {
        {4, 2, 1, 1, false},
        {5, 4, 0, 0, true},
        {6, 4, 0, 0, true},
    };
    for (const Case& c : cases) {
        vQKEnemy enemy;
        enemy.frame = 1;
        enemy.setup("DEAD", 100, 100, frameSize, frameSize, sheet(c.rows), 2, false, 1, 20);
        SCOPED_TRACE(::testing::Message() << c.rows << " rows");
        EXPECT_TRUE(enemy.dead);
        EXPECT_EQ(enemy.animation, c.animation);
        EXPECT_EQ(enemy.frame, c.frame);
        EXPECT_EQ(enemy.loopStartFrame, c.loopStartFrame);
        EXPECT_EQ(enemy.animated, c.animated);
    }
}

TEST_F(EnemyTest, AHitThatLeavesHealthAtZeroOrAboveKnocksBackOtherwiseItKills) {
    struct Case {
        int damage;
        int health;
        bool dead;
    };
    // Below 0 it dies, and dying sets health to 0 again.
    const std::vector<Case> cases = {{1, 1, false}, {2, 0, false}, {3, 0, true}, {5, 0, true}};
    for (const Case& c : cases) {
        vQKEnemy slime;
        ASSERT_NO_FATAL_FAILURE(walkingSlime(slime));
        // The 7 ms gap shows that knockStart is the time of the hit, not of the last update.
        ofAdvanceClockMillis(7);
        // The far-off attacker position shows the direction ignores the attacker.
        slime.getAttacked(c.damage, 9999, -9999);
        SCOPED_TRACE(::testing::Message() << "damage " << c.damage);
        EXPECT_EQ(slime.health, c.health);
        EXPECT_EQ(slime.dead, c.dead);
        if (c.dead) {
            EXPECT_FALSE(slime.hit);
            EXPECT_FALSE(slime.hostile);
            EXPECT_EQ(slime.damage, 0);
            EXPECT_EQ(slime.speed, 0);
            EXPECT_EQ(slime.targetX, -1);
            EXPECT_EQ(slime.knockDuration, 0);
        } else {
            // Away along its own last step, whatever the attacker's position.
            EXPECT_TRUE(slime.hit);
            // Starting from its last position 100, the target lies 500 times its last step of
            // (2.5, −2.5) away.
            EXPECT_FLOAT_EQ(slime.knockTargetX, 100 + 500 * 2.5f);
            EXPECT_FLOAT_EQ(slime.knockTargetY, 100 - 500 * 2.5f);
            EXPECT_EQ(slime.knockDuration, 300);
            EXPECT_EQ(slime.knockStart, ofGetElapsedTimeMillis());
            EXPECT_TRUE(slime.hostile);
        }
    }
}

TEST_F(EnemyTest, KnockBackRunsForItsWholeTimeOverPauseAndWalkTarget) {
    vQKEnemy slime;
    ASSERT_NO_FATAL_FAILURE(walkingSlime(slime));
    slime.getAttacked(1, 0, 0);
    int start = ofGetElapsedTimeMillis();
    // Ask for a walk the other way and a long pause: both wait.
    slime.targetX = 0;
    slime.targetY = 500;
    slime.pauseStart = start;
    slime.pauseDuration = 100000;

    // Fourteen updates at 20 ms steps, each the same 2.5 up-right step, while the walk target and
    // the pause both wait.
    for (int t = 20; t < 300; t += 20) {
        float x = slime.xPos;
        float y = slime.yPos;
        ofSetClockMillis(start + t);
        slime.update();
        ASSERT_FLOAT_EQ(slime.xPos - x, 2.5f) << t << " ms into the knock-back";
        ASSERT_FLOAT_EQ(slime.yPos - y, -2.5f);
        // lastX is updated at each knock-back step.
        EXPECT_EQ(slime.lastX, x);
        EXPECT_EQ(slime.animation, 2) << "faces up-right, toward the knock-back target";
    }
    float x = slime.xPos;
    float y = slime.yPos;
    ofSetClockMillis(start + 300);
    // At exactly 300 ms the knock-back is over: no step is taken and hit clears.
    slime.update();
    EXPECT_TRUE(isAt(slime, x, y)) << "over at 300 ms: the pause holds again";
    EXPECT_FALSE(slime.hit);

    // Once the pause is cleared, the slime steps toward its own target (0, 500): −2.5 on x, +2.5
    // on y.
    slime.pauseDuration = 0;
    ofAdvanceClockMillis(20);
    slime.update();
    EXPECT_TRUE(isAt(slime, x - 2.5f, y + 2.5f)) << "then it walks to its own target";
}

TEST_F(EnemyTest, AReachedKnockBackTargetStopsTheMoveButNotTheKnockBack) {
    vQKEnemy slime;
    ASSERT_NO_FATAL_FAILURE(walkingSlime(slime));
    slime.getAttacked(1, 0, 0);
    slime.knockTargetX = slime.xPos + 3;
    slime.knockTargetY = slime.yPos - 3;
    slime.targetX = 0;
    slime.targetY = 500;

    ofAdvanceClockMillis(20);
    // From 102.5, 97.5 the step lands on 105, 95, and both knock targets become -1.
    slime.update();
    EXPECT_EQ(slime.knockTargetX, -1);
    EXPECT_EQ(slime.knockTargetY, -1);
    EXPECT_TRUE(isAt(slime, 105, 95)) << "the step that arrives is still taken";

    // The rest of the 300 ms only animates: the walk target is not followed.
    ofAdvanceClockMillis(100);
    slime.update();
    EXPECT_TRUE(isAt(slime, 105, 95));
}

TEST_F(EnemyTest, DeadEnemyFadesByTwoHundredthsPerUpdateAndStopsBelowZero) {
    vQKEnemy enemy;
    setUpEnemy(enemy, "DEAD");
    // Fifty steps of 0.02 from 1 leave a float rest just above 0, not exactly 0, so one more
    // update is needed.
    for (int i = 1; i <= 50; ++i) {
        ofAdvanceClockMillis(16);
        enemy.update();
        ASSERT_FLOAT_EQ(quadAlpha(enemy), enemy.alpha) << "update " << i;
    }
    EXPECT_GT(enemy.alpha, 0) << "a small single-precision rest";
    EXPECT_LT(enemy.alpha, 0.001f);

    ofAdvanceClockMillis(16);
    enemy.update();
    EXPECT_NEAR(enemy.alpha, -0.02f, 1e-4);
    float rest = enemy.alpha;
    for (int i = 0; i < 10; ++i) {
        ofAdvanceClockMillis(16);
        enemy.update();
    }
    // Once alpha is below 0, further updates leave it unchanged.
    EXPECT_EQ(enemy.alpha, rest);

    // A living enemy is shown fully at every update.
    vQKEnemy slime;
    setUpEnemy(slime, "SLIME");
    slime.alpha = 0.3f;
    slime.update();
    EXPECT_FLOAT_EQ(slime.alpha, 1);
    EXPECT_FLOAT_EQ(quadAlpha(slime), 1);
}

class EnemyDrawTest : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        // The flag makes TearDown end only a context that SetUp began.
        if (!ofHeadlessBegin(64, 64)) QM_SKIP_UNLESS_CI("no offscreen GL context");
        drawing = true;
    }
    void TearDown() override {
        if (drawing) ofHeadlessEnd();
        EnemyTest::TearDown();
    }
    bool drawing = false;
};

// Our choice: the flicker lasts as long as the knock-back; the first update
// after it clears `hit`.
TEST_F(EnemyDrawTest, HitEnemyFlickersOnlyDuringItsKnockBack) {
    vQKEnemy slime;
    ASSERT_NO_FATAL_FAILURE(walkingSlime(slime));
    slime.getAttacked(1, 0, 0);

    // Replaying ofRandom(0.5, 1) from the same seed must give exactly the drawn alphas, so each
    // draw takes one value and nothing else in the loop draws a random number.
    ofSeedRandom(42);
    std::vector<float> drawn;
    for (int i = 0; i < 5; ++i) {
        ofAdvanceClockMillis(16);
        slime.update();
        slime.draw();
        drawn.push_back(slime.alpha);
        EXPECT_FLOAT_EQ(quadAlpha(slime), slime.alpha);
    }
    ofSeedRandom(42);
    for (float alpha : drawn) {
        EXPECT_GE(alpha, 0.5f);
        EXPECT_LT(alpha, 1.0f);
        EXPECT_EQ(alpha, ofRandom(0.5f, 1.0f));
    }

    // Past the 300 ms knock-back, so the next update clears hit and draw shows the enemy fully.
    ofAdvanceClockMillis(300);
    slime.update();
    EXPECT_FALSE(slime.hit);
    slime.draw();
    EXPECT_FLOAT_EQ(slime.alpha, 1);
    EXPECT_FLOAT_EQ(quadAlpha(slime), 1);
}

TEST_F(EnemyDrawTest, EnemyKilledWhileFlickeringStillFadesOut) {
    vQKEnemy slime;
    ASSERT_NO_FATAL_FAILURE(walkingSlime(slime));
    slime.getAttacked(1, 0, 0);
    // Health goes from 1 to −1, so it dies while hit is still set.
    slime.getAttacked(2, 0, 0);
    ASSERT_TRUE(slime.dead);
    ASSERT_TRUE(slime.hit);

    // 300 ms of knock-back at 16 ms a frame, then 50 updates of fading.
    int frames = 0;
    // The loop stops once less than one fade step is left; the 200-frame cap ends it if the fade
    // never starts.
    while (slime.alpha >= 0.021f && frames < 200) {
        ofAdvanceClockMillis(16);
        slime.update();
        slime.draw();
        ++frames;
    }
    EXPECT_LT(slime.alpha, 0.021f);
    // Nineteen 16 ms frames cover the 300 ms knock-back (19 × 16 = 304), and fifty more cover the
    // fade.
    EXPECT_LE(frames, 19 + 50);
}
