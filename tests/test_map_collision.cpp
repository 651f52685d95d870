// The collision image under a foot box: which cells are read, which colours
// count, the order of the tokens, cells past the image's edge, levels without
// an image, and the verdicts by hero state.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "TestLevel.h"
#include "ofMain.h"
#include "vQKMap.h"

namespace {

// A 25-pixel frame samples the one cell under its foot box; this places it
// so that the cell is (c, r): the box's left edge is x + 10, its top y + 17.
const int kOneCell = 25;
float oneCellX(int c) { return 5.0f * c - 10; }
float oneCellY(int r) { return 5.0f * r - 17; }

// The hero's 256 x 256 frame samples 10 x 10 cells from (c, r).
const int kHero = 256;
float heroX(int c) { return 5.0f * c - 106; }
float heroY(int r) { return 5.0f * r - 176; }

// Writes an 8-bit RGB picture, no alpha channel.
void writeRgbPng(const std::string& path, int w, int h, Rgba colour) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    for (int x = 0; x < w; ++x) {
        row[x * 3] = colour.r;
        row[x * 3 + 1] = colour.g;
        row[x * 3 + 2] = colour.b;
    }
    for (int y = 0; y < h; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

class MapCollision : public ::testing::Test {
protected:
    // A level whose description names only its collision image; the steps
    // that matter here are the description and the image's loading.
    void loadLevel(const std::string& collisionValue) {
        level.description("col.vqk", {"collisionmap:" + collisionValue});
        map.loadEnvironment("col.vqk");
        map.finishSetUp();
    }
    void loadGrid(const std::vector<std::string>& grid) {
        level.collision("Maps/col.png", grid);
        loadLevel("Maps/col.png");
    }

    TestLevel level;
    vQKMap map;
};

}  // namespace

TEST_F(MapCollision, ColoursMatchByRedGreenBlueAndIgnoreAlpha) {
    struct Case {
        Rgba pixel;
        const char* tokens;
    };
    const Case cases[] = {
        {{0, 0, 0, 255}, "black,"}, {{0, 255, 255, 255}, "cyan,"}, {{0, 0, 255, 255}, "blue,"},
        {{255, 0, 0, 255}, "red,"}, {{0, 255, 0, 255}, "green,"},  {{255, 0, 0, 0}, "red,"},
        {{0, 0, 0, 0}, "black,"},   {{254, 0, 0, 255}, ""},        {{0, 255, 254, 255}, ""},
        {{1, 0, 0, 255}, ""},       {{0, 0, 254, 255}, ""},        {{255, 255, 255, 255}, ""},
        {{0, 254, 0, 255}, ""},     {{255, 0, 1, 255}, ""},
    };
    const int n = static_cast<int>(sizeof cases / sizeof cases[0]);
    level.data.write("Maps/.keep", "");
    writeTestPng(level.data.root() + "Maps/col.png", n, 1, [&](int x, int) { return cases[x].pixel; });
    loadLevel("Maps/col.png");
    for (int i = 0; i < n; ++i) {
        const Rgba p = cases[i].pixel;
        EXPECT_EQ(map.positionCheck(oneCellX(i), oneCellY(0), kOneCell, kOneCell), cases[i].tokens)
            << "pixel " << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", alpha " << int(p.a);
    }
}

TEST_F(MapCollision, HeroFrameReadsTheTenByTenBlockUnderItsFeet) {
    // One red cell; the block from (c, r) holds it exactly when it lies in
    // columns c..c+9 and rows r..r+9.
    auto grid = TestLevel::grid(40, 40, '.');
    grid[20][20] = 'r';
    loadGrid(grid);
    struct Case {
        int c, r;
        bool red;
    };
    const Case cases[] = {{20, 20, true},  {11, 11, true},  {11, 20, true},  {20, 11, true}, {10, 20, false},
                          {21, 20, false}, {20, 10, false}, {20, 21, false}, {15, 15, true}};
    for (const Case& k : cases) {
        EXPECT_EQ(map.positionCheck(heroX(k.c), heroY(k.r), kHero, kHero), k.red ? "red," : "")
            << "block from cell " << k.c << ", " << k.r;
    }
    // The block starts at the cell holding the box's top-left pixel: one
    // pixel further left moves it a whole cell.
    EXPECT_EQ(map.positionCheck(heroX(11) - 1, heroY(15), kHero, kHero), "");
    EXPECT_EQ(map.positionCheck(heroX(11) + 4.9f, heroY(15), kHero, kHero), "red,") << "fractions are cut";
    EXPECT_EQ(map.positionCheck(heroX(20) + 4.9f, heroY(15), kHero, kHero), "red,");
    EXPECT_EQ(map.positionCheck(heroX(20) + 5.0f, heroY(15), kHero, kHero), "");
}

TEST_F(MapCollision, TokensComeOnceEachInTheirFixedOrder) {
    auto grid = TestLevel::grid(40, 40, '.');
    // Block A (cells 0..9): several red cells and one black one.
    grid[1][1] = grid[2][7] = grid[8][3] = 'r';
    grid[9][9] = 'k';
    // Block B (cells 20..29): green, then blue, then cyan, in reading order.
    grid[20][20] = 'g';
    grid[21][25] = 'b';
    grid[29][29] = 'c';
    // Block C: the same colours as B in the reverse places.
    grid[5][29] = 'c';
    grid[6][24] = 'b';
    grid[9][20] = 'g';
    loadGrid(grid);
    EXPECT_EQ(map.positionCheck(heroX(0), heroY(0), kHero, kHero), "black,red,");
    EXPECT_EQ(map.positionCheck(heroX(20), heroY(20), kHero, kHero), "cyan,blue,green,");
    EXPECT_EQ(map.positionCheck(heroX(20), heroY(0), kHero, kHero), "cyan,blue,green,");
}

TEST_F(MapCollision, NarrowFramesSampleNothing) {
    loadGrid(TestLevel::grid(20, 20, 'r'));
    // 24 pixels: a box side of 4, nothing read, allowed in every state.
    EXPECT_EQ(map.positionCheck(40, 40, 24, 24), "");
    for (int state = -1; state <= 8; ++state) EXPECT_TRUE(map.positionAllowed(40, 40, state, 24, 24)) << state;
    // 25 pixels: one cell.
    EXPECT_EQ(map.positionCheck(40, 40, 25, 25), "red,");
    // The height places the box but never sizes it.
    EXPECT_EQ(map.positionCheck(40, 40, 24, 256), "");
    EXPECT_EQ(map.positionCheck(40, 40, 0, 0), "");
    EXPECT_EQ(map.positionCheck(40, 40, -300, -300), "");
}

TEST_F(MapCollision, LeftEdgesJustPastZeroStillReadColumnZero) {
    auto grid = TestLevel::grid(20, 20, '.');
    for (auto& row : grid) row[0] = 'g';
    loadGrid(grid);
    // The box's left edge at -1 .. -4 pixels: the division cuts toward zero.
    for (int left = -4; left <= -1; ++left) {
        EXPECT_EQ(map.positionCheck(static_cast<float>(left - 10), oneCellY(5), kOneCell, kOneCell), "green,")
            << "left edge " << left;
    }
    EXPECT_EQ(map.positionCheck(-11.5f, oneCellY(5), kOneCell, kOneCell), "green,") << "left edge -1.5";
    // At -5 the box starts a cell outside the image.
    EXPECT_EQ(map.positionCheck(-15, oneCellY(5), kOneCell, kOneCell), "blue,");
}

TEST_F(MapCollision, CellsOutsideTheImageCountAsBlue) {
    auto grid = TestLevel::grid(30, 20, '.');
    grid[19][29] = 'r';  // the bottom-right cell
    grid[0][0] = 'k';
    loadGrid(grid);
    // A faded enemy parked at (-100, -100), 32-pixel frame.
    EXPECT_EQ(map.positionCheck(-100, -100, 32, 32), "blue,");
    EXPECT_FALSE(map.positionAllowed(-100, -100, HeroState::Walk, 32, 32));
    // The hero half past the bottom-right corner: the cells inside still count.
    EXPECT_EQ(map.positionCheck(heroX(25), heroY(15), kHero, kHero), "blue,red,");
    // Half past the top-left corner.
    EXPECT_EQ(map.positionCheck(heroX(-5), heroY(-5), kHero, kHero), "black,blue,");
    // Entirely inside, touching the last column and row: no blue.
    EXPECT_EQ(map.positionCheck(heroX(20), heroY(10), kHero, kHero), "red,");
    // Nowhere near the scene; no position too far out to be read.
    EXPECT_EQ(map.positionCheck(1.0e12f, -1.0e12f, kHero, kHero), "blue,");
    EXPECT_EQ(map.positionCheck(std::nanf(""), 0, kHero, kHero), "blue,");
    // A box larger than the whole image, from its top-left cell.
    const int huge = 1 << 20;
    const float hx = -static_cast<float>(static_cast<int>(0.415f * huge));
    const float hy = -static_cast<float>(static_cast<int>(0.69f * huge));
    EXPECT_EQ(map.positionCheck(hx, hy, huge, huge), "black,blue,red,");
}

TEST_F(MapCollision, VerdictsByState) {
    // Cells 0..9: red; 10..19: blue; 20..29: cyan; 30..39: cyan and black;
    // 40..49: black and green; 50..59: white.
    const char stripes[] = {'r', 'b', 'c', 'c', 'k', '.'};
    auto grid = TestLevel::grid(60, 10, '.');
    for (int c = 0; c < 60; ++c) {
        for (int r = 0; r < 10; ++r) grid[r][c] = stripes[c / 10];
    }
    for (int r = 0; r < 10; r += 2) grid[r][30] = 'k', grid[r][40] = 'g';
    loadGrid(grid);
    struct Ground {
        int column;
        const char* tokens;
    };
    const Ground grounds[] = {{0, "red,"},         {10, "blue,"},        {20, "cyan,"},
                              {30, "black,cyan,"}, {40, "black,green,"}, {50, ""}};
    for (const Ground& g : grounds) {
        ASSERT_EQ(map.positionCheck(heroX(g.column), heroY(0), kHero, kHero), g.tokens) << "column " << g.column;
    }
    // Allowed on each ground, per state: Walk, Run, Jump, then the others.
    struct Verdict {
        int column;
        bool walk, run, jump;
    };
    const Verdict verdicts[] = {{0, false, false, false}, {10, false, false, false}, {20, false, false, true},
                                {30, false, false, true}, {40, true, true, true},    {50, true, true, true}};
    for (const Verdict& v : verdicts) {
        const float x = heroX(v.column), y = heroY(0);
        EXPECT_EQ(map.positionAllowed(x, y, HeroState::Walk, kHero, kHero), v.walk) << "walk, column " << v.column;
        EXPECT_EQ(map.positionAllowed(x, y, HeroState::Run, kHero, kHero), v.run) << "run, column " << v.column;
        EXPECT_EQ(map.positionAllowed(x, y, HeroState::Jump, kHero, kHero), v.jump) << "jump, column " << v.column;
        for (int state : {3, 4, 5, 6, 7, 8, -1}) {
            EXPECT_TRUE(map.positionAllowed(x, y, state, kHero, kHero)) << "state " << state << ", column " << v.column;
        }
    }
}

TEST_F(MapCollision, LevelsWithoutAnImageOfTheirOwnRefuseNothing) {
    loadGrid(TestLevel::grid(40, 40, 'r'));
    ASSERT_EQ(map.positionCheck(heroX(5), heroY(5), kHero, kHero), "red,");

    // "NONE": the base keeps the last level's picture, but this level has none.
    loadLevel("NONE");
    EXPECT_EQ(map.positionCheck(heroX(5), heroY(5), kHero, kHero), "");
    EXPECT_EQ(map.positionCheck(-100, -100, 32, 32), "") << "not even the edge";
    EXPECT_TRUE(map.positionAllowed(heroX(5), heroY(5), HeroState::Walk, kHero, kHero));

    // A named file that cannot be read: one console line (the picture
    // loader's), then nothing sampled.
    testing::internal::CaptureStderr();
    loadLevel("Maps/missing.png");
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(map.collisionPixels, nullptr);
    EXPECT_NE(console.find("Maps/missing.png"), std::string::npos) << console;
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
    EXPECT_EQ(map.positionCheck(heroX(5), heroY(5), kHero, kHero), "");
    EXPECT_TRUE(map.positionAllowed(heroX(5), heroY(5), HeroState::Run, kHero, kHero));

    // A level that names none at all.
    loadGrid(TestLevel::grid(40, 40, 'r'));
    level.description("plain.vqk", {"humanreadable:Plain"});
    map.loadEnvironment("plain.vqk");
    map.finishSetUp();
    EXPECT_EQ(map.positionCheck(heroX(5), heroY(5), kHero, kHero), "");
}

TEST_F(MapCollision, ImageWithoutAlphaIsReadAsFourChannels) {
    level.data.write("Maps/.keep", "");
    writeRgbPng(level.data.root() + "Maps/rgb.png", 16, 12, {0, 255, 255, 255});
    loadLevel("Maps/rgb.png");
    ASSERT_EQ(map.collisionImage.getPixelsRef().getNumChannels(), 4);
    EXPECT_EQ(map.collisionPixels[3], 255) << "opaque";
    EXPECT_EQ(map.positionCheck(oneCellX(15), oneCellY(11), kOneCell, kOneCell), "cyan,") << "last cell";
    EXPECT_EQ(map.positionCheck(oneCellX(16), oneCellY(11), kOneCell, kOneCell), "blue,") << "one past it";
}
