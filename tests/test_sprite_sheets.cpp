// Sprites with several sheets: loading the slots, switching sheet and row,
// the first-frame timing after a switch, refused indexes and clearing.
#include <gtest/gtest.h>

#include <string>

#include "TestData.h"
#include "TestPng.h"
#include "ofMain.h"
#include "vQKMoreThanOneAnimationSprite.h"

namespace {

class SheetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Manual clock at 5000 ms; slot durations are 100, 120, ... 280 ms.
        ofUseManualClock(5000);
        // Slot i holds a sheet of 3 + i columns of 32 x 32 frames, so the
        // image width tells which sheet was copied in.
        for (int i = 0; i < 10; ++i) {
            paths_[i] = "sheet" + std::to_string(i) + ".png";
            writeSheetPng(dir_.root() + paths_[i], 3 + i, 2, 32, 32);
            // Slot i lasts 100 + 20 * i ms: slot 3 lasts 160.
            durations_[i] = 100 + 20 * i;
        }
    }
    void TearDown() override { ofUseRealClock(); }

    // 3 + i columns of 32 pixels: slot 4 is 224 wide.
    static float widthOfSheet(int i) { return static_cast<float>(32 * (3 + i)); }

    TempDataDir dir_;
    std::string paths_[10];
    int durations_[10];
};

}  // namespace

TEST_F(SheetsTest, SetupLoadsTheSlotsAndSelectsSheetZeroWithNoRow) {
    vQKMoreThanOneAnimationSprite s;
    s.animated = true;
    s.alpha = 0.3f;
    // setup overrides the earlier writes: alpha returns to 1 and animation is switched off.
    s.setup(12, 34, 32, 32, paths_, durations_);
    EXPECT_EQ(s.xPos, 12.0f);
    EXPECT_EQ(s.yPos, 34.0f);
    EXPECT_EQ(s.width, 32);
    EXPECT_EQ(s.alpha, 1.0f);
    EXPECT_FALSE(s.animated);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(s.sheets[i].getWidth(), widthOfSheet(i)) << "slot " << i;
        EXPECT_EQ(s.sheetFrameDurations[i], durations_[i]) << "slot " << i;
    }
    EXPECT_EQ(s.currentSheet, 0);
    EXPECT_EQ(s.image.getWidth(), widthOfSheet(0));
    EXPECT_EQ(s.frameDuration, 100);
    // The timer starts one below the duration, 99 for slot 0.
    EXPECT_EQ(s.frameTimer, 99);
    EXPECT_EQ(s.animation, -1);
    EXPECT_EQ(s.frame, -1);
    // Frame and row -1: the quad lies outside the sheet until a row is chosen.
    const ofMesh& m = s.vbo.getMesh();
    ASSERT_EQ(m.getTexCoords().size(), 4u);
    EXPECT_EQ(m.getTexCoords()[0], ofVec2f(-32, -32));
    EXPECT_EQ(m.getTexCoords()[3], ofVec2f(0, 0));
    EXPECT_EQ(s.vbo.getUsage(), GL_DYNAMIC_DRAW);
}

TEST_F(SheetsTest, EmptyPathsLeaveTheirSlotsEmptyAndAnEmptySheetHoldsTheStartFrame) {
    // Only element 0 gets a path; the other nine strings are empty.
    std::string paths[10] = {paths_[0]};
    vQKMoreThanOneAnimationSprite s;
    s.setup(0, 0, 32, 32, paths, durations_);
    EXPECT_EQ(s.sheets[0].getWidth(), widthOfSheet(0));
    for (int i = 1; i < 10; ++i) EXPECT_FALSE(s.sheets[i].isAllocated()) << "slot " << i;
    // Durations are stored even for slots left empty.
    EXPECT_EQ(s.sheetFrameDurations[1], durations_[1]);

    // Sheet 1 is empty, so its image is 0 wide and the frame stays at start frame 1 however much
    // time passes.
    s.setAnimationWithSprite(0, true, 1, 1);
    EXPECT_EQ(s.currentSheet, 1);
    EXPECT_EQ(s.image.getWidth(), 0.0f);
    EXPECT_EQ(s.frameDuration, durations_[1]);
    for (int n = 0; n < 3; ++n) {
        ofAdvanceClockMillis(500);
        s.update();
        EXPECT_EQ(s.frame, 1);
    }
}

