// The application on the offscreen context, on the test clock, with the real
// menu files and a small first level: loading behind the indicator, new and
// loaded games, the level change through a door, the return to the menu after
// death, the slots that cannot be played, and what a game that ended leaves
// to the next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "OffscreenSuite.h"
#include "TestLevel.h"
#include "ofHeadless.h"
#include "test_app_fixture.h"
#include "testApp.h"

namespace {

// A saved game on the first level at player point 1, in slot 3.
const char* const kSavedParameters = "30,12,1,1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,0,0,0,0,0,2,0,0,0,0,3,";

class App : public OffscreenSuite {
protected:
    TestLevel level;
    std::unique_ptr<testApp> app;

    void SetUp() override {
        ASSERT_TRUE(headless) << "no offscreen GL context";
        ofUseManualClock(1000);
        copyMenuData(level.data);
        level.picture("Maps/workshop.png", 1400, 1000, {120, 100, 80, 255});
        level.picture("Maps/yard.png", 1200, 900, {60, 110, 70, 255});
        level.collision("Maps/open_col.png", TestLevel::grid(280, 200, '.'));
        level.description("tech01.vqk", {"environment:Maps/workshop.png", "collisionmap:Maps/open_col.png",
                                         "playerstartingpoint:100,100", "playerpoint0:300,200,1",
                                         "playerpoint1:500,400,3"});
        level.description("yard.vqk", {"environment:Maps/yard.png", "collisionmap:Maps/open_col.png",
                                       "playerstartingpoint:50,50", "playerpoint0:200,150,0",
                                       "playerpoint1:640,320,2"});
        app.reset(new testApp());
    }
    void TearDown() override {
        app.reset();
        ofUseRealClock();
    }

    std::string slot(int n) const { return "file" + std::to_string(n) + ".vqk.save"; }

    // Updates until the state changes; the count of updates it took.
    int updatesUntilStateChanges(int limit = 400) {
        const int from = app->appState;
        for (int i = 1; i <= limit; ++i) {
            app->update();
            if (app->appState != from) return i;
        }
        return -1;
    }

    // From setup to the fully visible menu.
    void toMenu() {
        app->setup();
        ASSERT_GT(updatesUntilStateChanges(), 0);
        ASSERT_EQ(app->appState, AppState::Menu);
        for (int i = 0; i < 60; ++i) app->update();
        ASSERT_FLOAT_EQ(app->mainMenu.sceneAlpha, 1.0f);
    }

    // The main menu's request, raised as the menu's keys raise it.
    void choose(int action, int slotNumber) {
        app->mainMenu.pendingAction = action;
        app->mainMenu.actionArgument = std::to_string(slotNumber);
    }

    // From the menu through a whole level load into play, the level at full alpha.
    void play(int action, int slotNumber) {
        choose(action, slotNumber);
        app->update();
        ASSERT_EQ(app->appState, AppState::LoadingLevel);
        ASSERT_GT(updatesUntilStateChanges(), 0);
        ASSERT_EQ(app->appState, AppState::Playing);
        for (int i = 0; i < 30; ++i) app->update();
        ASSERT_FLOAT_EQ(app->map.sceneAlpha, 1.0f);
    }
};

}  // namespace

TEST_F(App, NothingRunsBeforeSetup) {
    EXPECT_EQ(app->appState, AppState::None);
    app->update();
    EXPECT_EQ(app->mainMenu.setupStep, 0);
    EXPECT_EQ(app->loadingIndicator.alpha, 0.0f);
    ofBackground(200, 10, 10, 255);
    app->draw();
    const ofPixels drawn = ofHeadlessGrabPixels();
    EXPECT_EQ(drawn.getPixels()[0], 200);  // not even cleared
}

TEST_F(App, TheMenuLoadsInThe51stUpdateOfLoadingMenu) {
    app->setup();
    ASSERT_EQ(app->appState, AppState::LoadingMenu);
    EXPECT_EQ(app->loadingIndicator.frame, 0);
    EXPECT_FLOAT_EQ(app->loadingIndicator.alpha, 0.0f);
    EXPECT_EQ(app->loadingIndicator.width, 128);
    EXPECT_FLOAT_EQ(app->loadingIndicator.xPos, static_cast<float>(ofGetWindowWidth() / 2 - 64));
    EXPECT_FLOAT_EQ(app->loadingIndicator.yPos, static_cast<float>(ofGetWindowHeight() / 2 - 64));
    for (int i = 1; i <= 50; ++i) {
        app->keyPressed(OF_KEY_DOWN);  // dropped while loading
        app->keyPressed(OF_KEY_RETURN);
        app->update();
    }
    EXPECT_EQ(app->mainMenu.setupStep, 0);
    const int before = ofGetElapsedTimeMillis();
    app->update();
    EXPECT_EQ(app->mainMenu.setupStep, 4);
    EXPECT_EQ(app->loadingIndicator.frame, 4);
    EXPECT_LT(app->loadingIndicator.alpha, 0.99f);  // the fade-out began in the same update
    // Nine frame changes of 10 ms: the indicator's four and the menu's five
    // first-entry highlights.
    EXPECT_EQ(ofGetElapsedTimeMillis() - before, 90);
    EXPECT_EQ(app->mainMenu.menuItems[1].width, 300);

    // Menu follows in the update after the indicator has faded out in steps of 0.02.
    int updates = 0;
    while (app->loadingIndicator.alpha > 0.0f && updates < 100) {
        app->update();
        ++updates;
    }
    EXPECT_EQ(updates, 49);  // 0.98 down to about 0
    EXPECT_EQ(app->appState, AppState::LoadingMenu);
    EXPECT_EQ(app->mainMenu.sceneAlpha, 0.0f);
    app->update();
    EXPECT_EQ(app->appState, AppState::Menu);
    EXPECT_EQ(app->mainMenu.selectedEntry, 1);
    EXPECT_EQ(app->mainMenu.page, 1);
    EXPECT_EQ(app->mainMenu.pendingAction, PendingAction::None);
    EXPECT_FLOAT_EQ(app->loadingIndicator.alpha, 0.0f);
}

