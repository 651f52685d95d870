// The main menu on the offscreen context with the built menu files: its items
// from the description, the highlight, the page table, the options file, the
// credits address, the fades and the captions.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "OffscreenSuite.h"
#include "TestData.h"
#include "ofHeadless.h"
#include "test_app_fixture.h"
#include "vQKMainMenu.h"

namespace {

// Compares two grabbed frames byte for byte; the size check comes first, so std::equal never reads
// past the end of the shorter buffer.
bool samePixels(const ofPixels& a, const ofPixels& b) {
    return a.size() == b.size() && std::equal(a.getPixels(), a.getPixels() + a.size(), b.getPixels());
}

// A data folder holding the menu's files before the menu's items are built.
struct MenuDataDir : TempDataDir {
    // copyMenuData runs in the constructor, so the menu files are in the scratch folder before
    // anything else in the fixture is built.
    MenuDataDir() { copyMenuData(*this); }
};

// Each test gets its own scratch folder and menu; SetUp points PATH at the scratch bin folder and
// swaps the clock, and TearDown puts both back.
class MainMenu : public OffscreenSuite {
protected:
    // Members are built in declaration order, so `data` and its files exist before `menu` is
    // constructed; declaring `menu` first would reverse that.
    MenuDataDir data;
    vQKMainMenu menu;
    std::string savedPath;

    void SetUp() override {
        ASSERT_TRUE(headless) << "no offscreen GL context";
        // From here on, time comes from the test clock, so the 10 ms waits checked in
        // HighlightMovesAndWraps can be measured exactly; TearDown returns to the real clock.
        ofUseManualClock(1000);
        // The credits entry reaches a stand-in opener that notes its arguments.
        // The note is written aside and moved into place, so the test never reads it half-written.
        data.write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + data.root() + "opened.tmp\" && /bin/mv \"" +
                                       data.root() + "opened.tmp\" \"" + data.root() + "opened\"\n");
        // The script can only be found and run through PATH once it is executable.
        chmod((data.root() + "bin/xdg-open").c_str(), 0755);
        // getenv can return null, so an unset PATH is kept as an empty string.
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        // PATH now holds only the scratch bin folder, so a lookup of xdg-open finds the scratch
        // script and nothing else.
        setenv("PATH", (data.root() + "bin").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        ofUseRealClock();
    }

    // Every setup step, as the application runs them.
    void load(const std::string& description = "mainmenu.vqk") {
        // The vQKEnvironment:: calls run the base-class versions directly, bypassing any
        // vQKMainMenu override; setUpNPCs is the only step taken from the menu itself.
        menu.loadEnvironment(description);
        menu.vQKEnvironment::setUpEnemies();
        menu.vQKEnvironment::setUpTeleports();
        menu.vQKEnvironment::setUpEvents();
        menu.setUpNPCs();
        menu.vQKEnvironment::finishSetUp();
        menu.vQKEnvironment::setup(false, false);
    }

    // Sets the page state directly instead of through key presses, so each case starts from a
    // known page, entry and entry count.
    void openPage(int page, int entry, int entries) {
        menu.page = page;
        menu.selectedEntry = entry;
        menu.entryCount = entries;
    }

    // Clears to a fixed grey before drawing, so two frames compared with samePixels differ only in
    // what the menu drew.
    ofPixels frame() {
        ofBackground(20, 20, 20, 255);
        menu.draw();
        return ofHeadlessGrabPixels();
    }
};

}  // namespace

