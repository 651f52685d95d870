// Characters: the walk to a target, pauses, facing rows, the timed step and
// the undo of a refused step, all on the manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ofUtils.h"
#include "test_npc_fixture.h"
#include "vQKNPC.h"

namespace {

class NpcTest : public CharacterTest {
protected:
    // A walker at (x, y) with the given speed and a 20 ms period.
    void walker(vQKNPC& npc, float x, float y, float speed, int rows = 4) {
        npc.setup("WALKER", x, y, frameSize, frameSize, sheet(rows), 0, true, 0, 20);
        npc.speed = speed;
    }
};

}  // namespace

TEST_F(NpcTest, ConstructorAndClearGiveTheDefaults) {
    vQKNPC npc;
    expectCharacterDefaults(npc);
    EXPECT_EQ(npc.width, 256);
    EXPECT_EQ(npc.height, 256);
    EXPECT_FLOAT_EQ(npc.alpha, 1);
    EXPECT_FALSE(npc.active);

    walker(npc, 10, 20, 3);
    npc.targetX = 100;
    npc.targetY = 100;
    npc.pauseStart = 5;
    npc.pauseDuration = 7;
    npc.dead = true;
    npc.update();
    ofAdvanceClockMillis(20);
    npc.update();
    ASSERT_NE(npc.lastMoveTime, 0);

    npc.clear();
    expectCharacterDefaults(npc);
    EXPECT_EQ(npc.width, 0);
    EXPECT_EQ(npc.height, 0);
    EXPECT_EQ(npc.alpha, 0);
    EXPECT_FALSE(npc.active);
    EXPECT_FLOAT_EQ(npc.image.getHeight(), 4 * frameSize) << "clear keeps the sheet";
}

TEST_F(NpcTest, SetupTakesItsTenValuesAndLeavesFrameAlphaAndWalkAlone) {
    vQKNPC npc;
    npc.frame = 3;
    npc.alpha = 0.25f;
    npc.targetX = 7;
    npc.speed = 4;
    npc.setup("GUARD", 10.5f, 20, frameSize, frameSize, sheet(4), 2, true, 1, 150);

    EXPECT_EQ(npc.kind, "GUARD");
    EXPECT_TRUE(isAt(npc, 10.5f, 20));
    EXPECT_EQ(npc.width, frameSize);
    EXPECT_EQ(npc.height, frameSize);
    EXPECT_EQ(npc.animation, 2);
    EXPECT_TRUE(npc.animated);
    EXPECT_EQ(npc.loopStartFrame, 1);
    EXPECT_EQ(npc.frameDuration, 150);
    EXPECT_EQ(npc.frameTimer, 149);
    EXPECT_TRUE(npc.active);
    EXPECT_FLOAT_EQ(npc.image.getHeight(), 4 * frameSize);
    EXPECT_EQ(npc.frame, 3);
    EXPECT_FLOAT_EQ(npc.alpha, 0.25f);
    EXPECT_EQ(npc.targetX, 7);
    EXPECT_EQ(npc.speed, 4);

    // The quad was rebuilt from the new frame size and row.
    const ofMesh& quad = npc.vbo.getMesh();
    ASSERT_EQ(quad.getTexCoords().size(), 4u);
    EXPECT_FLOAT_EQ(quad.getTexCoords()[0].x, 3 * frameSize);
    EXPECT_FLOAT_EQ(quad.getTexCoords()[0].y, 2 * frameSize);
}

TEST_F(NpcTest, WithoutATargetItOnlyAnimates) {
    vQKNPC npc;
    walker(npc, 100, 100, 5);
    for (int i = 0; i < 30; ++i) {
        ofAdvanceClockMillis(16);
        npc.update();
    }
    EXPECT_TRUE(isAt(npc, 100, 100));
    EXPECT_EQ(npc.lastMoveTime, 0);
    EXPECT_NE(npc.frame, 0) << "the frames still advance";
}

