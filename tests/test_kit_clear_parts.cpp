// Quads skip what cannot show: a quad at alpha 0 and the fully transparent
// tiles of its picture are not drawn, and the frame is the same to the last
// pixel as when the whole quad is drawn. Also the shared bytes of copied
// pictures and the tile coverage the skipping reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KitQuad.h"
#include "TestData.h"
#include "TestPng.h"
#include "ofHeadless.h"
#include "ofMain.h"

namespace {

const int kW = 1024;
const int kH = 768;

// Whole tiles of colour and part-transparency among clear ones, lone texels
// on the edges and corners of otherwise clear tiles, and clear texels that
// still carry colour.
Rgba sparse(int x, int y) {
    const int side = ofPixelsCoverage::tileSide;
    const int tx = x / side, ty = y / side, ix = x % side, iy = y % side;
    const bool tile = (tx * 3 + ty * 5) % 4 == 0;
    const bool lone = (tx + ty) % 5 == 1 && ((ix == side - 1 && iy == 0) || (ix == 0 && iy == side / 2) ||
                                             (iy == side - 1 && ix == 7));
    if (!tile && !lone) return {static_cast<unsigned char>(x), 200, static_cast<unsigned char>(y), 0};
    return {static_cast<unsigned char>(x * 5), static_cast<unsigned char>(y * 3), 90,
            static_cast<unsigned char>(40 + (x * 7 + y) % 216)};
}

Rgba ground(int x, int y) {
    return {static_cast<unsigned char>(x / 4), static_cast<unsigned char>(y / 3),
            static_cast<unsigned char>((x ^ y) & 0xff), 255};
}

}  // namespace

TEST(KitPixelsSharing, CopiesShareBytesUntilOneWrites) {
    ofPixels a;
    a.allocate(4, 2);
    a.getPixels()[0] = 5;
    ofPixels b = a;
    const ofPixels& ca = a;
    const ofPixels& cb = b;
    EXPECT_EQ(ca.getPixels(), cb.getPixels());  // one copy of the bytes
    b.getPixels()[0] = 6;                       // writing makes b's its own
    EXPECT_NE(ca.getPixels(), cb.getPixels());
    EXPECT_EQ(ca.getPixels()[0], 5);
    EXPECT_EQ(cb.getPixels()[0], 6);
    // Allocating over shared bytes leaves the other copy's alone.
    ofPixels c = a;
    c.allocate(4, 2);
    EXPECT_EQ(ca.getPixels()[0], 5);
    EXPECT_EQ(static_cast<const ofPixels&>(c).getPixels()[0], 0);
}

TEST(KitPixelsSharing, CoverageMarksTheTilesWithAnyVisibleTexel) {
    const int side = ofPixelsCoverage::tileSide;
    ofPixels p;
    p.allocate(3 * side + 5, side + 1);  // partial last column and row of tiles
    unsigned char* px = p.getPixels();
    auto alphaAt = [&](int x, int y) -> unsigned char& { return px[(static_cast<size_t>(y) * p.getWidth() + x) * 4 + 3]; };
    alphaAt(side + 3, 4) = 1;       // tile (1, 0)
    alphaAt(3 * side + 4, side) = 255;  // the lone texel of tile (3, 1)
    px[(static_cast<size_t>(2) * p.getWidth() + 2) * 4] = 255;  // colour without alpha: still clear
    const ofPixelsCoverage& c = p.getCoverage();
    ASSERT_EQ(c.columns, 4);
    ASSERT_EQ(c.rows, 2);
    const unsigned char want[8] = {0, 1, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(0, std::memcmp(c.covered.data(), want, 8));
    // A write is seen by the next look, also where it was kept with the bytes;
    // a copy taken before keeps what its bytes show.
    const ofPixels before = p;
    EXPECT_EQ(p.coverage()->covered[0], 0);
    p.getPixels()[3] = 9;
    EXPECT_EQ(p.getCoverage().covered[0], 1);
    EXPECT_EQ(p.coverage()->covered[0], 1);
    EXPECT_EQ(before.coverage()->covered[0], 0);
    // Another size, worked out anew.
    p.allocate(side, side);
    EXPECT_EQ(p.coverage()->columns, 1);
}

class ClearParts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ofHeadlessBegin(kW, kH)) << "no offscreen OpenGL context";
        writeTestPng(dir_.root() + "sparse.png", 300, 200, sparse);
        writeTestPng(dir_.root() + "ground.png", kW, kH, ground);
        ASSERT_TRUE(picture_.loadImage("sparse.png"));
        ASSERT_TRUE(ground_.loadImage("ground.png"));
        ofEnableAlphaBlending();
        camera_.setupPerspective(true, 60, 0, 0);
    }
    void TearDown() override {
        ofDisableAlphaBlending();
        ofHeadlessEnd();
    }

    // The level's way: through its camera, the quad moved into place.
    ofPixels frame(float x, float y, float sx, float sy, float w, float h, float alpha, bool whole) {
        ofBackground(20, 20, 20, 255);
        camera_.begin(ofGetCurrentViewport());
        ground_.draw(0, 0);
        // A separate blend of alpha gives the same colours but makes the
        // quad go through the plain whole-quad path: the reference.
        if (whole) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        ofVbo vbo;
        vbo.setMesh(spriteQuadMesh(0, 0, w, h, sx, sy, alpha), GL_DYNAMIC_DRAW);
        glPushMatrix();
        glTranslatef(x, y, 0);
        picture_.getTextureReference().bind();
        vbo.draw(GL_TRIANGLE_STRIP, 0, 4);
        picture_.getTextureReference().unbind();
        glPopMatrix();
        ofEnableAlphaBlending();
        camera_.end();
        return ofHeadlessGrabPixels();
    }

    TempDataDir dir_;
    ofImage picture_, ground_;
    ofCamera camera_;
};

TEST_F(ClearParts, FramesMatchTheWholeQuadToThePixel) {
    struct Case {
        float x, y, sx, sy, w, h, alpha;
    };
    const Case cases[] = {
        {100, 50, 0, 0, 300, 200, 1},        // whole picture, whole pixels
        {100.25f, 50.7f, 0, 0, 300, 200, 0.6f},  // between pixels, faded
        {-60, -40, 0, 0, 300, 200, 1},       // partly off the target
        {850, 650, 0, 0, 300, 200, 1},
        {400, 300, 45, 17, 160, 120, 1},     // a frame cut out away from the tile grid
        {400, 300, 0, 0, 300, 200, 0},       // alpha 0: nothing at all
    };
    for (const Case& c : cases) {
        const ofPixels skipped = frame(c.x, c.y, c.sx, c.sy, c.w, c.h, c.alpha, false);
        const ofPixels whole = frame(c.x, c.y, c.sx, c.sy, c.w, c.h, c.alpha, true);
        ASSERT_EQ(skipped.size(), whole.size());
        int differing = 0;
        const unsigned char* a = skipped.getPixels();
        const unsigned char* b = whole.getPixels();
        for (size_t i = 0; i < skipped.size(); i += 4)
            if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++differing;
        EXPECT_EQ(differing, 0) << "quad at " << c.x << "," << c.y << " from " << c.sx << "," << c.sy;
    }
    // And the picture did show: the case is not empty.
    const ofPixels shown = frame(100, 50, 0, 0, 300, 200, 1, false);
    const ofPixels none = frame(100, 50, 0, 0, 300, 200, 0, false);
    EXPECT_NE(0, std::memcmp(shown.getPixels(), none.getPixels(), shown.size()));
}
