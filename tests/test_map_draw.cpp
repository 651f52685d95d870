// A level drawn offscreen through its camera, checked pixel by pixel: the
// background seen from the camera, characters in depth order around the hero,
// the upper layer, the HUD (bar frame, bars, icons, marks, the yellow "0") and
// the text box with its lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestLevel.h"
#include "ofHeadless.h"
#include "ofMain.h"
#include "vQKMap.h"

namespace {

const int kW = 1024;
const int kH = 768;

// The background: 100-pixel tiles, each of its own colour, so the colour at
// a window pixel tells which scene pixel the view shows there.
Rgba tileColour(int sx, int sy) {
    return {static_cast<unsigned char>(20 + 10 * (sx / 100)), static_cast<unsigned char>(20 + 10 * (sy / 100)), 100,
            255};
}

// Characters: flat 64 x 64 pictures of their own colours.
const Rgba kNpcA = {250, 150, 0, 255};
const Rgba kNpcB = {0, 220, 220, 255};
const Rgba kEnemy = {160, 0, 160, 255};
const Rgba kUpper = {255, 255, 80, 255};
const Rgba kHero = sheetFrameColour(0, 0);  // frame 0, row 0 of the hero's sheets
const Rgba kClear = {20, 20, 20, 255};      // the application's clear colour

const float kHeroX = 300, kHeroY = 200;

struct Px {
    int r, g, b;
};

class MapDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ofHeadlessBegin(kW, kH)) << "no offscreen OpenGL context";
        ofEnableAlphaBlending();
        level = std::make_unique<TestLevel>();
        level->data.write("Maps/.keep", "");
        writeTestPng(level->data.root() + "Maps/room.png", 1400, 1000, tileColour);
        // The upper layer: transparent but for a band over scene x 900 to 1000.
        writeTestPng(level->data.root() + "Maps/room_upper.png", 1400, 1000, [](int x, int) {
            return x >= 900 && x < 1000 ? kUpper : Rgba{0, 0, 0, 0};
        });
        level->picture("Sprites/a.png", 64, 64, kNpcA);
        level->picture("Sprites/b.png", 64, 64, kNpcB);
        level->picture("Sprites/enemy.png", 64, 64, kEnemy);
        map = std::make_unique<vQKMap>();
    }
    void TearDown() override {
        map.reset();
        level.reset();
        ofSetColor(255, 255, 255);
        ofDisableAlphaBlending();
        ofHeadlessEnd();
    }

    static std::string character(const std::string& kind, float x, float y, const std::string& sheet) {
        return kind + "," + ofToString(x) + "," + ofToString(y) + ",64,64," + sheet + ",0,false,0,100";
    }

    // Loads the level with the given extra lines; the hero at (300, 200), the
    // camera where the level's start would put it (its own setup's place).
    void load(const std::vector<std::string>& extra, bool upper = false) {
        std::vector<std::string> lines = {"environment:Maps/room.png", "playerstartingpoint:300,200"};
        lines.push_back(upper ? "mapupper:Maps/room_upper.png" : "mapupper:NONE");
        lines.insert(lines.end(), extra.begin(), extra.end());
        level->description("room.vqk", lines);
        loadTestLevel(*map, "room.vqk");
        map->setAlpha(1.0f);
        const ofVec3f at = map->camera.getPosition();
        map->camX = at.x;
        map->camY = at.y;
        map->camZ = at.z;
    }

    void drawFrame() {
        ofBackground(kClear.r, kClear.g, kClear.b);
        map->draw();
        frame = ofHeadlessGrabPixels();
    }
    // Draws twice: the first frame moves the camera to camX, camY.
    void drawSettled() {
        drawFrame();
        drawFrame();
    }

    Px at(int x, int y) const {
        const unsigned char* p = frame.getPixels() + (static_cast<size_t>(y) * frame.getWidth() + x) * 4;
        return {p[0], p[1], p[2]};
    }
    ::testing::AssertionResult is(int x, int y, Rgba want, int tolerance = 2) const {
        const Px got = at(x, y);
        if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
            std::abs(got.b - want.b) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "at " << x << ", " << y << ": " << got.r << ", " << got.g << ", " << got.b << ", expected "
               << int(want.r) << ", " << int(want.g) << ", " << int(want.b);
    }
    // Whether some pixel of the rectangle passes the test.
    template <typename Test>
    bool anyIn(int x0, int y0, int x1, int y1, Test test) const {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (test(at(x, y))) return true;
            }
        }
        return false;
    }
    // Writes the frame to the working folder when QM_SAVE_FRAMES is set, to
    // look at.
    void save(const std::string& name) const {
        if (!std::getenv("QM_SAVE_FRAMES")) return;
        writeTestPng(name, kW, kH, [this](int x, int y) {
            const Px p = at(x, y);
            return Rgba{static_cast<unsigned char>(p.r), static_cast<unsigned char>(p.g),
                        static_cast<unsigned char>(p.b), 255};
        });
    }

    std::unique_ptr<TestLevel> level;
    std::unique_ptr<vQKMap> map;
    ofPixels frame;
};

}  // namespace

