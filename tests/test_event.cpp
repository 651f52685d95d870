// Event areas: stored and armed by setup, disarmed by clear, and the contact
// test against a sprite's foot box with its strict edges.
#include <gtest/gtest.h>

#include <climits>

#include "vQKEvent.h"
#include "vQKSprite.h"

namespace {

vQKSprite spriteAt(float x, float y, int w = 256, int h = 256) {
    vQKSprite s;
    s.width = w;
    s.height = h;
    s.xPos = x;
    s.yPos = y;
    return s;
}

vQKEvent areaAt(float x, float y, int w, int h) {
    vQKEvent e{};
    e.setup(x, y, w, h);
    return e;
}

// The foot box as the contact test takes it, in single precision.
struct Box {
    float left, right, top, bottom;
};
Box footBox(const vQKSprite& s) {
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    const float left = s.xPos + 0.415f * w;
    const float top = s.yPos + 0.69f * h;
    return {left, left + 0.2f * w, top, top + 0.2f * w};
}

}  // namespace

TEST(Event, SetupStoresAndArmsClearDisarms) {
    vQKEvent e{};
    e.setup(12.5f, -3.25f, 40, 7);
    EXPECT_EQ(e.xPos, 12.5f);
    EXPECT_EQ(e.yPos, -3.25f);
    EXPECT_EQ(e.width, 40);
    EXPECT_EQ(e.height, 7);
    EXPECT_TRUE(e.active);

    vQKSprite hero = spriteAt(0, 0);
    e.setup(100, 170, 10, 10);
    EXPECT_TRUE(e.collidesWith(hero));
    e.clear();
    EXPECT_EQ(e.xPos, 0.0f);
    EXPECT_EQ(e.yPos, 0.0f);
    EXPECT_EQ(e.width, 0);
    EXPECT_EQ(e.height, 0);
    EXPECT_FALSE(e.active);
    EXPECT_FALSE(e.collidesWith(hero));
}

TEST(Event, HeroFootBoxFromItsFrame) {
    // 256 x 256 frames: the box spans x + 106.24 to x + 157.44 across and
    // y + 176.64 to y + 227.84 down.
    struct Case {
        float sx, sy;
        float ax, ay;
        int w, h;
        bool touches;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, 100, 170, 10, 10, true, "10 x 10 reaching into the box"},
        {0, 0, 90, 170, 10, 10, false, "10 x 10 ending left of it"},
        {300, 420, 400, 590, 10, 10, true, "the same, away from the origin"},
        {300, 420, 390, 590, 10, 10, false, "the same, away from the origin, short"},
        {0, 0, 106, 200, 1, 1, false, "a point at 106, left of 106.24"},
        {0, 0, 107, 200, 1, 1, true, "a point at 107"},
        {0, 0, 157, 200, 1, 1, true, "a point at 157"},
        {0, 0, 158, 200, 1, 1, false, "a point at 158, right of 157.44"},
        {0, 0, 130, 176, 1, 1, false, "a point at y 176, above 176.64"},
        {0, 0, 130, 227, 1, 1, true, "a point at y 227"},
        {0, 0, 130, 228, 1, 1, false, "a point at y 228, below 227.84"},
        {0, 0, 0, 0, 1000, 1000, true, "an area covering the whole sprite"},
        {0, 0, 100, 170, 0, 10, false, "no width"},
        {0, 0, 100, 170, 10, 0, false, "no height"},
        {0, 0, 100, 170, -5, 10, false, "negative width"},
    };
    for (const Case& c : cases) {
        vQKSprite hero = spriteAt(c.sx, c.sy);
        vQKEvent e = areaAt(c.ax, c.ay, c.w, c.h);
        EXPECT_EQ(e.collidesWith(hero), c.touches) << c.what;
    }
}

TEST(Event, PointsOnTheBoxEdgesDoNotCount) {
    vQKSprite s = spriteAt(10, 20, 100, 60);
    const Box box = footBox(s);
    const float midX = (box.left + box.right) / 2, midY = (box.top + box.bottom) / 2;
    EXPECT_FALSE(areaAt(box.left, midY, 1, 1).collidesWith(s)) << "on the left edge";
    EXPECT_FALSE(areaAt(box.right, midY, 1, 1).collidesWith(s)) << "on the right edge";
    EXPECT_FALSE(areaAt(midX, box.top, 1, 1).collidesWith(s)) << "on the top edge";
    EXPECT_FALSE(areaAt(midX, box.bottom, 1, 1).collidesWith(s)) << "on the bottom edge";
    EXPECT_TRUE(areaAt(box.left + 0.25f, midY, 1, 1).collidesWith(s)) << "just inside the left edge";
    EXPECT_TRUE(areaAt(midX, box.bottom - 0.25f, 1, 1).collidesWith(s)) << "just inside the bottom edge";
    // Two points either side of the box, none inside: a 2 x 1 area from just
    // left of it whose second point lies past its right edge.
    vQKSprite small = spriteAt(0, 0, 4, 4);  // box 1.66 .. 2.46 across
    EXPECT_FALSE(areaAt(1.5f, 2.9f, 2, 1).collidesWith(small)) << "points at 1.5 and 2.5 straddle the box";
    EXPECT_TRUE(areaAt(1.0f, 2.9f, 2, 1).collidesWith(small)) << "the point at 2.0 is inside";
}

TEST(Event, TallNarrowAreaIsSampledDownItsColumn) {
    vQKSprite hero = spriteAt(0, 0);  // box rows 176.64 .. 227.84
    // Points at y0 .. y0 + 99: only the last row reaches the box.
    EXPECT_TRUE(areaAt(130, 176.64f - 98.5f, 1, 100).collidesWith(hero));
    EXPECT_FALSE(areaAt(130, 176.64f - 99.5f, 1, 100).collidesWith(hero));
    // Only the first row does.
    EXPECT_TRUE(areaAt(130, 227.5f, 1, 100).collidesWith(hero));
    EXPECT_FALSE(areaAt(130, 228.0f, 1, 100).collidesWith(hero));
    // A column beside the box touches nothing, however long.
    EXPECT_FALSE(areaAt(160, -1000, 1, 5000).collidesWith(hero));
}

TEST(Event, HugeAreaIsAnsweredPerAxis) {
    // Two thousand million points a side: answered from the two ranges, not
    // by visiting them.
    vQKSprite hero = spriteAt(0, 0);
    EXPECT_TRUE(areaAt(-1.0e9f, -1.0e9f, 2000000000, 2000000000).collidesWith(hero));
    EXPECT_FALSE(areaAt(200, -1.0e9f, INT_MAX, INT_MAX).collidesWith(hero)) << "starts right of the box";
}