TEST_F(NpcTest, FirstStepOnlyRecordsTheTime) {
    vQKNPC npc;
    walker(npc, 100, 100, 5);
    ofAdvanceClockMillis(500);
    npc.move(10, -10, 100);
    EXPECT_TRUE(isAt(npc, 100, 100));
    EXPECT_EQ(npc.lastMoveTime, ofGetElapsedTimeMillis());
    EXPECT_FLOAT_EQ(npc.velocityX, 10);

    ofAdvanceClockMillis(50);
    npc.move(10, -10, 100);
    EXPECT_TRUE(isAt(npc, 105, 95));

    // After clear and a new setup the walk starts over the same way.
    npc.clear();
    walker(npc, 100, 100, 5);
    npc.targetX = 300;
    npc.targetY = 300;
    ofAdvanceClockMillis(500);
    npc.update();
    EXPECT_TRUE(isAt(npc, 100, 100));
    ofAdvanceClockMillis(10);
    npc.update();
    EXPECT_TRUE(isAt(npc, 102.5f, 102.5f));
}

TEST_F(NpcTest, TimedStepIsProportionalAndNeverMoreThanTheVelocity) {
    struct Case {
        int elapsed;
        float vx, vy;
        int period;
        float dx, dy;
    };
    const std::vector<Case> cases = {
        {50, 10, -20, 100, 5, -10},
        {100, 10, -20, 100, 10, -20},
        {5000, 10, -20, 100, 10, -20},
        {0, 10, -20, 100, 0, 0},
        {1, 30, 30, 220, 30.0f / 220.0f, 30.0f / 220.0f},
        {300, 0, 7, 100, 0, 7},
        // A period of 0 must not poison the position with a division by zero.
        {0, 0, 0, 0, 0, 0},
        {16, 4, 0, 0, 4, 0},
    };
    for (const Case& c : cases) {
        vQKNPC npc;
        walker(npc, 100, 100, 0);
        npc.lastX = 1;
        npc.lastY = 2;
        npc.targetX = 40;
        npc.move(c.vx, c.vy, c.period);
        ofAdvanceClockMillis(c.elapsed);
        npc.move(c.vx, c.vy, c.period);
        SCOPED_TRACE(::testing::Message() << "elapsed " << c.elapsed << " period " << c.period);
        EXPECT_TRUE(isAt(npc, 100 + c.dx, 100 + c.dy));
        EXPECT_EQ(npc.lastMoveTime, ofGetElapsedTimeMillis());
        EXPECT_EQ(npc.lastX, 1) << "a push is not an automatic step";
        EXPECT_EQ(npc.lastY, 2);
        EXPECT_EQ(npc.targetX, 40);
    }
}

TEST_F(NpcTest, PauseHoldsThroughItsLastMillisecond) {
    vQKNPC npc;
    walker(npc, 100, 100, 3);
    npc.targetX = 500;
    npc.targetY = 500;
    npc.update();  // records the time
    ofAdvanceClockMillis(10);
    npc.update();
    ASSERT_FLOAT_EQ(npc.xPos, 101.5f);

    npc.pauseStart = ofGetElapsedTimeMillis();
    npc.pauseDuration = 50;
    for (int t = 0; t <= 50; t += 10) {
        if (t > 0) ofAdvanceClockMillis(10);
        npc.update();
        EXPECT_TRUE(isAt(npc, 101.5f, 101.5f)) << t << " ms into the pause";
    }
    ofAdvanceClockMillis(1);
    npc.update();
    // 51 ms since the last step is more than one 20 ms period: one full speed.
    EXPECT_TRUE(isAt(npc, 104.5f, 104.5f));
}

TEST_F(NpcTest, FacingRowBySheetHeight) {
    struct Case {
        int rows;
        float tx, ty;
        int row;
    };
    const std::vector<Case> cases = {
        {4, 50, 200, 0},  {4, 150, 200, 1}, {4, 150, 50, 2}, {4, 50, 50, 3},
        {4, 100, 50, 2},  // an equal x takes the right-hand row
        {4, 40, 100, 3},  // an equal y takes an upper row
        {3, 50, 200, 0},  {3, 50, 50, 3},  // more than two rows count as four
        {2, 50, 200, 0},  {2, 150, 200, 0}, {2, 150, 50, 1}, {2, 40, 100, 1},
        {1, 50, 200, 2},  {1, 150, 50, 2},  // one row: the row is left alone
    };
    for (const Case& c : cases) {
        vQKNPC npc;
        npc.setup("WALKER", 100, 100, frameSize, frameSize, sheet(c.rows), 2, false, 3, 20);
        npc.speed = 1;
        npc.targetX = c.tx;
        npc.targetY = c.ty;
        npc.update();
        SCOPED_TRACE(::testing::Message() << c.rows << " rows, target " << c.tx << "," << c.ty);
        EXPECT_EQ(npc.animation, c.row);
        if (c.rows > 1) {
            EXPECT_TRUE(npc.animated);
            EXPECT_EQ(npc.loopStartFrame, 0);
        } else {
            EXPECT_FALSE(npc.animated);
            EXPECT_EQ(npc.loopStartFrame, 3);
        }
    }
}