TEST_F(MapDraw, WholeLevelFrame) {
    load({"npc0:" + character("TALKER", 250, 150, "Sprites/a.png"),
          "npc1:" + character("TALKER", 450, 420, "Sprites/b.png"),
          "enemy0:" + character("SLIME", 700, 300, "Sprites/enemy.png"), "eventpoint0:0,0,50,50"},
         true);
    map->hero.health = 20;
    map->hero.stamina = 40;
    map->itemStates = {2, 0, 0, 0, 2};
    map->textBox.alpha = 0.9f;
    map->textBox.updateMesh();
    map->textBoxVisible = true;
    map->textLines = {"The gears have stopped turning.", "Find the Warden before nightfall.", "", "Line four",
                      "Line five"};
    map->camX = 600;
    map->camY = 450;
    drawSettled();
    save("map_draw_whole.png");

    // The view's top-left corner is the scene's (88, 66).
    EXPECT_TRUE(is(12, 34, tileColour(100, 100)));
    EXPECT_TRUE(is(11, 33, tileColour(99, 99)));
    // Hero, characters and the upper layer band, shifted by the view.
    EXPECT_TRUE(is(300 - 88 + 128, 200 - 66 + 128, kHero));
    EXPECT_TRUE(is(250 - 88 + 10, 150 - 66 + 10, kNpcA));
    EXPECT_TRUE(is(450 - 88 + 32, 420 - 66 + 32, kNpcB));
    EXPECT_TRUE(is(700 - 88 + 32, 300 - 66 + 32, kEnemy));
    EXPECT_TRUE(is(950 - 88, 100 - 66, kUpper));
    // HUD and text box at their window places.
    EXPECT_TRUE(is(500, 729, TestLevel::subBarColour));
    EXPECT_TRUE(is(120, 732, TestLevel::healthColour));
    EXPECT_TRUE(is(640, 750, TestLevel::swordColour));
    EXPECT_TRUE(is(900, 640, TestLevel::textBoxColour, 30));
}

TEST_F(MapDraw, CharactersStandInDepthOrderAroundTheHero) {
    // The hero covers 300..555 x 200..455. Each character overlaps it.
    load({"npc0:" + character("TALKER", 290, 200, "Sprites/a.png"),         // level with the hero: behind
          "npc1:" + character("TALKER", 290, 201, "Sprites/b.png"),         // one pixel lower: in front
          "enemy0:" + character("SLIME", 500, 200, "Sprites/enemy.png"),    // level: behind
          "enemy1:" + character("SLIME", 500, 300, "Sprites/enemy.png")});  // lower: in front
    // Shift the pairs apart so each overlap is seen on its own.
    map->npcs[0].setPosition(290, 200);
    map->npcs[1].setPosition(290, 380);
    map->npcs[1].yPos = 201;
    map->npcs[1].xPos = 530;
    map->enemies[0].setPosition(530, 200);
    drawSettled();
    save("map_draw_depth.png");
    EXPECT_TRUE(is(292, 230, kNpcA)) << "left of the hero";
    EXPECT_TRUE(is(320, 230, kHero)) << "the hero over the character level with it";
    EXPECT_TRUE(is(540, 230, kNpcB)) << "the character one pixel lower over the hero";
    EXPECT_TRUE(is(540, 210, kNpcB)) << "and over the enemy level with the hero";
    EXPECT_TRUE(is(540, 350, kEnemy)) << "the lower enemy over the hero";
}