// Only three setup steps run here, and setupStep counts exactly those three.
TEST_F(MainMenu, ItemsComeFromTheDescriptionAtTheArtsPlaces) {
    menu.loadEnvironment("mainmenu.vqk");
    menu.vQKEnvironment::setUpTeleports();
    menu.setUpNPCs();
    EXPECT_EQ(menu.setupStep, 3);
    struct Place {
        bool isStatic;
        float x, y;
        int w, h;
    };
    // Slot 0 is the static title; slot 1 is the main page; slots 2 to 5 share one place and size.
    const Place places[6] = {{true, 232, 26, 560, 160},   {false, 70, 214, 300, 400},  {false, 430, 214, 520, 400},
                             {false, 430, 214, 520, 400}, {false, 430, 214, 520, 400}, {false, 430, 214, 520, 400}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const vQKMenuItem& item = menu.menuItems[static_cast<size_t>(i)];
        EXPECT_EQ(item.isStatic, places[i].isStatic);
        EXPECT_FLOAT_EQ(item.xPos, places[i].x);
        EXPECT_FLOAT_EQ(item.yPos, places[i].y);
        EXPECT_EQ(item.width, places[i].w);
        EXPECT_EQ(item.height, places[i].h);
        EXPECT_TRUE(item.image.isAllocated());
        // Every page opens with its first entry lit; the title has one frame.
        EXPECT_EQ(item.frame, i == 0 ? 0 : 1);
        EXPECT_FLOAT_EQ(item.alpha, 0.0f);
    }
    // Slots that the description does not name keep the built width of 1.
    for (int i = 6; i < vQKMainMenu::itemCount; ++i) EXPECT_EQ(menu.menuItems[static_cast<size_t>(i)].width, 1);
    EXPECT_EQ(menu.sceneWidth, 1024);
    EXPECT_EQ(menu.sceneHeight, 768);
    // The captions the load and new-game pages run, and the music, are in the data folder.
    EXPECT_EQ(menu.npcScripts[2], "mainmenu_load.vqs");
    EXPECT_EQ(menu.npcScripts[5], "mainmenu_new.vqs");
    // Pages 1, 3 and 4 run no captions, and their script name is the literal "NONE".
    for (int page : {1, 3, 4}) EXPECT_EQ(menu.npcScripts[static_cast<size_t>(page)], "NONE");
    EXPECT_TRUE(ofFile::doesFileExist(builtDataPath(menu.backgroundMusicPath), false))
        << menu.backgroundMusicPath;
}

// Each line tests one rule: npc1 has an eighth field, npc2 writes TRUE in capitals, npc3 has no
// image, npc4 has the wrong type, npc5 is NONE, npc6 is a slot past 5, and npc9 gives "1" as its
// static flag.
TEST_F(MainMenu, MenuItemLinesOutsideTheFormatLeaveTheSlotAsBuilt) {
    data.write("Maps/items.vqk",
               "npc1:MENUITEM,false,10,20,300,400,Sprites/Menu/page_main.png,extra\n"
               "npc2:MENUITEM,TRUE,430,214,520,400,Sprites/Menu/page_load.png\n"
               "npc3:MENUITEM,false,430,214,520,400\n"
               "npc4:PICTURE,false,430,214,520,400,Sprites/Menu/page_credits.png\n"
               "npc5:NONE\n"
               "npc6:MENUITEM,false,0,0,520,400,Sprites/Menu/page_new.png\n"
               "npc9:MENUITEM,1,0,0,520,400,Sprites/Menu/page_new.png\n");
    load("items.vqk");
    EXPECT_EQ(menu.menuItems[1].width, 300);  // fields after the seventh are ignored
    EXPECT_FLOAT_EQ(menu.menuItems[1].yPos, 20.0f);
    // Upper-case TRUE is still read as static.
    EXPECT_TRUE(menu.menuItems[2].isStatic);
    EXPECT_EQ(menu.menuItems[2].frame, 0);  // static: the first-entry highlight is refused
    for (int i : {3, 4, 5}) {
        SCOPED_TRACE(i);
        // Slots 3, 4 and 5 were rejected, so they keep their built values.
        EXPECT_EQ(menu.menuItems[static_cast<size_t>(i)].width, 1);
        EXPECT_FALSE(menu.menuItems[static_cast<size_t>(i)].isStatic);
    }
    EXPECT_EQ(menu.menuItems[6].width, 520);
    // "1" counts as true for the static flag.
    EXPECT_TRUE(menu.menuItems[9].isStatic);
    EXPECT_EQ(menu.menuItems[6].frame, 0);  // only items 1 to 5 get the highlight
}

