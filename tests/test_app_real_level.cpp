// The application on a copy of the whole built data folder: from the menu's
// keys to walking in the first level, as a player starts the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "TestData.h"
#include "ofHeadless.h"
#include "test_app_fixture.h"
#include "testApp.h"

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