TEST_F(MapDraw, CharacterBeforeEnemyInEachPass) {
    // Above the hero: the enemy higher up than the character is still drawn
    // after it. Below: the same.
    load({"npc0:" + character("TALKER", 100, 100, "Sprites/a.png"),
          "enemy3:" + character("SLIME", 120, 90, "Sprites/enemy.png"),
          "npc7:" + character("TALKER", 100, 600, "Sprites/b.png"),
          "enemy14:" + character("SLIME", 120, 590, "Sprites/enemy.png")});
    map->hero.setPosition(600, 300);
    drawSettled();
    EXPECT_TRUE(is(130, 120, kEnemy)) << "above the hero";
    EXPECT_TRUE(is(105, 120, kNpcA));
    EXPECT_TRUE(is(130, 620, kEnemy)) << "below the hero";
    EXPECT_TRUE(is(105, 620, kNpcB));
}

TEST_F(MapDraw, EachActiveCharacterOnceAndInactiveOnesNot) {
    load({"npc0:" + character("TALKER", 40, 40, "Sprites/a.png"),
          "npc1:" + character("TALKER", 40, 500, "Sprites/a.png"),
          "npc2:" + character("TALKER", 700, 40, "Sprites/b.png"),
          "enemy0:" + character("SLIME", 700, 500, "Sprites/enemy.png")});
    // Half transparent: drawn twice it would show darker than half.
    for (int i : {0, 1}) {
        map->npcs[i].alpha = 0.5f;
        map->npcs[i].updateMesh();
    }
    map->npcs[2].active = false;
    map->enemies[0].active = false;
    drawSettled();
    for (int y : {70, 530}) {
        const Rgba bg = tileColour(70, y);
        const Rgba half = {static_cast<unsigned char>((kNpcA.r + bg.r) / 2),
                           static_cast<unsigned char>((kNpcA.g + bg.g) / 2),
                           static_cast<unsigned char>((kNpcA.b + bg.b) / 2), 255};
        EXPECT_TRUE(is(70, y, half)) << (y < 200 ? "above the hero" : "below the hero");
    }
    EXPECT_TRUE(is(730, 70, tileColour(730, 70))) << "inactive character";
    EXPECT_TRUE(is(730, 530, tileColour(730, 530))) << "inactive enemy";
}

TEST_F(MapDraw, EnemiesDrawThemselvesWithTheirFlicker) {
    load({"enemy5:" + character("SLIME", 700, 500, "Sprites/enemy.png")});
    map->enemies[5].hit = true;
    ofSeedRandom(3);
    drawSettled();
    EXPECT_GE(map->enemies[5].alpha, 0.5f);
    EXPECT_LT(map->enemies[5].alpha, 1.0f);
}

TEST_F(MapDraw, BarsShowTheirLeftPartByHealthAndStamina) {
    load({});
    struct Case {
        int value;
        int lastInside;  // the last window column of the bar, from x 112
    };
    // Width value x 4.925 + 33: 33 at 0, 131.5 at 20, 230 (the whole) at 40.
    const Case cases[] = {{0, 112 + 32}, {20, 112 + 130}, {40, 112 + 229}};
    for (const Case& c : cases) {
        map->hero.health = c.value;
        map->hero.stamina = c.value;
        drawSettled();
        EXPECT_TRUE(is(113, 722, TestLevel::healthColour)) << "health " << c.value;
        EXPECT_TRUE(is(c.lastInside, 742, TestLevel::healthColour)) << "health " << c.value;
        EXPECT_TRUE(is(c.lastInside + 2, 732, TestLevel::subBarColour)) << "health " << c.value;
        EXPECT_TRUE(is(113, 744, TestLevel::staminaColour)) << "stamina " << c.value;
        EXPECT_TRUE(is(c.lastInside, 766, TestLevel::staminaColour)) << "stamina " << c.value;
        EXPECT_TRUE(is(c.lastInside + 2, 755, TestLevel::subBarColour)) << "stamina " << c.value;
    }
    // The frame's top row above the health bar, its last one below the stamina bar.
    EXPECT_TRUE(is(150, 720, TestLevel::subBarColour));
    EXPECT_TRUE(is(150, 767, TestLevel::subBarColour));
    EXPECT_TRUE(is(111, 740, tileColour(111, 740))) << "left of the frame";
    EXPECT_TRUE(is(150, 719, tileColour(150, 719))) << "above the frame";
    // Below zero nothing of the bar shows.
    map->hero.health = -10;
    drawSettled();
    EXPECT_TRUE(is(115, 732, TestLevel::subBarColour));
}