// The highlight is a frame of the item's sheet, and its number times the
// item's width is int arithmetic.
TEST_F(MainMenu, AMenuItemSizeOutOfRangeComesInWithOneLineEach) {
    // The width is clamped to 16384 and a negative height to 0, and each clamp prints one line.
    // With the clamp, frame 3 gives a texture x of 3 × 16384 = 49152, which fits in an int; 3 ×
    // 2147483647 would not.
    data.write("Maps/items.vqk",
               "npc1:MENUITEM,false,70,214,2147483647,-400,Sprites/Menu/page_main.png\n"
               "npc2:MENUITEM,false,430,214,16384,0,Sprites/Menu/page_load.png\n");
    testing::internal::CaptureStderr();
    load("items.vqk");
    const std::string console = testing::internal::GetCapturedStderr();
    // Two presses move the selection from entry 1 to entry 3, so item 1 shows frame 3.
    menu.keyPressed(OF_KEY_DOWN);
    menu.keyPressed(OF_KEY_DOWN);
    EXPECT_EQ(menu.menuItems[1].frame, 3);
    EXPECT_EQ(menu.menuItems[1].mesh.getTexCoords().at(0).x, 3.0f * 16384);
    EXPECT_EQ(menu.menuItems[1].width, 16384);
    EXPECT_EQ(menu.menuItems[1].height, 0);
    // npc2 sits exactly on the bounds, so it prints nothing; only npc1's two lines are expected.
    EXPECT_EQ(menu.menuItems[2].width, 16384) << "the ends of the range stay";
    EXPECT_EQ(menu.menuItems[2].height, 0);
    std::vector<std::string> said;
    for (const std::string& l : ofSplitString(console, "\n"))
        if (l.find("items.vqk") != std::string::npos) said.push_back(l);
    ASSERT_EQ(said.size(), 2u) << console;
    EXPECT_NE(said[0].find("npc1 width \"2147483647\""), std::string::npos) << console;
    EXPECT_NE(said[1].find("npc1 height \"-400\""), std::string::npos) << console;
}

// A static page ignores selection changes, even though selectedEntry itself still moves.
TEST_F(MainMenu, AStaticPageKeepsFrameZeroWhileTheSelectionMoves) {
    data.write("Maps/items.vqk", "npc1:MENUITEM,true,70,214,300,400,Sprites/Menu/page_main.png\n");
    load("items.vqk");
    menu.keyPressed(OF_KEY_DOWN);
    menu.keyPressed(OF_KEY_DOWN);
    EXPECT_EQ(menu.selectedEntry, 3);
    EXPECT_EQ(menu.menuItems[1].frame, 0);
}

TEST_F(MainMenu, HighlightMovesAndWraps) {
    load();
    struct Case {
        int page, entries, from, key, to;
    } cases[] = {
        {1, 5, 1, OF_KEY_UP, 5},    {1, 5, 1, OF_KEY_LEFT, 5},  {1, 5, 5, OF_KEY_DOWN, 1},
        {1, 5, 5, OF_KEY_RIGHT, 1}, {1, 5, 2, OF_KEY_DOWN, 3},  {1, 5, 3, OF_KEY_UP, 2},
        {4, 2, 2, OF_KEY_DOWN, 1},  {4, 2, 1, OF_KEY_UP, 2},    {2, 4, 4, OF_KEY_DOWN, 1},
        {5, 4, 1, OF_KEY_LEFT, 4},  {3, 5, 5, OF_KEY_RIGHT, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page) + " from " + std::to_string(c.from) + " key " +
                     std::to_string(c.key));
        openPage(c.page, c.from, c.entries);
        // Read before the key press, so the difference is exactly the wait the key handler adds.
        const int now = ofGetElapsedTimeMillis();
        menu.keyPressed(c.key);
        EXPECT_EQ(menu.selectedEntry, c.to);
        EXPECT_EQ(menu.menuItems[static_cast<size_t>(c.page)].frame, c.to);
        EXPECT_EQ(ofGetElapsedTimeMillis() - now, 10);  // the frame change waits 10 ms
    }
    // Other keys do nothing.
    openPage(1, 2, 5);
    // The frame is set to something other than the default, so any reset by a stray key would
    // show.
    menu.menuItems[1].setFrame(2);
    for (int key : {int('x'), int('z'), int(' '), 27, 127}) menu.keyPressed(key);
    EXPECT_EQ(menu.selectedEntry, 2);
    EXPECT_EQ(menu.menuItems[1].frame, 2);
    EXPECT_EQ(menu.pendingAction, PendingAction::None);
}