TEST_F(App, NewGameInSlot2WithoutAFileLoadsTheFirstLevelIn50Updates) {
    ASSERT_NO_FATAL_FAILURE(toMenu());
    // New game (main entry 1), slot 2, through the menu's keys.
    app->keyPressed(OF_KEY_RETURN);
    app->keyPressed(OF_KEY_DOWN);
    app->keyPressed(OF_KEY_RETURN);
    ASSERT_EQ(app->mainMenu.pendingAction, PendingAction::NewGame);
    app->update();
    EXPECT_EQ(level.data.read(slot(2)), newGameBytes(2));
    EXPECT_EQ(app->appState, AppState::LoadingLevel);
    EXPECT_EQ(app->saveSlot, 2);
    EXPECT_EQ(app->map.setupStep, 1);
    EXPECT_EQ(app->map.descriptionName, "tech01.vqk");
    EXPECT_EQ(app->levelParameters, newGameBytes(2).substr(33, newGameBytes(2).size() - 34));
    EXPECT_EQ(app->loadingIndicator.frame, 1);
    EXPECT_EQ(app->mainMenu.pendingAction, PendingAction::None);
    EXPECT_EQ(app->mainMenu.actionArgument, "");

    for (int i = 1; i <= 49; ++i) {
        app->keyPressed(OF_KEY_DOWN);  // dropped while loading
        app->update();
    }
    EXPECT_EQ(app->map.setupStep, 1);
    EXPECT_FLOAT_EQ(app->mainMenu.menuItems[1].alpha, app->mainMenu.sceneAlpha);
    app->update();
    EXPECT_EQ(app->map.setupStep, 4);
    EXPECT_EQ(app->loadingIndicator.frame, 4);
    EXPECT_EQ(app->mainMenu.selectedEntry, 1);

    // Fifty steps of 0.02 leave the menu a hair above 0, so the setup's update
    // ends by lowering it once more; the indicator then falls from 0.5 in 25
    // updates of 0.02, and the next update plays.
    EXPECT_EQ(updatesUntilStateChanges(), 26);
    EXPECT_EQ(app->appState, AppState::Playing);
    // The new game's parameters: full health, point 0, slot 2.
    EXPECT_EQ(app->map.saveSlot, 2);
    EXPECT_EQ(app->map.hero.health, 40);
    EXPECT_FLOAT_EQ(app->map.hero.xPos, 300.0f);
    EXPECT_FLOAT_EQ(app->map.hero.yPos, 200.0f);
    EXPECT_FLOAT_EQ(app->loadingIndicator.alpha, 0.0f);
}

TEST_F(App, LoadingASlotWithAFile) {
    const std::string saved = std::string("LEVELNAME:tech01.vqk\nLEVELPARAMS:") + kSavedParameters;
    level.data.write(slot(3), saved);
    ASSERT_NO_FATAL_FAILURE(toMenu());
    ASSERT_NO_FATAL_FAILURE(play(PendingAction::LoadGame, 3));
    EXPECT_EQ(level.data.read(slot(3)), saved);  // loading writes nothing
    EXPECT_EQ(app->saveSlot, 3);
    EXPECT_EQ(app->map.hero.health, 30);
    EXPECT_EQ(app->map.hero.stamina, 12);
    EXPECT_FLOAT_EQ(app->map.hero.xPos, 500.0f);
    EXPECT_EQ(app->map.globals[0], 1);
}

TEST_F(App, ASlotCutShortBeforeItsSlotFieldSavesIntoTheSlotThatWasLoaded) {
    // Slot 1 is played first, so the level holds slot 1 when slot 2 is loaded.
    ASSERT_NO_FATAL_FAILURE(toMenu());
    ASSERT_NO_FATAL_FAILURE(play(PendingAction::NewGame, 1));
    level.data.write(slot(2), "LEVELNAME:tech01.vqk\nLEVELPARAMS:25,10,1\n");
    testing::internal::CaptureStderr();
    app->saveSlot = 2;  // as the menu's load request sets it
    app->loadGame(slot(2));
    ASSERT_GT(updatesUntilStateChanges(), 0);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(app->appState, AppState::Playing);
    EXPECT_EQ(app->map.hero.health, 25);
    EXPECT_EQ(app->map.saveSlot, 2);
}

TEST_F(App, LoadingASlotWithoutAFileStartsANewGameInIt) {
    ASSERT_NO_FATAL_FAILURE(toMenu());
    choose(PendingAction::LoadGame, 2);
    app->update();
    EXPECT_EQ(level.data.read(slot(2)), newGameBytes(2));
    EXPECT_EQ(app->appState, AppState::LoadingLevel);
    EXPECT_EQ(app->map.descriptionName, "tech01.vqk");
}

