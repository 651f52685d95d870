// Sprite quads and menu items: the quad table and its upload, frame timing on
// the manual clock, row selection, the contact and nearness tests, copies,
// and one quad drawn offscreen from a real sheet.
#include <gtest/gtest.h>

#include <cmath>

#include <string>

#include "TestData.h"
#include "TestPng.h"
#include "ofHeadless.h"
#include "ofMain.h"
#include "vQKConstants.h"
#include "vQKMenuItem.h"
#include "vQKSprite.h"

namespace {

// The quad table: corners in the order (0,0), (W,0), (0,H), (W,H); texture
// coordinates of frame F, row A; normals equal to the corners.
void expectQuad(const ofMesh& m, int W, int H, int F, int A, float alpha) {
    // The size checks are fatal so the indexed loop below never reads past a shorter array; an
    // ASSERT returns only from this helper, so each caller wraps it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    ASSERT_EQ(m.getVertices().size(), 4u);
    ASSERT_EQ(m.getIndices().size(), 4u);
    ASSERT_EQ(m.getColors().size(), 4u);
    ASSERT_EQ(m.getTexCoords().size(), 4u);
    ASSERT_EQ(m.getNormals().size(), 4u);
    const float w = static_cast<float>(W), h = static_cast<float>(H);
    const ofVec3f corners[4] = {{0, 0, 0}, {w, 0, 0}, {0, h, 0}, {w, h, 0}};
    // Texture coordinates are in pixels, not 0..1: frame 3 of row 2 on a 48 x 40 quad starts at
    // (144, 80).
    const float s = static_cast<float>(W * F), t = static_cast<float>(H * A);
    const ofVec2f tex[4] = {{s, t}, {s + w, t}, {s, t + h}, {s + w, t + h}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("corner " + std::to_string(k));
        EXPECT_EQ(m.getVertices()[k], corners[k]);
        EXPECT_EQ(m.getIndices()[k], static_cast<ofIndexType>(k));
        EXPECT_EQ(m.getColors()[k], ofFloatColor(1, 1, 1, alpha));
        EXPECT_EQ(m.getTexCoords()[k], tex[k]);
        EXPECT_EQ(m.getNormals()[k], corners[k]);
    }
}

class SpriteTest : public ::testing::Test {
protected:
    // Every test starts on a manual clock reading 10000 ms, so update() sees exact intervals moved
    // by ofAdvanceClockMillis; TearDown restores the real clock for later suites.
    void SetUp() override { ofUseManualClock(10000); }
    void TearDown() override { ofUseRealClock(); }

    // A sprite on a real sheet of columns x rows frames of 32 x 32 pixels.
    void loadSheet(vQKSprite& s, int columns, int rows) {
        // The sheet is written under dir_.root() but loaded by its bare name, relative to the
        // temporary data folder.
        writeSheetPng(dir_.root() + "sheet.png", columns, rows, 32, 32);
        ASSERT_TRUE(s.image.loadImage("sheet.png"));
        s.width = 32;
        s.height = 32;
        // The size writes reach the quad and its buffer only through this call.
        s.updateMesh();
    }

    // Temporary data folder that receives every picture the tests write.
    TempDataDir dir_;
};

}  // namespace

TEST_F(SpriteTest, ConstructorUploadsTheDefaultQuadDynamically) {
    vQKSprite s;
    EXPECT_EQ(s.width, 256);
    EXPECT_EQ(s.height, 256);
    EXPECT_EQ(s.alpha, 1.0f);
    EXPECT_FALSE(s.active || s.animated || s.frozen || s.staticMesh);
    ASSERT_NO_FATAL_FAILURE(expectQuad(s.mesh, 256, 256, 0, 0, 1));
    // vbo.getMesh() is the last uploaded copy, checked apart from the CPU-side mesh so a missing
    // upload shows up.
    ASSERT_NO_FATAL_FAILURE(expectQuad(s.vbo.getMesh(), 256, 256, 0, 0, 1));
    EXPECT_EQ(s.vbo.getUsage(), GL_DYNAMIC_DRAW);
}