TEST_F(MapDraw, IconsThatHoldPixelsAndTheMarksOfItemsAtTwo) {
    load({});
    map->itemStates = {2, 0, 0, 0, 2};
    // One more icon, in slot 0, to see the spacing.
    map->itemIcons[0] = map->itemIcons[5];
    drawSettled();
    save("map_draw_hud.png");
    EXPECT_TRUE(is(626, 738, TestLevel::swordColour)) << "icon 5 at (625, 737)";
    EXPECT_TRUE(is(658, 766, TestLevel::swordColour)) << "its last pixel";
    EXPECT_TRUE(is(640, 736, TestLevel::subBarColour)) << "above it";
    EXPECT_TRUE(is(660, 750, TestLevel::subBarColour)) << "right of it";
    EXPECT_TRUE(is(396, 738, TestLevel::swordColour)) << "icon 0 at (395, 737)";
    for (int k : {1, 2, 3, 4, 6, 7, 8, 9}) {
        EXPECT_TRUE(is(395 + 46 * k + 17, 745, TestLevel::subBarColour)) << "empty icon slot " << k;
    }

    auto markBlue = [](Px p) { return p.r < 40 && p.g > 100 && p.g < 150 && p.b > 220; };
    auto yellow = [](Px p) { return p.r > 230 && p.g > 230 && p.b < 60; };
    // The marks stand 3 pixels left of icons 5 and 9, baseline 757.
    EXPECT_TRUE(anyIn(622, 740, 640, 758, markBlue)) << "mark of item 0";
    EXPECT_TRUE(anyIn(806, 740, 824, 758, markBlue)) << "mark of item 4";
    for (int i : {1, 2, 3}) EXPECT_FALSE(anyIn(622 + 46 * i - 4, 730, 622 + 46 * i + 30, 768, markBlue)) << i;
    EXPECT_FALSE(anyIn(600, 758, 830, 768, markBlue)) << "nothing below the baseline";
    // The yellow "0" left of the icons, baseline 755.
    EXPECT_TRUE(anyIn(360, 738, 378, 756, yellow));
    EXPECT_FALSE(anyIn(340, 720, 360, 768, yellow));
    EXPECT_FALSE(anyIn(360, 756, 378, 768, yellow));
}

TEST_F(MapDraw, UpperLayerOverEveryoneOnlyWhenTheLevelNamesOne) {
    load({"npc0:" + character("TALKER", 920, 600, "Sprites/a.png")}, true);
    map->hero.setPosition(800, 100);
    drawSettled();
    EXPECT_TRUE(is(950, 300, kUpper)) << "over the hero";
    EXPECT_TRUE(is(950, 630, kUpper)) << "over the character in front of the hero";
    EXPECT_TRUE(is(899, 300, kHero)) << "where the layer is transparent";
    EXPECT_TRUE(is(930, 620, kUpper));
    EXPECT_TRUE(is(700, 740, TestLevel::subBarColour)) << "the HUD over the layer";

    // The next level names none: the sprite keeps its picture, but it is not drawn.
    load({"npc0:" + character("TALKER", 920, 600, "Sprites/a.png")}, false);
    map->hero.setPosition(800, 100);
    drawSettled();
    ASSERT_EQ(map->upperLayer.width, 1400);
    EXPECT_TRUE(is(950, 300, kHero));
    EXPECT_TRUE(is(950, 630, kNpcA));
    EXPECT_TRUE(is(950, 20, tileColour(950, 20)));
}