TEST_F(App, ANewGameReplacesAWholeSlotAndNEWNamesTheFirstLevel) {
    level.data.write(slot(1), "LEVELNAME:yard.vqk\nLEVELPARAMS:1,2,3\nMORE\n");
    ASSERT_NO_FATAL_FAILURE(toMenu());
    choose(PendingAction::NewGame, 1);
    app->update();
    EXPECT_EQ(level.data.read(slot(1)), newGameBytes(1));

    level.data.write(slot(3), "LEVELNAME:yard.vqk\r\nNEW\r\n");
    testing::internal::CaptureStderr();
    app->loadGame(slot(3));
    EXPECT_EQ(app->map.descriptionName, "tech01.vqk");
    EXPECT_EQ(app->levelParameters, "");
    // The level repairs the empty parameter line with the new game's values.
    ASSERT_GT(updatesUntilStateChanges(), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(app->appState, AppState::Playing);
    EXPECT_EQ(app->map.hero.health, 40);
    EXPECT_FLOAT_EQ(app->map.hero.xPos, 300.0f);
}

TEST_F(App, ANewGameTheDiskRefusesStillStartsNew) {
    // A folder where slot 2 goes: the new game cannot replace it, for root as well.
    level.data.write(slot(2) + "/keep", "old");
    ASSERT_NO_FATAL_FAILURE(toMenu());
    testing::internal::CaptureStderr();
    choose(PendingAction::NewGame, 2);
    app->update();
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
    ASSERT_EQ(app->appState, AppState::LoadingLevel);
    EXPECT_EQ(app->map.descriptionName, "tech01.vqk");
    EXPECT_EQ(app->levelParameters, vQK::newGameParameters(2));
    EXPECT_EQ(level.data.read(slot(2) + "/keep"), "old");
}

TEST_F(App, OfTwoLevelNameLinesInASlotTheLaterWins) {
    level.data.write(slot(3), std::string("LEVELNAME:tech01.vqk\nLEVELNAME:yard.vqk\nLEVELPARAMS:") + kSavedParameters);
    ASSERT_NO_FATAL_FAILURE(toMenu());
    app->loadGame(slot(3));
    EXPECT_EQ(app->map.descriptionName, "yard.vqk");
}

TEST_F(App, TheMenuMusicFadesOutWhileALevelPlays) {
    level.data.write("options.vqk", "MUSIC:TRUE\nSOUND:FALSE\n");
    ASSERT_NO_FATAL_FAILURE(toMenu());
    ASSERT_GT(app->mainMenu.musicPlayer.getVolume(), 0.9f);
    ASSERT_NO_FATAL_FAILURE(play(PendingAction::NewGame, 1));
    EXPECT_LE(app->mainMenu.musicPlayer.getVolume(), 0.1f);
}

TEST_F(App, ADoorReloadsTheSlotAfterA34UpdateFade) {
    ASSERT_NO_FATAL_FAILURE(toMenu());
    ASSERT_NO_FATAL_FAILURE(play(PendingAction::NewGame, 1));
    // The door: an event area under the hero saves the next level and asks for the reload.
    level.data.write("Scripts/door.vqs", "SAVE:yard.vqk,1\nTELEPORT\n");
    app->map.eventScripts[0] = "door.vqs";
    app->map.events[0].setup(0, 0, 1400, 1000);

    for (int i = 1; i <= 34; ++i) {
        app->update();
        ASSERT_EQ(app->appState, AppState::Playing) << i;
        EXPECT_NEAR(app->map.sceneAlpha, 1.0f - 0.03f * i, 1e-4) << i;
        EXPECT_FLOAT_EQ(app->map.hero.alpha, app->map.sceneAlpha);
    }
    EXPECT_EQ(app->map.pendingAction, PendingAction::ReloadSlot);
    EXPECT_EQ(app->map.actionArgument, "1");
    app->update();
    EXPECT_EQ(app->appState, AppState::LoadingLevel);
    EXPECT_EQ(app->map.descriptionName, "yard.vqk");
    EXPECT_EQ(app->map.pendingAction, PendingAction::None);  // the reload cleared it
    EXPECT_EQ(app->loadingIndicator.frame, 1);

    // The menu is faded out already: the first update sets the level up, the second plays.
    app->update();
    EXPECT_EQ(app->map.setupStep, 4);
    EXPECT_LT(app->loadingIndicator.alpha, 0.0f);
    EXPECT_EQ(app->appState, AppState::LoadingLevel);
    app->update();
    EXPECT_EQ(app->appState, AppState::Playing);
    EXPECT_FLOAT_EQ(app->map.hero.xPos, 640.0f);
    EXPECT_FLOAT_EQ(app->map.hero.yPos, 320.0f);
    EXPECT_EQ(app->map.saveSlot, 1);
}

TEST_F(App, ADoorWhoseSaveFailsStillChangesTheLevelWithWhatItWouldHaveSaved) {
    ASSERT_NO_FATAL_FAILURE(toMenu());
    ASSERT_NO_FATAL_FAILURE(play(PendingAction::NewGame, 1));
    // A folder where slot 1 goes: the save cannot replace it, for root as well.
    level.data.remove(slot(1));
    level.data.write(slot(1) + "/keep", "old");
    level.data.write("Scripts/door.vqs", "HIDE_TEXTBOX\nSAVE:yard.vqk,1\nTELEPORT\n");
    app->map.eventScripts[0] = "door.vqs";
    app->map.events[0].setup(0, 0, 1400, 1000);
    app->map.hero.health = 23;
    app->map.globals[5] = 1;
    app->map.counters[1] = 7;

    testing::internal::CaptureStderr();
    for (int i = 0; i < 35 && app->appState == AppState::Playing; ++i) app->update();
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
    EXPECT_NE(console.find("could not be saved"), std::string::npos) << console;
    ASSERT_EQ(app->appState, AppState::LoadingLevel);
    EXPECT_EQ(app->map.descriptionName, "yard.vqk");
    ASSERT_TRUE(runAppUntil(*app, AppState::Playing));

    EXPECT_FLOAT_EQ(app->map.hero.xPos, 640.0f);
    EXPECT_FLOAT_EQ(app->map.hero.yPos, 320.0f);
    EXPECT_EQ(app->map.hero.health, 23);
    EXPECT_EQ(app->map.globals[5], 1);
    EXPECT_EQ(app->map.counters[1], 7);
    EXPECT_EQ(app->map.saveSlot, 1);
    EXPECT_FALSE(app->map.textBoxVisible);
    EXPECT_EQ(level.data.read(slot(1) + "/keep"), "old");
    EXPECT_EQ(app->map.unsavedSlotText, "");  // used by the reload, not kept for later
}

TEST_F(App, AfterDeathTheMenuOpensOnItsLoadPage) {
    ASSERT_NO_FATAL_FAILURE(toMenu());
    ASSERT_NO_FATAL_FAILURE(play(PendingAction::NewGame, 1));
    app->map.hero.dead = true;
    for (int i = 1; i <= 34; ++i) {
        app->update();
        ASSERT_EQ(app->appState, AppState::Playing) << i;
        EXPECT_NEAR(app->map.sceneAlpha, 1.0f - 0.03f * i, 1e-4) << i;
    }
    app->update();
    ASSERT_EQ(app->appState, AppState::Menu);
    EXPECT_EQ(app->mainMenu.page, 2);
    EXPECT_EQ(app->mainMenu.selectedEntry, 1);
    EXPECT_EQ(app->mainMenu.entryCount, 4);
    EXPECT_EQ(app->map.pendingAction, PendingAction::None);
    EXPECT_EQ(app->map.actionArgument, "");
    EXPECT_EQ(level.data.read(slot(1)), newGameBytes(1));

    // The menu fades in; the load page's highlight wraps after its fourth entry.
    const float start = app->mainMenu.sceneAlpha;
    app->update();
    EXPECT_NEAR(app->mainMenu.sceneAlpha, start + 0.05f, 1e-5);
    for (int i = 0; i < 4; ++i) app->keyPressed(OF_KEY_DOWN);
    EXPECT_EQ(app->mainMenu.selectedEntry, 1);
    app->keyReleased(OF_KEY_DOWN);  // releases go nowhere in the menu
    EXPECT_EQ(app->mainMenu.selectedEntry, 1);

    // And a new game can start from there.
    ASSERT_NO_FATAL_FAILURE(play(PendingAction::LoadGame, 1));
    EXPECT_FALSE(app->map.hero.dead);
}

TEST_F(App, AReloadWhoseSlotIsGoneReturnsToTheLoadPage) {
    ASSERT_NO_FATAL_FAILURE(toMenu());
    ASSERT_NO_FATAL_FAILURE(play(PendingAction::NewGame, 2));
    level.data.remove(slot(2));
    app->map.pendingAction = PendingAction::ReloadSlot;  // as TELEPORT raises it
    app->map.actionArgument = "2";
    for (int i = 0; i < 34; ++i) app->update();
    ASSERT_EQ(app->appState, AppState::Playing);
    testing::internal::CaptureStderr();
    app->update();
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(app->appState, AppState::Menu);
    EXPECT_EQ(app->mainMenu.page, 2);
    EXPECT_EQ(app->mainMenu.selectedEntry, 1);
    EXPECT_EQ(app->map.pendingAction, PendingAction::None);
    EXPECT_NE(console.find(slot(2)), std::string::npos) << console;
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
    EXPECT_FALSE(level.data.exists(slot(2)));
}

TEST_F(App, ASlotThatNamesNoPlayableLevelIsRefusedAndKept) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a missing level", "LEVELNAME:nowhere.vqk\nLEVELPARAMS:40,40,0\n"},
        {"no level name", std::string("LEVELPARAMS:") + kSavedParameters},
        {"an empty level name", "LEVELNAME:\n"},
        {"nothing readable", "garbage\n"},
    };
    ASSERT_NO_FATAL_FAILURE(toMenu());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level.data.write(slot(1), c.bytes);
        choose(PendingAction::LoadGame, 1);
        testing::internal::CaptureStderr();
        app->update();
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_EQ(app->appState, AppState::Menu);
        EXPECT_EQ(app->mainMenu.pendingAction, PendingAction::None);
        EXPECT_EQ(level.data.read(slot(1)), c.bytes);
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
    }

    // A level change to a level that is not there: back to the menu, slot kept.
    ASSERT_NO_FATAL_FAILURE(play(PendingAction::NewGame, 3));
    level.data.write(slot(3), "LEVELNAME:gone.vqk\nLEVELPARAMS:40,40,0\n");
    app->map.pendingAction = PendingAction::ReloadSlot;
    app->map.actionArgument = "3";
    for (int i = 0; i < 34; ++i) app->update();
    testing::internal::CaptureStderr();
    app->update();
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(app->appState, AppState::Menu);
    EXPECT_EQ(app->mainMenu.page, 2);
    EXPECT_NE(console.find("gone.vqk"), std::string::npos) << console;
    EXPECT_EQ(level.data.read(slot(3)), "LEVELNAME:gone.vqk\nLEVELPARAMS:40,40,0\n");
}