TEST_F(SpriteTest, FieldWritesShowOnlyAtTheNextUpdateMesh) {
    vQKSprite s;
    s.width = 48;
    s.height = 40;
    s.frame = 3;
    s.animation = 2;
    s.alpha = 0.25f;
    // Before updateMesh the upload still holds the constructor's 256 x 256 quad at frame 0, row 0,
    // alpha 1.
    ASSERT_NO_FATAL_FAILURE(expectQuad(s.vbo.getMesh(), 256, 256, 0, 0, 1));
    s.updateMesh();
    ASSERT_NO_FATAL_FAILURE(expectQuad(s.mesh, 48, 40, 3, 2, 0.25f));
    ASSERT_NO_FATAL_FAILURE(expectQuad(s.vbo.getMesh(), 48, 40, 3, 2, 0.25f));
    EXPECT_EQ(s.vbo.getUsage(), GL_DYNAMIC_DRAW);

    // The usage is chosen at upload time: setting staticMesh and uploading again gives
    // GL_STATIC_DRAW with an unchanged quad.
    s.staticMesh = true;
    s.updateMesh();
    EXPECT_EQ(s.vbo.getUsage(), GL_STATIC_DRAW);
    ASSERT_NO_FATAL_FAILURE(expectQuad(s.vbo.getMesh(), 48, 40, 3, 2, 0.25f));
}

TEST_F(SpriteTest, ClearZeroesEverythingKeepsTheSheetAndUploadsDynamically) {
    vQKSprite s;
    ASSERT_NO_FATAL_FAILURE(loadSheet(s, 4, 2));
    s.setAnimation(1, true, 2);
    s.setPosition(5, 6);
    s.frameDuration = 100;
    s.active = s.frozen = s.staticMesh = true;
    s.updateMesh();
    ASSERT_EQ(s.vbo.getUsage(), GL_STATIC_DRAW);

    s.clear();
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.height, 0);
    EXPECT_EQ(s.frame, 0);
    EXPECT_EQ(s.animation, 0);
    EXPECT_EQ(s.loopStartFrame, 0);
    EXPECT_EQ(s.frameDuration, 0);
    EXPECT_EQ(s.lastUpdateTime, 0);
    EXPECT_EQ(s.alpha, 0.0f);
    EXPECT_EQ(s.xPos, 0.0f);
    EXPECT_EQ(s.yPos, 0.0f);
    EXPECT_FALSE(s.active || s.animated || s.frozen || s.staticMesh);
    // The sheet survives clear: 4 columns of 32 pixels keep the image 128 wide.
    EXPECT_EQ(s.image.getWidth(), 128.0f);
    // The last upload before clear was static, yet clear leaves a dynamic buffer holding an
    // all-zero quad.
    EXPECT_EQ(s.vbo.getUsage(), GL_DYNAMIC_DRAW);
    ASSERT_NO_FATAL_FAILURE(expectQuad(s.vbo.getMesh(), 0, 0, 0, 0, 0));
}

TEST_F(SpriteTest, FrameAdvancesOnceTheGatheredTimeExceedsTheDuration) {
    vQKSprite s;
    ASSERT_NO_FATAL_FAILURE(loadSheet(s, 4, 2));
    s.frameDuration = 200;
    s.setAnimation(1, true, 0);
    // 16 ms updates: 12 of them gather 192 ms, the 13th 208 ms > 200.
    for (int n = 1; n <= 12; ++n) {
        ofAdvanceClockMillis(16);
        s.update();
        ASSERT_EQ(s.frame, 0) << "update " << n;
    }
    // 12 x 16 = 192 ms gathered; a total at or below the duration keeps the frame.
    EXPECT_EQ(s.frameTimer, 192);
    ofAdvanceClockMillis(16);
    s.update();
    EXPECT_EQ(s.frame, 1);
    EXPECT_EQ(s.frameTimer, 0);  // the 8 ms beyond are dropped
    // The new frame is uploaded at once: frame 1 of row 1 on a 32 x 32 sheet puts the texture
    // origin at (32, 32).
    ASSERT_NO_FATAL_FAILURE(expectQuad(s.vbo.getMesh(), 32, 32, 1, 1, 1));
    // Counting starts again from 0: another 13 updates for the next frame.
    for (int n = 1; n <= 12; ++n) {
        ofAdvanceClockMillis(16);
        s.update();
    }
    EXPECT_EQ(s.frame, 1);
    ofAdvanceClockMillis(16);
    s.update();
    EXPECT_EQ(s.frame, 2);
}