TEST_F(SheetsTest, SheetIndexesOutsideTheTenSlotsOnlySelectTheRow) {
    for (int bad : {10, -1, 1000}) {
        SCOPED_TRACE(bad);
        vQKMoreThanOneAnimationSprite s;
        s.setup(0, 0, 32, 32, paths_, durations_);
        s.setAnimationWithSprite(0, true, 0, 3);
        ofAdvanceClockMillis(200);
        s.update();  // frame 1, timer back to 0
        ofAdvanceClockMillis(30);
        s.update();
        const int timer = s.frameTimer;
        // An index outside 0..9 keeps sheet 3 with its picture, its duration of 160 and its timer
        // of 30, while the row, frame and animated flag still change.
        s.setAnimationWithSprite(1, true, 2, bad);
        EXPECT_EQ(s.currentSheet, 3);
        EXPECT_EQ(s.image.getWidth(), widthOfSheet(3));
        EXPECT_EQ(s.frameDuration, durations_[3]);
        EXPECT_EQ(s.frameTimer, timer);
        EXPECT_EQ(s.animation, 1);
        EXPECT_EQ(s.frame, 2);
        EXPECT_TRUE(s.animated);
    }
}

TEST_F(SheetsTest, FirstFrameAfterASwitchIsReplacedTwoMillisecondsLater) {
    int durations[10] = {220, 220, 200, 220, 220, 230, 260, 400, 0, 0};
    vQKMoreThanOneAnimationSprite s;
    s.setup(0, 0, 32, 32, paths_, durations);
    s.setAnimationWithSprite(0, true, 0, 0);
    ofAdvanceClockMillis(100);
    s.update();

    s.setAnimationWithSprite(1, true, 0, 6);
    EXPECT_EQ(s.currentSheet, 6);
    EXPECT_EQ(s.image.getWidth(), widthOfSheet(6));
    EXPECT_EQ(s.frameDuration, 260);
    // A switch sets the timer to 260 - 1 and lastUpdateTime to now, 5100: after 1 ms the total is
    // 260, not above 260, so frame 0 lasts just 2 ms.
    EXPECT_EQ(s.frameTimer, 259);
    EXPECT_EQ(s.frame, 0);
    EXPECT_EQ(s.lastUpdateTime, 5100);

    ofAdvanceClockMillis(1);
    s.update();
    EXPECT_EQ(s.frame, 0);  // 260 is not more than 260
    ofAdvanceClockMillis(1);
    s.update();
    EXPECT_EQ(s.frame, 1);
    // Then every frame lasts more than the full duration.
    ofAdvanceClockMillis(260);
    s.update();
    EXPECT_EQ(s.frame, 1);
    ofAdvanceClockMillis(1);
    s.update();
    EXPECT_EQ(s.frame, 2);
}

TEST_F(SheetsTest, SameSheetAndRowDoesNotRestartTheAnimation) {
    vQKMoreThanOneAnimationSprite s;
    s.setup(0, 0, 32, 32, paths_, durations_);
    s.setAnimationWithSprite(1, true, 1, 2);
    ofAdvanceClockMillis(200);
    s.update();
    ofAdvanceClockMillis(50);
    s.update();
    ASSERT_EQ(s.frame, 2);
    ASSERT_EQ(s.frameTimer, 50);

    ofAdvanceClockMillis(30);
    // Same sheet 2 and row 1: frame 2 and timer 50 stay; only animated and lastUpdateTime change,
    // the latter to 5000 + 200 + 50 + 30 = 5280.
    s.setAnimationWithSprite(1, false, 1, 2);
    EXPECT_EQ(s.frame, 2);
    EXPECT_EQ(s.frameTimer, 50);
    EXPECT_FALSE(s.animated);
    EXPECT_EQ(s.lastUpdateTime, 5280);
    const ofMesh& m = s.vbo.getMesh();
    // Frame 2 of row 1 on a 32 x 32 sheet starts at texture (64, 32).
    EXPECT_EQ(m.getTexCoords()[0], ofVec2f(64, 32));
}

TEST_F(SheetsTest, ClearForgetsTheSelectionButKeepsTheSheets) {
    vQKMoreThanOneAnimationSprite s;
    s.setup(0, 0, 32, 32, paths_, durations_);
    s.setAnimationWithSprite(0, true, 0, 4);
    s.clear();
    EXPECT_EQ(s.currentSheet, 0);
    for (int i = 0; i < 10; ++i) {
        // clear zeroes the stored durations but keeps every loaded sheet.
        EXPECT_EQ(s.sheetFrameDurations[i], 0);
        EXPECT_EQ(s.sheets[i].getWidth(), widthOfSheet(i));
    }
    EXPECT_EQ(s.image.getWidth(), widthOfSheet(4));  // the last selection stays drawn
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.alpha, 0.0f);

    // A new setup whose slot 2 path is empty keeps the old slot 2 picture.
    writeSheetPng(dir_.root() + "fresh.png", 8, 1, 32, 32);
    // Only slot 0 has a path; setup loads it and selects it, 8 x 32 = 256 wide, while empty paths
    // leave their slots as they were.
    std::string paths[10] = {"fresh.png"};
    s.setup(0, 0, 32, 32, paths, durations_);
    EXPECT_EQ(s.image.getWidth(), 256.0f);
    EXPECT_EQ(s.sheets[2].getWidth(), widthOfSheet(2));
}
