// The generated pictures, loaded through the kit from the built data folder:
// the sizes, rows and frame counts the game relies on, and where the feet
// stand.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "TestData.h"
#include "ofImage.h"

namespace {

struct SheetCase {
    const char* path;
    int frameW, frameH;
    int cols, rows;
};

// Columns follow the state timers: walk and run loop frames 1-4, the jump
// shows 1-5 in 800 ms, push loops 1-4 in 880 ms, hurt shows 1-5 in 880 ms,
// the attack 0-3 in 1040 ms, dying 0-4 in 1600 ms on rows 0 and 1.
const SheetCase kSheets[] = {
    {"Sprites/Yelbor/yelbor_walk.png", 256, 256, 5, 4},
    {"Sprites/Yelbor/yelbor_run.png", 256, 256, 5, 4},
    {"Sprites/Yelbor/yelbor_jump.png", 256, 256, 6, 4},
    {"Sprites/Yelbor/yelbor_push.png", 256, 256, 5, 4},
    {"Sprites/Yelbor/yelbor_dodge.png", 256, 256, 6, 4},
    {"Sprites/Yelbor/yelbor_lever.png", 256, 256, 4, 4},
    {"Sprites/Yelbor/yelbor_attack.png", 256, 256, 4, 4},
    {"Sprites/Yelbor/yelbor_die.png", 256, 256, 5, 2},
    // Enemies and characters: four facing rows; the slime adds its dying row 4.
    {"Sprites/Slime/slime.png", 256, 256, 6, 5},
    {"Sprites/Tamsin/tamsin.png", 256, 256, 4, 4},
    {"Sprites/Cog/cog.png", 256, 256, 4, 4},
    {"Sprites/Warden/warden.png", 256, 256, 4, 4},
    // Props: the switch's row 0 is off and row 1 worked.
    {"Sprites/Props/crate.png", 256, 256, 1, 1},
    {"Sprites/Props/door.png", 256, 256, 1, 2},
    {"Sprites/Props/door_switch.png", 128, 128, 1, 2},
    {"Sprites/Props/potion.png", 64, 64, 4, 1},
    // Interface.
    {"Sprites/Util/loading.png", 128, 128, 5, 1},
    {"Sprites/Util/subbar.png", 780, 48, 1, 1},
    {"Sprites/Util/Icons/healthbar_overlay.png", 230, 23, 1, 1},
    {"Sprites/Util/Icons/staminabar_overlay.png", 230, 24, 1, 1},
    {"Sprites/Util/Icons/sword.png", 34, 30, 1, 1},
    {"Sprites/Util/textbox.png", 1024, 140, 1, 1},
    // Main menu: frame f of a page highlights entry f, so n entries need n + 1.
    {"Sprites/Menu/menu_background.png", 1024, 768, 1, 1},
    {"Sprites/Menu/title.png", 560, 160, 1, 1},
    {"Sprites/Menu/page_main.png", 300, 400, 6, 1},
    {"Sprites/Menu/page_load.png", 520, 400, 5, 1},
    {"Sprites/Menu/page_options.png", 520, 400, 6, 1},
    {"Sprites/Menu/page_credits.png", 520, 400, 3, 1},
    {"Sprites/Menu/page_new.png", 520, 400, 5, 1},
};

unsigned char alphaAt(ofImage& img, int x, int y) {
    return img.getPixels()[(static_cast<size_t>(y) * static_cast<size_t>(img.getWidth()) + x) * 4 + 3];
}

// Copies one frame's pixels out, to compare frames.
std::string frameBytes(ofImage& img, const SheetCase& s, int col, int row) {
    std::string out;
    const int w = static_cast<int>(img.getWidth());
    for (int y = 0; y < s.frameH; ++y) {
        const unsigned char* line = img.getPixels() + (static_cast<size_t>(row * s.frameH + y) * w + col * s.frameW) * 4;
        out.append(reinterpret_cast<const char*>(line), static_cast<size_t>(s.frameW) * 4);
    }
    return out;
}

bool frameHasOpaquePixels(ofImage& img, const SheetCase& s, int col, int row) {
    for (int y = 0; y < s.frameH; ++y)
        for (int x = 0; x < s.frameW; ++x)
            if (alphaAt(img, col * s.frameW + x, row * s.frameH + y) >= 200) return true;
    return false;
}

const SheetCase& sheet(const std::string& path) {
    for (const SheetCase& s : kSheets)
        if (path == s.path) return s;
    throw std::runtime_error("no such sheet " + path);
}

}  // namespace