TEST_F(SpriteTest, ExactlyTheDurationIsNotEnough) {
    vQKSprite s;
    ASSERT_NO_FATAL_FAILURE(loadSheet(s, 4, 1));
    s.frameDuration = 200;
    s.setAnimation(0, true, 0);
    // 200 ms gathered equals the duration, which does not advance; one more millisecond makes 201
    // > 200.
    ofAdvanceClockMillis(200);
    s.update();
    EXPECT_EQ(s.frame, 0);
    ofAdvanceClockMillis(1);
    s.update();
    EXPECT_EQ(s.frame, 1);
}

TEST_F(SpriteTest, AtMostOneFramePerCallAndWrapToTheLoopStart) {
    vQKSprite s;
    ASSERT_NO_FATAL_FAILURE(loadSheet(s, 4, 1));
    s.frameDuration = 100;
    s.setAnimation(0, true, 1);
    ASSERT_EQ(s.frame, 1);
    // Loop start 1 on a 4-column sheet: frames 2, 3, then back to 1, never 0.
    const int expected[] = {2, 3, 1, 2, 3, 1};
    for (int want : expected) {
        ofAdvanceClockMillis(5000);  // many durations, still one frame
        s.update();
        EXPECT_EQ(s.frame, want);
    }
}

TEST_F(SpriteTest, PartialLastColumnCountsAsAFrame) {
    vQKSprite s;
    // 250 pixels of 64-pixel frames: 3.9 columns, so frames 0..3 show.
    writeTestPng(dir_.root() + "odd.png", 250, 64, [](int x, int) { return sheetFrameColour(x / 64, 0); });
    ASSERT_TRUE(s.image.loadImage("odd.png"));
    s.width = 64;
    s.height = 64;
    s.frameDuration = 10;
    s.setAnimation(0, true, 0);
    // Each 11 ms step is above the 10 ms duration, so every update moves exactly one frame and
    // wraps after 3.
    const int expected[] = {1, 2, 3, 0, 1};
    for (int want : expected) {
        ofAdvanceClockMillis(11);
        s.update();
        EXPECT_EQ(s.frame, want);
    }
}

TEST_F(SpriteTest, EmptySheetKeepsTheFrameAtTheLoopStart) {
    vQKSprite s;
    // A missing file leaves the image 0 wide, so there are no columns to step through and the
    // frame stays at start frame 2.
    s.image.loadImage("missing.png");
    ASSERT_EQ(s.image.getWidth(), 0.0f);
    s.frameDuration = 10;
    s.setAnimation(0, true, 2);
    for (int n = 0; n < 3; ++n) {
        ofAdvanceClockMillis(11);
        s.update();
        EXPECT_EQ(s.frame, 2);
    }
}

TEST_F(SpriteTest, FirstUpdateWithNoRecordedTimeCountsSinceTheStart) {
    vQKSprite s;
    ASSERT_NO_FATAL_FAILURE(loadSheet(s, 4, 1));
    s.frameDuration = 200;
    s.animated = true;  // set up without setAnimation: lastUpdateTime still 0
    s.update();         // the clock reads 10000
    EXPECT_EQ(s.frame, 1);
    // With lastUpdateTime 0 the first interval is the whole 10000 ms on the clock, far above 200,
    // giving one frame.
    EXPECT_EQ(s.lastUpdateTime, 10000);
}