TEST_F(App, AfterARefusedSlotTheMenuShowsThePageItActsOn) {
    // Each highlight change shows what the next Return does: the main page's
    // picture lights the entry that leads to the page shown, and that page
    // lights the selected entry.
    auto expectAgreement = [&](int page, int entry) {
        const vQKMainMenu& m = app->mainMenu;
        EXPECT_EQ(m.page, page);
        EXPECT_EQ(m.selectedEntry, entry);
        EXPECT_EQ(m.entryCount, page == vQKMainMenu::MainPage ? 5 : 4);
        const int mainEntry = page == vQKMainMenu::LoadPage ? 2 : page == vQKMainMenu::NewGamePage ? 1 : entry;
        EXPECT_EQ(m.menuItems[1].frame, mainEntry);
        EXPECT_EQ(m.menuItems[static_cast<size_t>(page)].frame, entry);
    };
    auto press = [&](std::initializer_list<int> keys) {
        for (int key : keys) app->keyPressed(key);
    };
    const std::string save = std::string("LEVELNAME:tech01.vqk\nLEVELPARAMS:") + kSavedParameters;
    struct Case {
        const char* what;
        std::string bytes;  // slot 2's file
        bool fromNewGamePage;
        bool withoutFirstLevel;
    } cases[] = {
        {"junk bytes", std::string("\x01\x7f\xff\xfeJUNK\0\x02", 10), false, false},
        {"a level that is gone", "LEVELNAME:gone.vqk\nLEVELPARAMS:40,40,0\n", false, false},
        {"a new game without the first level", save, true, true},
    };
    ASSERT_NO_FATAL_FAILURE(toMenu());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level.data.write(slot(2), c.bytes);
        if (c.withoutFirstLevel) level.data.remove("Maps/tech01.vqk");
        const int page = c.fromNewGamePage ? vQKMainMenu::NewGamePage : vQKMainMenu::LoadPage;
        // From the main page with its first entry lit: open the page, choose slot 2.
        ASSERT_EQ(app->mainMenu.page, vQKMainMenu::MainPage);
        if (c.fromNewGamePage) {
            press({OF_KEY_RETURN});
        } else {
            press({OF_KEY_DOWN, OF_KEY_RETURN});
        }
        press({OF_KEY_DOWN, OF_KEY_RETURN});
        testing::internal::CaptureStderr();
        app->update();
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(app->appState, AppState::Menu);
        expectAgreement(page, 2);

        // Return again is the same choice on the same page, and is refused again.
        testing::internal::CaptureStderr();
        press({OF_KEY_RETURN});
        app->update();
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(app->appState, AppState::Menu);
        expectAgreement(page, 2);
        EXPECT_EQ(level.data.read(slot(2)), c.bytes);

        // Back, and the main page lights the entry that led there.
        press({OF_KEY_DOWN, OF_KEY_DOWN, OF_KEY_RETURN});
        const int back = c.fromNewGamePage ? 1 : 2;
        expectAgreement(vQKMainMenu::MainPage, back);
        EXPECT_EQ(level.data.read(slot(2)), c.bytes);
        if (back == 2) press({OF_KEY_UP});  // each case starts on the first entry
    }
}