TEST_F(NpcTest, WalkingStraightDownZigzagsThenArrivesAndStands) {
    vQKNPC npc;
    walker(npc, 100, 100, 4);
    npc.targetX = 100;
    npc.targetY = 300;
    npc.update();  // records the time

    int arrivedAt = -1;
    for (int step = 1; step <= 60 && arrivedAt < 0; ++step) {
        float x = npc.xPos;
        float y = npc.yPos;
        ofAdvanceClockMillis(20);
        npc.update();
        // An equal x counts as "to the right of": the first step goes left.
        float expectedDx = x >= 100 ? -4.0f : 4.0f;
        ASSERT_FLOAT_EQ(npc.xPos - x, expectedDx) << "step " << step;
        ASSERT_FLOAT_EQ(npc.yPos - y, 4) << "step " << step;
        EXPECT_EQ(npc.lastX, x);
        EXPECT_EQ(npc.lastY, y);
        if (npc.targetX == -1) {
            EXPECT_LT(std::fabs(300 - y), 5) << "arrived only within 5 px";
            EXPECT_EQ(npc.targetY, -1);
            arrivedAt = step;
        } else {
            EXPECT_GE(std::fabs(300 - y), 5);
        }
    }
    ASSERT_EQ(arrivedAt, 50);
    EXPECT_TRUE(isAt(npc, 100, 300));

    for (int i = 0; i < 5; ++i) {
        ofAdvanceClockMillis(20);
        npc.update();
    }
    EXPECT_TRUE(isAt(npc, 100, 300));
}

TEST_F(NpcTest, ArrivalNeedsBothAxesStrictlyWithinFivePixels) {
    struct Case {
        float tx, ty;
        bool arrives;
    };
    const std::vector<Case> cases = {
        {104.9f, 95.1f, true}, {100, 100, true}, {105, 100, false},
        {100, 95, false},      {96, 200, false}, {300, 104, false},
    };
    for (const Case& c : cases) {
        vQKNPC npc;
        walker(npc, 100, 100, 2);
        npc.targetX = c.tx;
        npc.targetY = c.ty;
        npc.update();
        EXPECT_EQ(npc.targetX == -1 && npc.targetY == -1, c.arrives) << c.tx << "," << c.ty;
    }
}

// Our choice: a -1 beside a real coordinate holds that axis still and counts
// as reached there, so the character walks straight along the other axis.
TEST_F(NpcTest, TargetWithOneCoordinateMinusOneWalksAlongTheOtherAxis) {
    struct Case {
        float tx, ty;
        float endX, endY;
    };
    // The step that finds the axis within 5 px is still taken.
    const std::vector<Case> cases = {{200, -1, 198, 100}, {-1, 40, 100, 42}};
    for (const Case& c : cases) {
        vQKNPC npc;
        walker(npc, 100, 100, 2);
        npc.targetX = c.tx;
        npc.targetY = c.ty;
        for (int i = 0; i < 100 && !(npc.targetX == -1 && npc.targetY == -1); ++i) {
            npc.update();
            ofAdvanceClockMillis(20);
        }
        SCOPED_TRACE(::testing::Message() << "target " << c.tx << "," << c.ty);
        EXPECT_EQ(npc.targetX, -1);
        EXPECT_EQ(npc.targetY, -1);
        EXPECT_TRUE(isAt(npc, c.endX, c.endY));
    }
}

TEST_F(NpcTest, RefusedCollisionUndoesTheWholeLastStep) {
    vQKNPC npc;
    walker(npc, 100, 100, 3);
    npc.targetX = 0;
    npc.targetY = 500;
    npc.update();
    ofAdvanceClockMillis(20);
    npc.update();
    ASSERT_TRUE(isAt(npc, 97, 103));

    npc.collision(true, "black,");
    EXPECT_TRUE(isAt(npc, 97, 103));
    npc.collision(false, "");
    EXPECT_TRUE(isAt(npc, 100, 100));

    // A character that never stepped since clear goes back to the origin.
    npc.clear();
    npc.setPosition(50, 60);
    npc.collision(false, "red,");
    EXPECT_TRUE(isAt(npc, 0, 0));
}