TEST_F(SpriteTest, NotAnimatedOnlyRecordsTheTime) {
    vQKSprite s;
    ASSERT_NO_FATAL_FAILURE(loadSheet(s, 4, 1));
    s.frameDuration = 10;
    s.setAnimation(0, false, 0);
    ofAdvanceClockMillis(500);
    s.update();
    EXPECT_EQ(s.frame, 0);
    // While animated is false the 500 ms are not added to frameTimer; only lastUpdateTime moves,
    // to 10000 + 500.
    EXPECT_EQ(s.frameTimer, 0);
    EXPECT_EQ(s.lastUpdateTime, 10500);
}

TEST_F(SpriteTest, SetAnimationRestartsOnANewRowOrStartFrameOnly) {
    vQKSprite s;
    ASSERT_NO_FATAL_FAILURE(loadSheet(s, 6, 4));
    s.frameDuration = 10;
    s.setAnimation(2, true, 1);
    EXPECT_EQ(s.frame, 1);
    for (int n = 0; n < 2; ++n) {
        ofAdvanceClockMillis(11);
        s.update();
    }
    // Two 11 ms steps from start frame 1 reach frame 3.
    ASSERT_EQ(s.frame, 3);
    s.setAnimation(2, true, 1);  // same row and start: keeps running
    EXPECT_EQ(s.frame, 3);
    s.setAnimation(3, true, 1);  // new row
    EXPECT_EQ(s.frame, 1);
    EXPECT_EQ(s.animation, 3);
    s.setAnimation(3, true, 0);  // new start frame
    EXPECT_EQ(s.frame, 0);
    s.setAnimation(3, false, 0);
    EXPECT_FALSE(s.animated);
    // Switching animation off keeps frame 0 and row 3, and the quad is uploaded with them.
    ASSERT_NO_FATAL_FAILURE(expectQuad(s.vbo.getMesh(), 32, 32, 0, 3, 1));
}

TEST_F(SpriteTest, SetAnimationDropsTheTimeSinceTheLastUpdateButKeepsTheTimer) {
    vQKSprite s;
    ASSERT_NO_FATAL_FAILURE(loadSheet(s, 4, 2));
    s.frameDuration = 100;
    s.setAnimation(0, true, 0);
    ofAdvanceClockMillis(60);
    s.update();
    ASSERT_EQ(s.frameTimer, 60);
    ofAdvanceClockMillis(1000);
    s.setAnimation(0, true, 0);  // the 1000 ms are not counted
    EXPECT_EQ(s.frameTimer, 60);
    // lastUpdateTime is reset to now, 10000 + 60 + 1000 = 11060, so the 1000 ms gap is lost while
    // the 60 ms already gathered stay.
    EXPECT_EQ(s.lastUpdateTime, 11060);
    ofAdvanceClockMillis(40);
    s.update();
    EXPECT_EQ(s.frame, 0);  // 100, not more
    ofAdvanceClockMillis(1);
    s.update();
    EXPECT_EQ(s.frame, 1);
}

namespace {

// One case of the range sweep: the other sprite's side, the member test called through a pointer
// to member, and the box factors its expected range is derived from.
struct ProximityCase {
    const char* name;
    int otherSize;
    bool (vQKSprite::*test)(const vQKSprite&) const;
    vQK::BoxFactors box;
};

// The whole-pixel offsets d at which the other's box, exact and open
// (d + otherStart, d + otherStart + otherSide), holds one of this sprite's
// whole-pixel samples from its box start up to (not including) its end.
struct Span {
    // Both ends are inclusive.
    int low, high;
};
// Samples run from first = floor(selfStart) to last = ceil(selfStart + selfSide) - 1; the open box
// holds one when d + otherStart < last and d + otherStart + otherSide > first, and floor or ceil
// with one step in turns those strict bounds into whole d. Example: selfStart 10.5, selfSide 20,
// otherStart 5, otherSide 8 give samples 10..30 and d from -2 to 24.
Span meetingOffsets(float selfStart, float selfSide, float otherStart, float otherSide) {
    const double first = std::floor(selfStart);
    const double last = std::ceil(static_cast<double>(selfStart) + selfSide) - 1;
    return {static_cast<int>(std::floor(first - otherStart - otherSide)) + 1,
            static_cast<int>(std::ceil(last - otherStart)) - 1};
}

}  // namespace