TEST_F(App, WithoutTheFirstLevelANewGameKeepsTheOldSave) {
    level.data.remove("Maps/tech01.vqk");
    level.data.write(slot(2), "LEVELNAME:yard.vqk\nLEVELPARAMS:1\n");
    ASSERT_NO_FATAL_FAILURE(toMenu());
    for (int slotNumber : {1, 2}) {
        choose(PendingAction::NewGame, slotNumber);
        testing::internal::CaptureStderr();
        app->update();
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(app->appState, AppState::Menu);
    }
    EXPECT_FALSE(level.data.exists(slot(1)));
    EXPECT_EQ(level.data.read(slot(2)), "LEVELNAME:yard.vqk\nLEVELPARAMS:1\n");
}

TEST_F(App, OptionsFileIsReadOnEnteringEachLoadingState) {
    struct Case {
        const char* file;  // nullptr: no file
        bool musicBefore, soundBefore;
        bool music, sound;
    } cases[] = {
        {"MUSIC:TRUE\nSOUND:TRUE\n", false, false, true, true},
        {"MUSIC:true\n", true, false, false, false},
        {"MUSIC:TRUE \n", true, true, false, true},
        {"MUSIC:FALSE\n", true, true, false, true},
        {"MUSIC:TRUE:more\n", false, false, true, false},
        {"MUSIC:\n", true, true, false, true},
        {"SOUND:TRUE", true, false, true, true},
        {"SOUND:TRUE", false, false, false, true},
        {nullptr, true, false, true, false},
        {"", true, true, true, true},
        {"MUSIC\nSOUND\n", true, false, true, false},  // no value: the flags stay
        {":TRUE\n\nMUSIC :TRUE\nmusic:TRUE\n", false, true, false, true},
        {"MUSIC:TRUE\r\nSOUND:FALSE\r\nMUSIC:FALSE\r\n", true, true, false, false},
        {"SOUND:FALSE\rMUSIC:TRUE", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(no file)");
        if (c.file) {
            level.data.write("options.vqk", c.file);
        } else {
            level.data.remove("options.vqk");
        }
        app->musicOn = c.musicBefore;
        app->soundOn = c.soundBefore;
        app->updateOptions();
        EXPECT_EQ(app->musicOn, c.music);
        EXPECT_EQ(app->soundOn, c.sound);
    }

    // Entering the loading states reads the file; the scenes get the flags.
    level.data.write("options.vqk", "MUSIC:TRUE\nSOUND:FALSE\n");
    app->musicOn = false;
    app->setup();
    EXPECT_TRUE(app->musicOn);
    ASSERT_GT(updatesUntilStateChanges(), 0);
    EXPECT_TRUE(app->mainMenu.musicOn);
    EXPECT_FALSE(app->mainMenu.soundOn);
    level.data.write("options.vqk", "MUSIC:FALSE\nSOUND:TRUE\n");
    // The menu's own switch is not saved; the level plays with the file's flags.
    app->mainMenu.musicOn = true;
    ASSERT_NO_FATAL_FAILURE(play(PendingAction::NewGame, 1));
    EXPECT_FALSE(app->map.musicOn);
    EXPECT_TRUE(app->map.soundOn);
}

TEST_F(App, EveryResizeEndsAt1024By758) {
    for (auto size : {std::pair<int, int>{800, 600}, {1024, 768}, {1920, 1080}, {1, 1}}) {
        app->windowResized(size.first, size.second);
        EXPECT_EQ(ofGetWindowWidth(), 1024);
        EXPECT_EQ(ofGetWindowHeight(), 758);
    }
    // The indicator is centred in the window of the moment.
    app->setup();
    EXPECT_FLOAT_EQ(app->loadingIndicator.xPos, 448.0f);
    EXPECT_FLOAT_EQ(app->loadingIndicator.yPos, 315.0f);
    // In whole pixels: an odd window drops the half.
    ofSetWindowShape(1023, 767);
    app->setAppState(AppState::LoadingLevel);
    EXPECT_FLOAT_EQ(app->loadingIndicator.xPos, 447.0f);
    EXPECT_FLOAT_EQ(app->loadingIndicator.yPos, 319.0f);
    app->windowResized(1023, 767);  // back to the game's own size
}

TEST_F(App, KeysGoToTheSceneOfTheState) {
    ASSERT_NO_FATAL_FAILURE(toMenu());
    app->keyPressed(OF_KEY_DOWN);
    EXPECT_EQ(app->mainMenu.selectedEntry, 2);
    ASSERT_NO_FATAL_FAILURE(play(PendingAction::NewGame, 1));
    const int row = app->map.hero.animation;
    app->keyPressed(OF_KEY_UP);  // the hero turns up-right
    EXPECT_NE(app->map.hero.animation, row);
    EXPECT_EQ(app->map.hero.animation, 2);
    EXPECT_EQ(app->mainMenu.selectedEntry, 2);  // the menu took nothing
    app->keyReleased(OF_KEY_UP);
}

TEST_F(App, LoadingLevelDrawsTheFadingMenuUnderTheIndicator) {
    ASSERT_NO_FATAL_FAILURE(toMenu());
    auto drawn = [&] {
        app->draw();
        return ofHeadlessGrabPixels();
    };
    const ofPixels menu = drawn();
    choose(PendingAction::NewGame, 1);
    app->update();
    for (int i = 0; i < 25; ++i) app->update();
    const ofPixels loading = drawn();
    // The corner shows the menu at half its alpha over the dark clear colour;
    // the middle shows the indicator.
    const unsigned char* m = menu.getPixels();
    const unsigned char* l = loading.getPixels();
    const size_t corner = (10 * 1024 + 10) * 4;
    EXPECT_LT(l[corner + 2], m[corner + 2]);
    EXPECT_GT(l[corner + 2], 20);
    const size_t middle = (384 * 1024 + 512) * 4;
    EXPECT_NE(l[middle], m[middle]);
}

namespace {

// A first level with something to act on at each player point, a hint area
// at point 4 and nobody at point 5, for games that end and games that follow.
// Each character stands within the hero's reach but clear of his feet.
class AppAfterAGame : public App {
protected:
    enum Point { NearTalker = 0, NearCrate = 1, NearSwitch = 2, NearPotion = 3, OnHint = 4, NobodyNear = 5 };
    static constexpr int kTalker = 0, kCrate = 1, kSwitch = 2, kPotion = 3, kDoor = 6;
    static constexpr int kTalkerRow = 1;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(App::SetUp());
        level.sheet("Sprites/npc.png", 1, 4, 256, 256);
        auto npc = [](const char* kind, int x, int y, int row) {
            return std::string(kind) + "," + std::to_string(x) + "," + std::to_string(y) +
                   ",256,256,Sprites/npc.png," + std::to_string(row) + ",false,0,0";
        };
        level.description("tech01.vqk",
                          {"environment:Maps/workshop.png", "collisionmap:Maps/open_col.png",
                           "playerstartingpoint:100,100", "playerpoint0:100,100,1", "playerpoint1:500,100,1",
                           "playerpoint2:900,100,0", "playerpoint3:100,600,1", "playerpoint4:900,600,1",
                           "playerpoint5:500,600,1", "npc0:" + npc("TALKER", 100, 42, kTalkerRow),
                           "npc0script:talk.vqs", "npc1:" + npc("PUSHANDPULLABLE", 558, 158, 0), "npc1script:NONE",
                           "npc2:" + npc("DOOR_SWITCH", 900, 42, 0), "npc2script:3,6",
                           "npc3:" + npc("POTION", 100, 542, 0), "npc3script:4",
                           "npc6:" + npc("DOOR", 1100, 700, 0), "npc6script:NONE", "eventpoint0:950,720,200,150",
                           "eventpoint0script:hint.vqs"});
        level.data.write("Scripts/hint.vqs", "SHOW_TEXTBOX\nTEXTBOX_TEXT:The lower pen.£Mind the slimes.\nCLEAR\n");
        level.data.write("Scripts/talk.vqs",
                         "DO_NOT_MOVE\nTURN_EMITTING_SPRITE_TO_HERO\nSHOW_TEXTBOX\nTEXTBOX_TEXT:Page one\n"
                         "WAIT_FOR_BUTTON\nTEXTBOX_TEXT:Page two\nWAIT_FOR_BUTTON\nTEXTBOX_TEXT:Page three\n"
                         "WAIT_FOR_BUTTON\nHIDE_TEXTBOX\nTURN_EMITTING_SPRITE_BACK\nMOVE_AGAIN\nCLEAR\n");
    }

    // A saved game on the first level at a player point.
    void save(int slotNumber, int point, int health = 40) {
        // The new game's line with its health and point fields replaced.
        const std::string rest = std::string(vQK::kNewGameParameters).substr(std::string("100,100,0").size());
        level.data.write(slot(slotNumber), "LEVELNAME:tech01.vqk\nLEVELPARAMS:" + std::to_string(health) + ",40," +
                                               std::to_string(point) + rest + std::to_string(slotNumber) + "\n");
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ofAdvanceClockMillis(16);
            app->update();
            app->draw();
        }
    }
    void tap(int key) {
        app->keyPressed(key);
        frames(1);
        app->keyReleased(key);
        frames(1);
    }

    // Chooses a slot on the load page with the menu's keys and plays it.
    void loadFromLoadPage(int slotNumber) {
        ASSERT_EQ(app->mainMenu.page, vQKMainMenu::LoadPage);
        for (int i = 1; i < slotNumber; ++i) app->keyPressed(OF_KEY_DOWN);
        app->keyPressed(OF_KEY_RETURN);
        ASSERT_TRUE(runAppUntil(*app, AppState::Playing));
        frames(2);
    }
    void loadFromMainPage(int slotNumber) {
        app->keyPressed(OF_KEY_DOWN);
        app->keyPressed(OF_KEY_RETURN);
        ASSERT_NO_FATAL_FAILURE(loadFromLoadPage(slotNumber));
    }

    // The hero falls; the menu comes back on its load page.
    void die() {
        app->map.hero.dead = true;
        ASSERT_TRUE(runAppUntil(*app, AppState::Menu));
    }

    // What a game started from the menu begins with, and keeps while nothing happens.
    void expectNothingCarriedOver() {
        const vQKMap& map = app->map;
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(map.textBoxVisible);
            EXPECT_EQ(map.textBox.alpha, 0.0f);
            for (const std::string& line : map.textLines) EXPECT_EQ(line, "");
            EXPECT_FALSE(map.waitingForButton);
            EXPECT_EQ(map.currentScript, "");
            EXPECT_EQ(map.resumeLine, 0);
            EXPECT_EQ(map.scriptEmitter, -1);
            EXPECT_EQ(map.savedEmitterRow, 0);
            EXPECT_FALSE(map.hero.frozen);
            frames(10);  // a box still set would be fading in by now
        }
    }
};

}  // namespace

