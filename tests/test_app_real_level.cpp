// The application on a copy of the whole built data folder: from the menu's
// keys to walking in the first level, as a player starts the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "TestData.h"
#include "ofGLContext.h"
#include "ofHeadless.h"
#include "test_app_fixture.h"
#include "testApp.h"
#include "vQKConstants.h"

TEST(AppOnTheRealData, ANewGameFromTheMenuPlaysTheFirstLevel) {
    ASSERT_TRUE(ofHeadlessBegin(1024, 768));
    ofUseManualClock(1000);
    {
        BuiltDataCopy data;
        std::unique_ptr<testApp> app(new testApp());
        app->setup();
        auto runUntil = [&](int state) { return runAppUntil(*app, state); };
        ASSERT_TRUE(runUntil(AppState::Menu));
        EXPECT_EQ(app->mainMenu.backgroundMusicPath, "Sound/Music/mainmenu_theme.mp3");
        app->keyPressed(OF_KEY_RETURN);  // New game
        app->keyPressed(OF_KEY_RETURN);  // Slot 1
        ASSERT_TRUE(runUntil(AppState::Playing));
        EXPECT_EQ(data.read("file1.vqk.save"), newGameBytes(1));
        EXPECT_EQ(app->map.descriptionName, "tech01.vqk");
        EXPECT_EQ(app->map.saveSlot, 1);
        EXPECT_EQ(app->map.hero.health, 40);
        EXPECT_TRUE(app->map.background.isAllocated());

        // Walk up-right for a second; a held key arrives as repeated presses.
        for (int i = 0; i < 30; ++i) {
            ofAdvanceClockMillis(16);
            app->update();
        }
        const float x = app->map.hero.xPos;
        const float y = app->map.hero.yPos;
        for (int i = 0; i < 60; ++i) {
            if (i % 2 == 0) app->keyPressed(OF_KEY_UP);
            ofAdvanceClockMillis(16);
            app->update();
            app->draw();
        }
        app->keyReleased(OF_KEY_UP);
        EXPECT_GT(app->map.hero.xPos, x + 20);
        EXPECT_LT(app->map.hero.yPos, y - 10);
        EXPECT_EQ(app->appState, AppState::Playing);

        // What the level only draws is in its textures alone by now, the
        // hero's other sheets too; the collision image keeps its bytes where
        // collisionPixels points.
        vQKMap& map = app->map;
        EXPECT_FALSE(map.background.pixelsInMemory());
        EXPECT_FALSE(map.upperLayer.image.pixelsInMemory());
        EXPECT_FALSE(map.textBox.image.pixelsInMemory());
        for (int i = 0; i < 10; ++i) {
            if (map.hero.sheets[i].isAllocated()) {
                EXPECT_FALSE(map.hero.sheets[i].pixelsInMemory()) << "sheet " << i;
            }
        }
        for (int i = 0; i < vQKMap::npcCount; ++i) {
            if (map.npcs[i].active) {
                EXPECT_FALSE(map.npcs[i].image.pixelsInMemory()) << "npc " << i;
            }
        }
        ASSERT_TRUE(map.collisionImage.pixelsInMemory());
        EXPECT_EQ(map.collisionPixels, static_cast<const ofPixels&>(map.collisionImage.getPixelsRef()).getPixels());
        app.reset();
    }
    ofUseRealClock();
    ofHeadlessEnd();
}

namespace {

// The level's pictures that it only draws, each with its size in texture
// bytes; not the item icons, which the parameter line sets once play starts.
std::vector<std::pair<ofImage_<unsigned char>*, size_t>> drawnPictures(vQKMap& map) {
    std::vector<ofImage_<unsigned char>*> all = {&map.background, &map.upperLayer.image, &map.hero.image,
                                                 &map.subBarImage, &map.healthOverlay, &map.staminaOverlay,
                                                 &map.textBox.image};
    for (auto& sheet : map.hero.sheets) all.push_back(&sheet);
    for (vQKNPC& npc : map.npcs) all.push_back(&npc.image);
    for (vQKEnemy& enemy : map.enemies) all.push_back(&enemy.image);
    std::vector<std::pair<ofImage_<unsigned char>*, size_t>> out;
    for (auto* picture : all)
        if (picture->isAllocated())
            out.push_back({picture, static_cast<size_t>(picture->getWidth()) * picture->getHeight() * 4});
    return out;
}

}  // namespace

// Between levels the loading screen has one frame after the setup steps.
// Texture storage fresh from the system is slow for software GL to fill, so
// the update that runs the steps makes the scene's two large textures and a
// budget of the rest, the loading frame a smaller one; the first frame draws
// everything it shows from textures made, and the hero's other sheets follow
// within a few frames.
TEST(AppOnTheRealData, TheSetupStepsAndTheLoadingFrameMakeABudgetOfTexturesEach) {
    ASSERT_TRUE(ofHeadlessBegin(1024, 768));
    ofUseManualClock(1000);
    {
        BuiltDataCopy data;
        std::unique_ptr<testApp> app(new testApp());
        app->setup();
        ASSERT_TRUE(runAppUntil(*app, AppState::Menu));
        vQKMap& map = app->map;
        // The first level after the menu makes the hero's sheets too; the next
        // shares them.
        for (const char* level : {"core01.vqk", "dawn01.vqk"}) {
            SCOPED_TRACE(level);
            app->setAppState(AppState::LoadingLevel);
            app->loadLevel(level, vQK::newGameParameters(1));
            ofAdvanceClockMillis(16);
            const size_t before = ofGLTextureStorageMade();
            app->update();
            ASSERT_EQ(map.setupStep, 4) << "the steps run in the first update";
            ASSERT_EQ(app->appState, AppState::LoadingLevel);
            const size_t scene = static_cast<size_t>(map.background.getWidth()) * map.background.getHeight() * 4 +
                                 static_cast<size_t>(map.upperLayer.image.getWidth()) *
                                     map.upperLayer.image.getHeight() * 4;
            const size_t inSteps = ofGLTextureStorageMade() - before;
            EXPECT_GT(inSteps, scene) << "the steps made no sheet";
            EXPECT_LE(inSteps, scene + (size_t{16} << 20));
            app->draw();
            EXPECT_LE(ofGLTextureStorageMade() - before - inSteps, size_t{8} << 20) << "in the loading frame";

            // The first frame of play draws everything it shows from textures made.
            ofAdvanceClockMillis(16);
            app->update();
            ASSERT_EQ(app->appState, AppState::Playing);
            app->draw();
            std::vector<const ofImage_<unsigned char>*> shown = {&map.background, &map.upperLayer.image,
                                                                 &map.hero.image, &map.textBox.image,
                                                                 &map.subBarImage};
            for (vQKNPC& npc : map.npcs)
                if (npc.active) shown.push_back(&npc.image);
            for (vQKEnemy& enemy : map.enemies)
                if (enemy.active) shown.push_back(&enemy.image);
            for (size_t i = 0; i < shown.size(); ++i) EXPECT_FALSE(shown[i]->pixelsInMemory()) << "picture " << i;

            for (int frame = 0; frame < 8; ++frame) {
                ofAdvanceClockMillis(16);
                app->update();
                app->draw();
            }
            for (const auto& p : drawnPictures(map)) EXPECT_FALSE(p.first->pixelsInMemory());
        }
        app.reset();
    }
    ofUseRealClock();
    ofHeadlessEnd();
}