// This sprite is 256 x 256 at (0, 0); the other is placed at whole-pixel
// offsets on one axis with the other axis inside its range. The ranges come
// from the box factors, so a changed factor moves them with it.
TEST_F(SpriteTest, ContactAndNearnessRanges) {
    const ProximityCase cases[] = {
        {"collides 256", 256, &vQKSprite::collidesWith, vQK::kFootBox},
        {"near 256", 256, &vQKSprite::isNear, vQK::kNearBox},
        {"collides 128", 128, &vQKSprite::collidesWith, vQK::kFootBox},
        {"near 128", 128, &vQKSprite::isNear, vQK::kNearBox},
    };
    for (const ProximityCase& c : cases) {
        SCOPED_TRACE(c.name);
        const float W = 256, oW = static_cast<float>(c.otherSize);
        const vQK::BoxFactors& k = c.box;
        // The x range uses the left factor and the y range the top factor, both with the same side
        // factor, each scaled by its own sprite's size.
        const Span x = meetingOffsets(k.left * W, k.side * W, k.left * oW, k.side * oW);
        const Span y = meetingOffsets(k.top * W, k.side * W, k.top * oW, k.side * oW);
        // A factor that leaves no meeting offset fails here instead of turning every expected
        // result into false.
        ASSERT_LT(x.low, x.high);
        ASSERT_LT(y.low, y.high);
        vQKSprite self, other;
        other.width = other.height = c.otherSize;
        const int midX = (x.low + x.high) / 2, midY = (y.low + y.high) / 2;
        // The sweep must pass both ends of each range so that positions just outside are tested as
        // misses.
        for (int d = -200; d <= 300; ++d) {
            other.setPosition(static_cast<float>(d), static_cast<float>(midY));
            EXPECT_EQ((self.*c.test)(other), d >= x.low && d <= x.high) << "dx " << d;
            other.setPosition(static_cast<float>(midX), static_cast<float>(d));
            EXPECT_EQ((self.*c.test)(other), d >= y.low && d <= y.high) << "dy " << d;
        }
    }
}

TEST_F(SpriteTest, ProximityIsNotSymmetricAndAZeroWidthMeetsNothing) {
    vQKSprite big, small;
    small.width = small.height = 128;
    small.setPosition(28, 63);
    // big is 256 at (0, 0) and small 128 at (28, 63): the answer depends on which sprite makes the
    // call.
    EXPECT_TRUE(big.collidesWith(small));
    EXPECT_FALSE(small.collidesWith(big));

    vQKSprite same;
    // Two default sprites at the same place meet under both tests.
    EXPECT_TRUE(big.collidesWith(same));
    EXPECT_TRUE(big.isNear(same));

    vQKSprite cleared;
    // clear sets width 0, and a zero-width caller meets nothing, not even a sprite at its own
    // position.
    cleared.clear();
    EXPECT_FALSE(cleared.collidesWith(big));
    EXPECT_FALSE(cleared.isNear(big));
}