TEST_F(AppAfterAGame, ADeathUnderAHintLeavesNoBoxAndTheButtonActsInTheLoadedGame) {
    struct Case {
        const char* what;
        int point;
        int key;
        std::function<void(const vQKMap&)> acted;
    } cases[] = {
        {"talk", NearTalker, OF_KEY_RETURN,
         [](const vQKMap& map) {
             EXPECT_TRUE(map.textBoxVisible);
             EXPECT_EQ(map.currentScript, "talk.vqs");
             EXPECT_EQ(map.textLines[0], "Page one");
         }},
        {"push", NearCrate, vQK::kKeySpace,
         [](const vQKMap& map) {
             EXPECT_EQ(map.hero.state, HeroState::Push);
             EXPECT_EQ(map.hero.pushedObject, &map.npcs[kCrate]);
         }},
        {"switch", NearSwitch, OF_KEY_RETURN,
         [](const vQKMap& map) {
             EXPECT_EQ(map.globals[3], 1);
             EXPECT_EQ(map.npcs[kSwitch].animation, 1);
             EXPECT_FLOAT_EQ(map.npcs[kDoor].alpha, vQKMap::openedDoorAlpha);
         }},
        {"potion", NearPotion, vQK::kKeySpace,
         [](const vQKMap& map) {
             EXPECT_FALSE(map.npcs[kPotion].active);
             EXPECT_EQ(map.hero.health, 40);
         }},
    };
    save(1, OnHint);
    ASSERT_NO_FATAL_FAILURE(toMenu());
    bool onLoadPage = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        save(2, c.point, 20);
        if (onLoadPage) {
            ASSERT_NO_FATAL_FAILURE(loadFromLoadPage(1));
        } else {
            ASSERT_NO_FATAL_FAILURE(loadFromMainPage(1));
        }
        ASSERT_TRUE(app->map.textBoxVisible) << "the hint is up";
        ASSERT_EQ(app->map.textLines[0], "The lower pen.");
        ASSERT_NO_FATAL_FAILURE(die());
        onLoadPage = true;

        ASSERT_NO_FATAL_FAILURE(loadFromLoadPage(2));
        expectNothingCarriedOver();
        tap(c.key);
        c.acted(app->map);
        ASSERT_NO_FATAL_FAILURE(die());
    }
}