TEST(GeneratedArt, EverySheetHasItsFramesAndRows) {
    for (const SheetCase& s : kSheets) {
        SCOPED_TRACE(s.path);
        ofImage img;
        ASSERT_TRUE(img.loadImage(builtDataPath(s.path)));
        EXPECT_EQ(img.getWidth(), static_cast<float>(s.cols * s.frameW));
        EXPECT_EQ(img.getHeight(), static_cast<float>(s.rows * s.frameH));
        for (int row = 0; row < s.rows; ++row)
            for (int col = 0; col < s.cols; ++col)
                EXPECT_TRUE(frameHasOpaquePixels(img, s, col, row)) << "frame " << col << " row " << row;
    }
}

TEST(GeneratedArt, FacingRowsAreDistinctPictures) {
    for (const char* path : {"Sprites/Yelbor/yelbor_walk.png", "Sprites/Slime/slime.png",
                             "Sprites/Tamsin/tamsin.png", "Sprites/Cog/cog.png", "Sprites/Warden/warden.png"}) {
        SCOPED_TRACE(path);
        const SheetCase& s = sheet(path);
        ofImage img;
        ASSERT_TRUE(img.loadImage(builtDataPath(path)));
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b)
                EXPECT_NE(frameBytes(img, s, 0, a), frameBytes(img, s, 0, b)) << "rows " << a << " and " << b;
    }
}

// Every contact is judged on the foot box, so a standing or walking figure's
// lowest solid pixel over the box's columns lies inside the box.
TEST(GeneratedArt, FeetStandInTheFootBox) {
    for (const char* path : {"Sprites/Yelbor/yelbor_walk.png", "Sprites/Yelbor/yelbor_run.png",
                             "Sprites/Yelbor/yelbor_push.png", "Sprites/Yelbor/yelbor_attack.png",
                             "Sprites/Yelbor/yelbor_lever.png", "Sprites/Slime/slime.png",
                             "Sprites/Tamsin/tamsin.png", "Sprites/Cog/cog.png", "Sprites/Warden/warden.png",
                             "Sprites/Props/crate.png", "Sprites/Props/potion.png",
                             "Sprites/Props/door_switch.png"}) {
        SCOPED_TRACE(path);
        const SheetCase& s = sheet(path);
        ofImage img;
        ASSERT_TRUE(img.loadImage(builtDataPath(path)));
        const int left = static_cast<int>(0.415 * s.frameW), side = static_cast<int>(0.2 * s.frameW);
        const int top = static_cast<int>(0.69 * s.frameH);
        const int rows = s.rows > 4 ? 4 : s.rows;  // a dying row lies as it likes
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < s.cols; ++col) {
                int lowest = -1;
                for (int y = 0; y < s.frameH; ++y)
                    for (int x = left; x < left + side; ++x)
                        if (alphaAt(img, col * s.frameW + x, row * s.frameH + y) >= 200) lowest = y;
                EXPECT_GE(lowest, top) << "frame " << col << " row " << row;
                EXPECT_LE(lowest, top + side) << "frame " << col << " row " << row;
            }
    }
}

TEST(GeneratedArt, ProgressAndHighlightFramesDiffer) {
    // The loading gauge shows each step; each menu page frame highlights
    // another entry; the switch's rows differ.
    for (const char* path : {"Sprites/Util/loading.png", "Sprites/Menu/page_main.png", "Sprites/Menu/page_load.png",
                             "Sprites/Menu/page_options.png", "Sprites/Menu/page_credits.png",
                             "Sprites/Menu/page_new.png"}) {
        SCOPED_TRACE(path);
        const SheetCase& s = sheet(path);
        ofImage img;
        ASSERT_TRUE(img.loadImage(builtDataPath(path)));
        for (int a = 0; a < s.cols; ++a)
            for (int b = a + 1; b < s.cols; ++b)
                EXPECT_NE(frameBytes(img, s, a, 0), frameBytes(img, s, b, 0)) << "frames " << a << " and " << b;
    }
    const SheetCase& sw = sheet("Sprites/Props/door_switch.png");
    ofImage img;
    ASSERT_TRUE(img.loadImage(builtDataPath(sw.path)));
    EXPECT_NE(frameBytes(img, sw, 0, 0), frameBytes(img, sw, 0, 1));
}