TEST_F(SpriteTest, SwitchSpritesReplacesThePictureButNotTheFrameSize) {
    vQKSprite s;
    ASSERT_NO_FATAL_FAILURE(loadSheet(s, 4, 2));
    s.frame = 2;
    writeSheetPng(dir_.root() + "other.png", 3, 3, 50, 50);
    ofImage other;
    ASSERT_TRUE(other.loadImage("other.png"));
    // Frame 2 was only written to the field, so the quad showing it proves switchSprites uploads
    // again, keeping width and height at 32.
    s.switchSprites(other);
    EXPECT_EQ(s.image.getWidth(), 150.0f);
    EXPECT_EQ(s.width, 32);
    EXPECT_EQ(s.height, 32);
    ASSERT_NO_FATAL_FAILURE(expectQuad(s.vbo.getMesh(), 32, 32, 2, 0, 1));
}

TEST_F(SpriteTest, MenuItemDefaultIsTheInvisibleCornerOfTheLoadingPicture) {
    // Creates the Sprites/Util folder so the picture below can be written into it.
    dir_.write("Sprites/Util/.keep", "");
    writeSheetPng(dir_.root() + "Sprites/Util/loading.png", 2, 1, 20, 20);
    vQKMenuItem item;
    EXPECT_FALSE(item.isStatic);
    EXPECT_EQ(item.width, 1);
    EXPECT_EQ(item.height, 1);
    EXPECT_EQ(item.alpha, 0.0f);
    EXPECT_TRUE(item.animated);
    // loading.png holds two 20-pixel frames, 40 wide; the item shows a 1 x 1 corner of it at alpha
    // 0.
    EXPECT_EQ(item.image.getWidth(), 40.0f);
    ASSERT_NO_FATAL_FAILURE(expectQuad(item.vbo.getMesh(), 1, 1, 0, 0, 0));
    EXPECT_EQ(item.vbo.getUsage(), GL_DYNAMIC_DRAW);
}

TEST_F(SpriteTest, MenuItemFullConstructorUploadsByItsStaticFlag) {
    writeSheetPng(dir_.root() + "menu.png", 3, 1, 40, 20);
    vQKMenuItem still(true, 10, 20, 40, 20, "menu.png");
    vQKMenuItem moving(false, 10, 20, 40, 20, "menu.png");
    for (vQKMenuItem* item : {&still, &moving}) {
        EXPECT_EQ(item->xPos, 10.0f);
        EXPECT_EQ(item->yPos, 20.0f);
        EXPECT_EQ(item->image.getWidth(), 120.0f);
        EXPECT_TRUE(item->animated);
        // isStatic leaves staticMesh false; it only decides the buffer usage checked below.
        EXPECT_FALSE(item->staticMesh);
        ASSERT_NO_FATAL_FAILURE(expectQuad(item->vbo.getMesh(), 40, 20, 0, 0, 0));
    }
    EXPECT_EQ(still.vbo.getUsage(), GL_STATIC_DRAW);
    EXPECT_EQ(moving.vbo.getUsage(), GL_DYNAMIC_DRAW);
}

TEST_F(SpriteTest, SetFrameSleepsTenMillisecondsAndReuploads) {
    writeSheetPng(dir_.root() + "menu.png", 3, 1, 40, 20);
    vQKMenuItem moving(false, 0, 0, 40, 20, "menu.png");
    moving.setFrame(2);
    // setFrame sleeps on the manual clock: 10000 becomes 10010.
    EXPECT_EQ(ofGetElapsedTimeMillis(), 10010);
    EXPECT_EQ(moving.frame, 2);
    ASSERT_NO_FATAL_FAILURE(expectQuad(moving.vbo.getMesh(), 40, 20, 2, 0, 0));

    vQKMenuItem still(true, 0, 0, 40, 20, "menu.png");
    still.alpha = 1;  // re-uploaded although the frame stays
    still.setFrame(3);
    EXPECT_EQ(ofGetElapsedTimeMillis(), 10020);
    // The static item keeps frame 0 rather than 3, yet its upload still carries the new alpha 1;
    // the clock has moved another 10 ms to 10020.
    EXPECT_EQ(still.frame, 0);
    ASSERT_NO_FATAL_FAILURE(expectQuad(still.vbo.getMesh(), 40, 20, 0, 0, 1));
}