TEST_F(AppAfterAGame, ADeathMidConversationDoesNotGoOnInTheLoadedGame) {
    save(1, NearTalker);
    ASSERT_NO_FATAL_FAILURE(toMenu());
    ASSERT_NO_FATAL_FAILURE(loadFromMainPage(1));
    for (int point : {NobodyNear, NearTalker}) {
        SCOPED_TRACE(point == NearTalker ? "near the talker" : "nobody near");
        // Into the second page, turned towards the hero, when the hero falls.
        tap(OF_KEY_RETURN);
        tap(OF_KEY_RETURN);
        ASSERT_TRUE(app->map.waitingForButton);
        ASSERT_EQ(app->map.textLines[0], "Page two");
        ASSERT_NE(app->map.npcs[kTalker].animation, kTalkerRow);
        ASSERT_NO_FATAL_FAILURE(die());

        save(2, point);
        ASSERT_NO_FATAL_FAILURE(loadFromLoadPage(2));
        expectNothingCarriedOver();
        EXPECT_EQ(app->map.npcs[kTalker].animation, kTalkerRow);
        tap(OF_KEY_RETURN);
        const vQKMap& map = app->map;
        if (point == NearTalker) {
            // Talked to afresh: the first page, the talker turned anew.
            EXPECT_TRUE(map.textBoxVisible);
            EXPECT_EQ(map.textLines[0], "Page one");
            EXPECT_EQ(map.resumeLine, 5);
            EXPECT_EQ(map.savedEmitterRow, kTalkerRow);
            EXPECT_NE(map.npcs[kTalker].animation, kTalkerRow);
        } else {
            // As on a fresh game, Return with nobody near does nothing.
            EXPECT_FALSE(map.textBoxVisible);
            EXPECT_EQ(map.textLines[0], "");
            EXPECT_EQ(map.currentScript, "");
            EXPECT_EQ(map.npcs[kTalker].animation, kTalkerRow);
        }
        // The next round starts mid-conversation again, in slot 1 near the talker.
        ASSERT_NO_FATAL_FAILURE(die());
        ASSERT_NO_FATAL_FAILURE(loadFromLoadPage(1));
    }
}