TEST_F(MapDraw, TextBoxPanelAlwaysLinesOnlyWhileVisible) {
    load({});
    map->textLines = {"first", "second", "third", "fourth", "fifth"};
    map->textBox.alpha = 1.0f;
    map->textBox.updateMesh();
    auto white = [](Px p) { return p.r > 230 && p.g > 230 && p.b > 230; };

    map->textBoxVisible = false;
    drawSettled();
    EXPECT_TRUE(is(900, 571, TestLevel::textBoxColour)) << "the panel from y 570";
    EXPECT_TRUE(is(900, 709, TestLevel::textBoxColour)) << "to 709";
    EXPECT_TRUE(is(900, 568, tileColour(900, 568)));
    EXPECT_TRUE(is(900, 712, tileColour(900, 712)));
    EXPECT_FALSE(anyIn(0, 570, 1024, 710, white)) << "no lines while hidden";

    map->textBoxVisible = true;
    drawSettled();
    save("map_draw_textbox.png");
    for (int k = 0; k < 5; ++k) {
        const int baseline = 589 + 25 * k;
        EXPECT_TRUE(anyIn(20, baseline - 12, 80, baseline + 1, white)) << "line " << k;
        EXPECT_FALSE(anyIn(0, baseline - 12, 19, baseline + 1, white)) << "line " << k << " starts at x 20";
    }
    EXPECT_FALSE(anyIn(0, 690, 1024, 710, white)) << "nothing below the fifth line";

    // At alpha 0 the panel shows nothing.
    map->textBox.alpha = 0.0f;
    map->textBox.updateMesh();
    map->textBoxVisible = false;
    drawSettled();
    EXPECT_TRUE(is(900, 640, tileColour(900, 640)));
}

TEST_F(MapDraw, TextLinesStandTwentyFivePixelsApart) {
    load({});
    // The same text on every line, with an ascender and a descender, so that
    // each line's ink has the same rows.
    map->textLines = {"Hg", "Hg", "Hg", "Hg", "Hg"};
    map->textBox.alpha = 1.0f;
    map->textBox.updateMesh();
    map->textBoxVisible = true;
    drawSettled();
    auto white = [](Px p) { return p.r > 230 && p.g > 230 && p.b > 230; };
    // The first and last inked rows of line k, searched in its own 25 rows.
    auto inkRows = [&](int k) {
        const int top = 589 + 25 * k - 17;
        int first = -1, last = -1;
        for (int y = top; y < top + 25; ++y) {
            if (!anyIn(20, y, 60, y + 1, white)) continue;
            if (first < 0) first = y;
            last = y;
        }
        return std::pair<int, int>{first, last};
    };
    const auto line0 = inkRows(0);
    ASSERT_GE(line0.first, 0);
    for (int k = 1; k < 5; ++k) {
        EXPECT_EQ(inkRows(k).first, line0.first + 25 * k) << "line " << k;
        EXPECT_EQ(inkRows(k).second, line0.second + 25 * k) << "line " << k;
    }
}

TEST_F(MapDraw, FirstFrameSeenFromTheSetupCameraThenFromCamXY) {
    load({});
    map->textBox.alpha = 1.0f;
    map->textBox.updateMesh();
    map->camX = 600;  // the view's corner at scene (88, 66)
    map->camY = 450;

    // Frame one: the view is still the setup's, corner at the scene origin,
    // while the HUD and text box already follow camX and camY.
    drawFrame();
    save("map_draw_first.png");
    EXPECT_TRUE(is(5, 5, tileColour(5, 5)));
    EXPECT_TRUE(is(150, 5, tileColour(150, 5)));
    EXPECT_TRUE(is(300 + 128, 200 + 128, kHero));
    EXPECT_TRUE(is(500, 570 + 66 + 2, TestLevel::textBoxColour)) << "the panel 66 pixels low";
    EXPECT_TRUE(is(500, 570 + 60, tileColour(500, 630)));
    EXPECT_TRUE(is(88 + 2, 570 + 66 + 2, TestLevel::textBoxColour)) << "and 88 to the right";
    EXPECT_TRUE(is(86, 570 + 66 + 2, tileColour(86, 638)));

    // Frame two: from camX and camY.
    drawFrame();
    EXPECT_TRUE(is(12, 34, tileColour(100, 100)));
    EXPECT_TRUE(is(11, 33, tileColour(99, 99)));
    EXPECT_TRUE(is(300 - 88 + 2, 200 - 66 + 2, kHero));
    EXPECT_TRUE(is(300 - 88 - 2, 200 - 66 + 2, tileColour(298, 202)));
    EXPECT_TRUE(is(2, 572, TestLevel::textBoxColour));
    EXPECT_TRUE(is(500, 568, tileColour(500 + 88, 568 + 66)));
    EXPECT_TRUE(is(500, 729, TestLevel::subBarColour));
}