TEST_F(SpriteTest, AssignedMenuItemOutlivesTheTemporaryItWasCopiedFrom) {
    writeSheetPng(dir_.root() + "menu.png", 3, 1, 40, 20);
    vQKMenuItem slot;
    {
        vQKMenuItem temporary(true, 7, 8, 40, 20, "menu.png");
        temporary.frame = 1;
        temporary.alpha = 0.5f;
        temporary.updateMesh();
        // The copy is taken while temporary lives; the checks after the block show slot's image,
        // mesh and buffer do not depend on it.
        slot = temporary;
    }
    EXPECT_TRUE(slot.isStatic);
    EXPECT_EQ(slot.xPos, 7.0f);
    EXPECT_EQ(slot.frame, 1);
    EXPECT_EQ(slot.image.getWidth(), 120.0f);
    ASSERT_NO_FATAL_FAILURE(expectQuad(slot.mesh, 40, 20, 1, 0, 0.5f));
    ASSERT_NO_FATAL_FAILURE(expectQuad(slot.vbo.getMesh(), 40, 20, 1, 0, 0.5f));
    slot.setFrame(2);
    ASSERT_NO_FATAL_FAILURE(expectQuad(slot.vbo.getMesh(), 40, 20, 1, 0, 0.5f));  // static: frame kept
}

TEST_F(SpriteTest, DrawWithoutAContextDoesNothing) {
    vQKSprite s;
    ASSERT_NO_FATAL_FAILURE(loadSheet(s, 2, 1));
    // Without an OpenGL context draw changes nothing, so the uploaded quad stays as before.
    s.draw();
    ASSERT_NO_FATAL_FAILURE(expectQuad(s.vbo.getMesh(), 32, 32, 0, 0, 1));
}

// A real sheet drawn offscreen: the quad shows exactly the selected frame,
// at the sprite's position, and nothing around it.
TEST_F(SpriteTest, DrawShowsTheSelectedFrameOfARealSheet) {
    vQKSprite s;
    ASSERT_NO_FATAL_FAILURE(loadSheet(s, 4, 3));
    // The frame field is written after setAnimation picks row 2, then uploaded, so the quad shows
    // frame 3 of row 2.
    s.setAnimation(2, false, 0);
    s.frame = 3;
    s.updateMesh();
    // Position is not part of the quad, whose corners start at 0, so it can be set after the
    // upload and still place the drawing at (40, 24).
    s.setPosition(40, 24);

    // Without an offscreen context the test fails rather than being skipped.
    ASSERT_TRUE(ofHeadlessBegin(128, 96)) << "no offscreen OpenGL context";
    ofBackground(0, 0, 0, 255);
    ofEnableAlphaBlending();
    s.draw();
    ofPixels px = ofHeadlessGrabPixels();
    ofDisableAlphaBlending();
    ofHeadlessEnd();

    ASSERT_EQ(px.getWidth(), 128);
    const Rgba want = sheetFrameColour(3, 2);
    // RGBA rows of 128 pixels at 4 bytes each: pixel (x, y) starts at byte (y * 128 + x) * 4.
    auto at = [&](int x, int y) { return px.getPixels() + (static_cast<size_t>(y) * 128 + x) * 4; };
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x) {
            // A 32 x 32 frame at (40, 24) covers x 40..71 and y 24..55.
            const bool inside = x >= 40 && x < 72 && y >= 24 && y < 56;
            const unsigned char* p = at(x, y);
            if (inside) {
                ASSERT_EQ(p[0], want.r) << x << "," << y;
                ASSERT_EQ(p[1], want.g) << x << "," << y;
                ASSERT_EQ(p[2], want.b) << x << "," << y;
            } else {
                // Outside the quad the black background must stay exactly black.
                ASSERT_EQ(p[0] + p[1] + p[2], 0) << x << "," << y;
            }
        }
}