TEST_F(AppAfterAGame, ALevelChangeWithinAGameKeepsTheScriptState) {
    // The talker sends the hero on: the box is still up when the slot reloads.
    level.data.write("Scripts/talk.vqs",
                     "DO_NOT_MOVE\nTURN_EMITTING_SPRITE_TO_HERO\nSHOW_TEXTBOX\nTEXTBOX_TEXT:Off you go£to the yard\n"
                     "WAIT_FOR_BUTTON\nSAVE:yard.vqk,1\nTELEPORT\n");
    save(1, NearTalker);
    ASSERT_NO_FATAL_FAILURE(toMenu());
    ASSERT_NO_FATAL_FAILURE(loadFromMainPage(1));
    tap(OF_KEY_RETURN);
    ASSERT_TRUE(app->map.waitingForButton);
    tap(OF_KEY_RETURN);
    ASSERT_EQ(app->map.pendingAction, PendingAction::ReloadSlot);
    ASSERT_TRUE(runAppUntil(*app, AppState::LoadingLevel));
    ASSERT_TRUE(runAppUntil(*app, AppState::Playing));
    frames(60);

    const vQKMap& map = app->map;
    EXPECT_EQ(map.descriptionName, "yard.vqk");
    EXPECT_TRUE(map.textBoxVisible);
    EXPECT_GT(map.textBox.alpha, 0.9f) << "the box fades in again on the next level";
    EXPECT_EQ(map.textLines[0], "Off you go");
    EXPECT_EQ(map.textLines[1], "to the yard");
    EXPECT_EQ(map.currentScript, "talk.vqs");
    EXPECT_EQ(map.resumeLine, 5);
    EXPECT_EQ(map.scriptEmitter, kTalker);
    EXPECT_EQ(map.savedEmitterRow, kTalkerRow);
    EXPECT_FALSE(map.waitingForButton);
}