TEST_F(MainMenu, ReturnFollowsThePageTable) {
    load();
    struct Row {
        int page, entry, entries;
        int action;
        const char* argument;
        int toPage, toEntry, toEntries;
        int frameSetOn;  // 0: no frame changes
    } rows[] = {
        {1, 1, 5, 0, "", 5, 1, 4, 0},  {1, 2, 5, 0, "", 2, 1, 4, 0},  {1, 3, 5, 0, "", 3, 1, 5, 0},
        {1, 4, 5, 0, "", 4, 1, 2, 0},  {2, 1, 4, 2, "1", 1, 1, 5, 2}, {2, 2, 4, 2, "2", 1, 1, 5, 2},
        {2, 3, 4, 2, "3", 1, 1, 5, 2}, {2, 4, 4, 0, "", 1, 2, 5, 2},  {3, 1, 5, 0, "", 3, 1, 5, 0},
        {3, 2, 5, 0, "", 3, 2, 5, 0},  {3, 3, 5, 0, "", 3, 3, 5, 0},  {3, 4, 5, 0, "", 3, 4, 5, 0},
        {3, 5, 5, 0, "", 1, 3, 5, 3},  {4, 1, 2, 0, "", 1, 4, 5, 4},  {4, 2, 2, 0, "", 4, 2, 2, 0},
        {5, 1, 4, 1, "1", 1, 1, 5, 5}, {5, 2, 4, 1, "2", 1, 1, 5, 5}, {5, 3, 4, 1, "3", 1, 1, 5, 5},
        {5, 4, 4, 0, "", 1, 1, 5, 5},
        // Combinations outside the table only play the sound.
        {1, 6, 5, 0, "", 1, 6, 5, 0},  {4, 3, 2, 0, "", 4, 3, 2, 0},  {7, 1, 1, 0, "", 7, 1, 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("page " + std::to_string(r.page) + " entry " + std::to_string(r.entry));
        // Every item starts at frame 3, so a reset to frame 1 is visible, and a row with
        // frameSetOn 0 proves no item was touched.
        for (int i = 1; i <= 5; ++i) menu.menuItems[static_cast<size_t>(i)].setFrame(3);
        // Clears what the previous row left, so each row's action and argument come only from its
        // own key press.
        menu.pendingAction = PendingAction::None;
        menu.actionArgument.clear();
        openPage(r.page, r.entry, r.entries);
        menu.keyPressed(OF_KEY_RETURN);
        EXPECT_EQ(menu.pendingAction, r.action);
        EXPECT_EQ(menu.actionArgument, r.argument);
        EXPECT_EQ(menu.page, r.toPage);
        EXPECT_EQ(menu.selectedEntry, r.toEntry);
        EXPECT_EQ(menu.entryCount, r.toEntries);
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(menu.menuItems[static_cast<size_t>(i)].frame, i == r.frameSetOn ? 1 : 3) << "item " << i;
    }
}

TEST_F(MainMenu, OptionsReachTheFileOnlyThroughSaveAndBack) {
    load();
    // Starts both switches from setup(true, true) before the options page is used.
    menu.vQKEnvironment::setup(true, true);
    openPage(3, 2, 5);
    menu.keyPressed(OF_KEY_RETURN);  // music off
    EXPECT_FALSE(menu.musicOn);
    EXPECT_TRUE(menu.soundOn);
    // Toggling a switch changes only the in-memory flag; the file appears only when entry 5 is
    // chosen.
    EXPECT_FALSE(data.exists("options.vqk"));
    menu.keyPressed(OF_KEY_DOWN);
    menu.keyPressed(OF_KEY_DOWN);
    menu.keyPressed(OF_KEY_DOWN);
    ASSERT_EQ(menu.selectedEntry, 5);
    menu.keyPressed(OF_KEY_RETURN);
    EXPECT_EQ(data.read("options.vqk"), "MUSIC:FALSE\nSOUND:TRUE\n");
    // Saving also leaves the options page, landing on page 1 at entry 3.
    EXPECT_EQ(menu.page, 1);
    EXPECT_EQ(menu.selectedEntry, 3);

    // Each switch, then save: the file is replaced whole.
    data.write("options.vqk", "MUSIC:FALSE\nSOUND:FALSE\nsomething else\n");
    openPage(3, 1, 5);
    menu.keyPressed(OF_KEY_RETURN);  // music on
    openPage(3, 4, 5);
    menu.keyPressed(OF_KEY_RETURN);  // sound off
    openPage(3, 5, 5);
    menu.keyPressed(OF_KEY_RETURN);
    EXPECT_EQ(data.read("options.vqk"), "MUSIC:TRUE\nSOUND:FALSE\n");
}

TEST_F(MainMenu, OptionsThatCannotBeWrittenStillChangeTheMenu) {
    load();
    // A folder where the file should be: the write fails.
    data.write("options.vqk/keep", "");
    openPage(3, 3, 5);
    menu.keyPressed(OF_KEY_RETURN);
    openPage(3, 5, 5);
    testing::internal::CaptureStderr();
    menu.keyPressed(OF_KEY_RETURN);
    const std::string console = testing::internal::GetCapturedStderr();
    // The sound switch still changes, and the menu still leaves the page, even though nothing was
    // written; the failure shows only as a console line naming the file.
    EXPECT_TRUE(menu.soundOn);
    EXPECT_EQ(menu.page, 1);
    EXPECT_EQ(menu.selectedEntry, 3);
    EXPECT_NE(console.find("options.vqk"), std::string::npos) << console;
}

TEST_F(MainMenu, CreditsEntryOpensTheAddressAsOneArgument) {
    const std::string address = vQKMainMenu::creditsAddress;
    // rfind with position 0 only matches at the start of the string, so this is a prefix check.
    ASSERT_TRUE(address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0) << address;
    // The README names the same address.
    std::ifstream readme(std::string(QM_SOURCE_DIR) + "/README.md");
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(address), std::string::npos);

    load();
    openPage(4, 2, 2);
    menu.keyPressed(OF_KEY_RETURN);
    // Opening the address leaves the page and selection unchanged.
    EXPECT_EQ(menu.page, 4);
    EXPECT_EQ(menu.selectedEntry, 2);
    // The opener runs on its own; give it a few seconds to leave its note.
    for (int i = 0; i < 500 && !data.exists("opened"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The script prints "$#" first and then each argument, so "1" followed by the address proves
    // the address arrived as one argument.
    EXPECT_EQ(data.read("opened"), "1\n" + address + "\n");
}

TEST_F(MainMenu, PagesFadeInAndOutWithTheSceneItemsFollowing) {
    load();
    openPage(1, 2, 5);
    menu.keyPressed(OF_KEY_RETURN);  // the load page
    ASSERT_EQ(menu.page, 2);
    // Item 3 starts partly visible, so the same update can be seen raising the new page and
    // lowering the old one.
    menu.menuItems[3].alpha = 0.5f;  // as if the options page had just been left
    menu.update();
    // One update raises the scene and slots 0 and 1 by 0.05, the current page by 0.02, and lowers
    // the page being left by 0.02.
    EXPECT_FLOAT_EQ(menu.sceneAlpha, 0.05f);
    EXPECT_FLOAT_EQ(menu.menuItems[0].alpha, 0.05f);
    EXPECT_FLOAT_EQ(menu.menuItems[1].alpha, 0.05f);
    EXPECT_FLOAT_EQ(menu.menuItems[2].alpha, 0.02f);
    EXPECT_FLOAT_EQ(menu.menuItems[3].alpha, 0.48f);
    for (int i = 0; i < 48; ++i) menu.update();
    EXPECT_LT(menu.menuItems[2].alpha, 0.98f);
    menu.update();
    // The current page first reaches 0.98 on its 50th update, stays below 1.0, and then holds at
    // that value.
    EXPECT_GE(menu.menuItems[2].alpha, 0.98f);  // the 50th frame
    EXPECT_LT(menu.menuItems[2].alpha, 1.0f);
    // Kept so the next ten updates can show the page no longer rises.
    const float top = menu.menuItems[2].alpha;
    for (int i = 0; i < 10; ++i) menu.update();
    EXPECT_FLOAT_EQ(menu.menuItems[2].alpha, top);
    EXPECT_FLOAT_EQ(menu.sceneAlpha, 1.0f);
    EXPECT_LE(menu.menuItems[3].alpha, 0.0f);
    for (int i : {4, 5, 6, 7, 8, 9}) EXPECT_FLOAT_EQ(menu.menuItems[static_cast<size_t>(i)].alpha, 0.0f);

    // The application's fade: what is visible takes the scene alpha, what is
    // at 0.01 or below stays.
    menu.menuItems[4].alpha = 0.01f;
    // The cutoff is strictly above 0.01: 0.011 follows the scene alpha, 0.01 does not.
    menu.menuItems[5].alpha = 0.011f;
    menu.setAlpha(0.6f);
    EXPECT_FLOAT_EQ(menu.sceneAlpha, 0.6f);
    for (int i : {0, 1, 2, 5}) EXPECT_FLOAT_EQ(menu.menuItems[static_cast<size_t>(i)].alpha, 0.6f) << i;
    EXPECT_FLOAT_EQ(menu.menuItems[4].alpha, 0.01f);
    EXPECT_LE(menu.menuItems[3].alpha, 0.0f);
    EXPECT_FLOAT_EQ(menu.menuItems[3].mesh.getColors()[0].a, menu.menuItems[3].alpha);
    // setAlpha rewrites the quad colours; the alpha value alone would not change what is drawn.
    EXPECT_FLOAT_EQ(menu.menuItems[2].mesh.getColors()[0].a, 0.6f);  // the quad was rebuilt
}

// Slots 6 to 9 load real images, yet they stay at or below zero on every page, both through the
// page fades and through setAlpha.
TEST_F(MainMenu, ItemsSixToNineNeverShow) {
    std::string description = "npc1:MENUITEM,false,70,214,300,400,Sprites/Menu/page_main.png\n";
    for (int i = 6; i <= 9; ++i)
        description += "npc" + std::to_string(i) + ":MENUITEM,false,0,0,520,400,Sprites/Menu/page_new.png\n";
    data.write("Maps/items.vqk", description);
    load("items.vqk");
    for (int page = 1; page <= 5; ++page) {
        menu.page = page;
        for (int i = 0; i < 60; ++i) menu.update();
        for (int i = 6; i <= 9; ++i) EXPECT_LE(menu.menuItems[static_cast<size_t>(i)].alpha, 0.0f) << page;
    }
    menu.setAlpha(1.0f);
    for (int i = 6; i <= 9; ++i) EXPECT_LE(menu.menuItems[static_cast<size_t>(i)].alpha, 0.0f);
}

TEST_F(MainMenu, CaptionsShowOnTheSlotPagesOnly) {
    load();
    // Sixty updates bring the scene and the first page fully in before frames are compared.
    for (int i = 0; i < 60; ++i) menu.update();
    // A script file literally named NONE must not run.
    data.write("Scripts/NONE", "SHOW_CAPTION:FILE1_EXISTS:100:700:NONE ran:NONE ran\n");

    // Hides pages 2 to 5, shows only the given page at full alpha, and rebuilds its quad so the
    // draw uses that alpha; then sets the script and returns the drawn frame.
    auto pageFrame = [&](int page, const std::string& script) {
        menu.page = page;
        for (size_t i = 2; i <= 5; ++i) menu.menuItems[i].alpha = 0.0f;
        menu.menuItems[static_cast<size_t>(page)].alpha = 1.0f;
        menu.menuItems[static_cast<size_t>(page)].updateMesh();
        menu.npcScripts[static_cast<size_t>(page)] = script;
        return frame();
    };
    // A script name with no file draws no captions, so this frame is the reference for "nothing
    // ran".
    const ofPixels bare = pageFrame(2, "missing.vqs");
    // Neither "NONE" nor an empty name runs any script; the Scripts/NONE file written above would
    // add a caption if it did.
    EXPECT_TRUE(samePixels(pageFrame(2, "NONE"), bare));
    EXPECT_TRUE(samePixels(pageFrame(2, ""), bare));
    const ofPixels empty = pageFrame(2, "mainmenu_load.vqs");
    EXPECT_FALSE(samePixels(empty, bare));
    // A save in slot 2 changes which captions the load page shows.
    data.write("file2.vqk.save", newGameBytes(2));
    const ofPixels saved = pageFrame(2, "mainmenu_load.vqs");
    EXPECT_FALSE(samePixels(saved, empty));

    // The new-game page has its own captions; the options page none.
    EXPECT_FALSE(samePixels(pageFrame(5, "mainmenu_new.vqs"), pageFrame(5, "missing.vqs")));
    menu.npcScripts[3] = "NONE";
    // The options page draws the same frame whether its script is "NONE" or missing.
    EXPECT_TRUE(samePixels(pageFrame(3, "NONE"), pageFrame(3, "missing.vqs")));
}
