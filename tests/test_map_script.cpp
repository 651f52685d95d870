// The map script interpreter: dialogues, waits, flags, saves and level changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestData.h"
#include "TestSound.h"
#include "TestLevel.h"
#include "ofSoundTesting.h"
#include "ofUtils.h"
#include "vQKMap.h"

namespace {

const std::string pound = "\xC2\xA3";

const std::string dialogue =
    "DO_NOT_MOVE\n"
    "TURN_EMITTING_SPRITE_TO_HERO\n"
    "SHOW_TEXTBOX\n"
    "TEXTBOX_TEXT:Halt, traveller." + pound + "The moor is closed.\n"
    "WAIT_FOR_BUTTON\n"
    "HIDE_TEXTBOX\n"
    "TURN_EMITTING_SPRITE_BACK\n"
    "MOVE_AGAIN\n"
    "CLEAR\n";

// Every test runs on a manual clock, so the interpreter's time costs can be read exactly from
// ofGetElapsedTimeMillis. Scripts are written under Scripts/ in a temporary data folder, and
// executeScript reads them by name.
class MapScript : public ::testing::Test {
protected:
    void SetUp() override {
        // Starting at 1000 ms lets the tests compare the clock with 1000 to show that a call spent
        // no time. TearDown puts the real clock back.
        ofUseManualClock(1000);
        // A talking character in slot 2, walking, facing row 0.
        vQKNPC& warden = map.npcs[2];
        warden.kind = "Warden";
        warden.active = true;
        warden.animated = true;
        warden.animation = 0;
        // An alpha below 1 makes a turn to the hero visible, because the turn raises both the
        // field and the mesh colour to 1.0.
        warden.alpha = 0.5f;
        map.hero.animation = 1;
        // Every flag starts at -1, which is not 1, so ABORT_IF_GLOBAL_NOT_ONE aborts unless a test
        // sets the flag.
        map.globals.fill(-1);
        // With slot 2 set, a stray SAVE would show up as file2.vqk.save, which the malformed-line
        // test checks for.
        map.saveSlot = 2;
    }
    void TearDown() override { ofUseRealClock(); }

    // The file is written into the temporary data folder at each call, so a test can rewrite a
    // script between two runs.
    void script(const std::string& name, const std::string& text) {
        data.write("Scripts/" + name, text);
    }

    // What the action button does while a script waits and the box is shown.
    void resume() {
        ASSERT_TRUE(map.textBoxVisible);
        ASSERT_TRUE(map.waitingForButton);
        map.waitingForButton = false;
        map.executeScript(map.currentScript, map.scriptEmitter);
    }

    // Returns true only if the hero, every NPC slot and every enemy slot share the given frozen
    // state, since DO_NOT_MOVE and MOVE_AGAIN act on all of them.
    bool everyoneFrozen(bool frozen) const {
        if (map.hero.frozen != frozen) return false;
        for (const vQKNPC& n : map.npcs)
            if (n.frozen != frozen) return false;
        for (const vQKEnemy& e : map.enemies)
            if (e.frozen != frozen) return false;
        return true;
    }

    void expectNoScript() const {
        EXPECT_EQ(map.currentScript, "");
        EXPECT_EQ(map.resumeLine, 0);
        EXPECT_EQ(map.scriptEmitter, -1);
        EXPECT_FALSE(map.waitingForButton);
    }

    // Because it is declared first, the data folder is constructed before the map and destroyed
    // after it.
    TempDataDir data;
    vQKMap map;
};

TEST_F(MapScript, ADialogueFreezesTurnsShowsWaitsThenResumesAndClears) {
    script("warden.txt", dialogue);
    map.executeScript("warden.txt", 2);

    const vQKNPC& warden = map.npcs[2];
    EXPECT_TRUE(everyoneFrozen(true));
    EXPECT_EQ(warden.animation, 3);  // faces a hero facing row 1
    EXPECT_FALSE(warden.animated);
    EXPECT_EQ(warden.alpha, 1.0f);
    ASSERT_FALSE(warden.vbo.getMesh().getColors().empty());
    EXPECT_EQ(warden.vbo.getMesh().getColors()[0].a, 1.0f);
    // The row the warden faced before the turn, kept for TURN_EMITTING_SPRITE_BACK.
    EXPECT_EQ(map.savedEmitterRow, 0);
    EXPECT_TRUE(map.textBoxVisible);
    EXPECT_EQ(map.textLines, (std::array<std::string, 5>{"Halt, traveller.", "The moor is closed.",
                                                         "", "", ""}));
    EXPECT_TRUE(map.waitingForButton);
    EXPECT_EQ(map.resumeLine, 5);
    EXPECT_EQ(map.currentScript, "warden.txt");
    EXPECT_EQ(map.scriptEmitter, 2);
    EXPECT_EQ(ofGetElapsedTimeMillis(), 1020);  // 10 ms for the text, 10 for the wait

    resume();
    EXPECT_FALSE(map.textBoxVisible);
    EXPECT_TRUE(everyoneFrozen(false));
    EXPECT_EQ(warden.animation, 0);
    EXPECT_FALSE(warden.animated);  // still until its own walk animates it
    expectNoScript();
    EXPECT_EQ(map.textLines[0], "Halt, traveller.");  // hiding keeps the lines

    // The next talk starts over.
    map.hero.animation = 3;
    map.executeScript("warden.txt", 2);
    EXPECT_TRUE(map.textBoxVisible);
    EXPECT_EQ(warden.animation, 1);
    EXPECT_EQ(map.resumeLine, 5);
}

// Without CLEAR, a finished script stays current, and resumeLine stays just after its last wait.
TEST_F(MapScript, WithoutClearTheNextTalkGoesOnAfterTheWait) {
    // The script is cut before the final CLEAR, so it ends after MOVE_AGAIN.
    std::string noClear = dialogue.substr(0, dialogue.rfind("CLEAR"));
    script("warden.txt", noClear);
    map.executeScript("warden.txt", 2);
    resume();
    EXPECT_EQ(map.currentScript, "warden.txt");
    EXPECT_EQ(map.resumeLine, 5);

    for (int talk = 0; talk < 2; ++talk) {
        map.textBoxVisible = true;
        map.hero.frozen = true;
        map.executeScript("warden.txt", 2);
        EXPECT_FALSE(map.textBoxVisible) << talk;
        EXPECT_FALSE(map.hero.frozen) << talk;
        EXPECT_EQ(map.resumeLine, 5) << talk;
    }
    // Another script replaces it; then this one starts over.
    script("other.txt", "HIDE_TEXTBOX\n");
    map.executeScript("other.txt", -1);
    map.executeScript("warden.txt", 2);
    EXPECT_TRUE(map.textBoxVisible);
    EXPECT_TRUE(map.waitingForButton);
}

TEST_F(MapScript, AScriptEndingInAWaitRunsNothingMoreAfterItsResume) {
    script("sign.txt", "SHOW_TEXTBOX\nTEXTBOX_TEXT:Old quarry\nWAIT_FOR_BUTTON");
    map.executeScript("sign.txt", -1);
    EXPECT_EQ(map.resumeLine, 3);
    resume();
    // Later calls find no lines left at 3, so the box and the text stay as the test left them.
    for (int call = 0; call < 3; ++call) {
        map.textBoxVisible = false;
        map.textLines[0] = "";
        map.executeScript("sign.txt", -1);
        EXPECT_FALSE(map.textBoxVisible);
        EXPECT_EQ(map.textLines[0], "");
        EXPECT_EQ(map.resumeLine, 3);
    }
}

// A second call goes on even while waitingForButton is still set. It runs HIDE_TEXTBOX and stops
// at the next wait: 2 + 2 = 4.
TEST_F(MapScript, AWaitingScriptCalledAgainGoesOnWithoutTheButton) {
    // An event area calls its script every frame of contact.
    script("area.txt", "SHOW_TEXTBOX\nWAIT_FOR_BUTTON\nHIDE_TEXTBOX\nWAIT_FOR_BUTTON\n");
    map.executeScript("area.txt", -1);
    EXPECT_EQ(map.resumeLine, 2);
    map.executeScript("area.txt", -1);
    EXPECT_FALSE(map.textBoxVisible);
    EXPECT_TRUE(map.waitingForButton);
    EXPECT_EQ(map.resumeLine, 4);
}

// Flags -1, 0 and 2 all abort, so only exactly 1 lets the script go on. An abort resets the script
// state as CLEAR does and spends no clock time.
TEST_F(MapScript, AbortIfGlobalNotOneStopsAndResetsUntilTheFlagIsSet) {
    script("gate.txt", "ABORT_IF_GLOBAL_NOT_ONE:3\nSHOW_TEXTBOX\nTEXTBOX_TEXT:Open\n");
    for (int flag : {-1, 0, 2}) {
        map.globals[3] = flag;
        map.executeScript("gate.txt", 4);
        EXPECT_FALSE(map.textBoxVisible) << flag;
        expectNoScript();
        EXPECT_EQ(ofGetElapsedTimeMillis(), 1000);
    }
    // Once the flag is 1, the same call runs past the check and keeps the script current.
    map.globals[3] = 1;
    map.executeScript("gate.txt", 4);
    EXPECT_TRUE(map.textBoxVisible);
    EXPECT_EQ(map.textLines[0], "Open");
    EXPECT_EQ(map.currentScript, "gate.txt");
}

// After the resume, flag 0 (still -1 from SetUp) aborts before HIDE_TEXTBOX. The box stays shown
// while the script state is cleared.
TEST_F(MapScript, AnAbortAfterAWaitDropsTheRestAndTheNextCallStartsOver) {
    script("gate.txt", "SHOW_TEXTBOX\nWAIT_FOR_BUTTON\nABORT_IF_GLOBAL_NOT_ONE:0\nHIDE_TEXTBOX\n");
    map.executeScript("gate.txt", 1);
    resume();
    EXPECT_TRUE(map.textBoxVisible);
    expectNoScript();
}

TEST_F(MapScript, ALineOutsideTheFormatDoesNothingAndTheRestRuns) {
    // Each entry is one malformed or unknown line followed by SHOW_TEXTBOX. The entries cover a
    // flag index that is missing, out of range (20 or -1) or not a number; SAVE without both a
    // level name and a comma-separated slot; PLAY_SOUND without a file; turns with no emitter;
    // wrong case; blanks around a keyword; comments; and a stray byte.
    const std::vector<std::string> lines = {
        "ABORT_IF_GLOBAL_NOT_ONE",       "ABORT_IF_GLOBAL_NOT_ONE:",     "ABORT_IF_GLOBAL_NOT_ONE:20",
        "ABORT_IF_GLOBAL_NOT_ONE:-1",    "ABORT_IF_GLOBAL_NOT_ONE:x",    "TEXTBOX_TEXT",
        "SAVE",                          "SAVE:",                        "SAVE:tech02.vqk",
        "SAVE:,2",                       "SAVE:tech02.vqk:2",            "SAVE:tech02.vqk,",            "PLAY_SOUND",
        "PLAY_SOUND:",                   "TURN_EMITTING_SPRITE_TO_HERO", "TURN_EMITTING_SPRITE_BACK",
        "show_textbox",                  "SHOW_TEXTBOX ",                " HIDE_TEXTBOX",
        "HIDE_TEXTBOXX",                 "# a comment",                  ":HIDE_TEXTBOX",
        "\xA3",                          "WAIT_FOR_BUTTON ",             "CLEAR ",
    };
    for (const std::string& line : lines) {
        // Running SetUp again gives each line fresh fields and a clock back at 1000.
        SetUp();
        map.textLines = {"a", "b", "c", "d", "e"};
        map.savedEmitterRow = 7;
        map.textBoxVisible = false;
        map.currentScript = "";
        script("odd.txt", line + "\nSHOW_TEXTBOX\n");
        // Event areas have no emitter: the turns have nobody to turn.
        map.executeScript("odd.txt", -1);
        EXPECT_TRUE(map.textBoxVisible) << line;
        EXPECT_EQ(map.currentScript, "odd.txt") << line;
        EXPECT_FALSE(map.waitingForButton) << line;
        // None of the malformed lines may leave a trace: no text, no turn, no spent time, no save
        // file and no loaded sound.
        EXPECT_EQ(map.textLines, (std::array<std::string, 5>{"a", "b", "c", "d", "e"})) << line;
        EXPECT_EQ(map.savedEmitterRow, 7) << line;
        EXPECT_EQ(map.npcs[2].animation, 0) << line;
        EXPECT_EQ(map.npcs[2].alpha, 0.5f) << line;
        EXPECT_EQ(ofGetElapsedTimeMillis(), 1000) << line;
        EXPECT_FALSE(data.exists("file2.vqk.save")) << line;
        EXPECT_FALSE(map.effectsPlayer.isLoaded()) << line;
    }
}

// The keyword is the text before the first colon. Both SHOW_TEXTBOX:now:please and HIDE_TEXTBOX:
// act, so the last line of each script decides the result.
TEST_F(MapScript, AKeywordIsTheWholeFirstFieldAndLaterFieldsAreIgnored) {
    script("k.txt", "SHOW_TEXTBOX:now:please\nHIDE_TEXTBOX:\n");
    map.executeScript("k.txt", -1);
    EXPECT_FALSE(map.textBoxVisible);
    script("k.txt", "HIDE_TEXTBOX\nSHOW_TEXTBOX:now:please\n");
    map.executeScript("k.txt", -1);
    EXPECT_TRUE(map.textBoxVisible);
}

TEST_F(MapScript, TheSpeakerTurnsToTheDiagonalOppositeTheHero) {
    struct Case {
        int heroRow, was, want;
    };
    // Each case lists the hero row, the old row and the expected row. Hero rows 0 to 3 give 2, 3,
    // 0 and 1, which is (row + 2) % 4. Rows 5 and -1 leave the speaker on its old row.
    for (const Case& c : std::vector<Case>{{0, 0, 2}, {1, 0, 3}, {2, 1, 0}, {3, 0, 1}, {5, 2, 2},
                                           {-1, 1, 1}}) {
        SetUp();
        map.hero.animation = c.heroRow;
        map.npcs[2].animation = c.was;
        // Frame 2 makes a reset visible: the frame goes to 0 only when the row actually changes.
        map.npcs[2].frame = 2;
        script("turn.txt", "TURN_EMITTING_SPRITE_TO_HERO\n");
        map.currentScript = "";
        map.executeScript("turn.txt", 2);
        EXPECT_EQ(map.npcs[2].animation, c.want) << c.heroRow;
        EXPECT_EQ(map.npcs[2].frame, c.want != c.was ? 0 : 2) << c.heroRow;
        EXPECT_FALSE(map.npcs[2].animated) << c.heroRow;
        // The old row is saved on every turn, whether or not the row changed.
        EXPECT_EQ(map.savedEmitterRow, c.was) << c.heroRow;
    }
}

// A call with the current script name continues that script and keeps scriptEmitter. The turns
// still act on the character passed to this call.
TEST_F(MapScript, TheTurnsActOnTheCallerWhoContinuesAnotherCharactersScript) {
    map.npcs[5].animation = 0;
    map.npcs[5].alpha = 0.3f;
    script("shared.txt", "TURN_EMITTING_SPRITE_TO_HERO\nWAIT_FOR_BUTTON\nTURN_EMITTING_SPRITE_BACK\n");
    // Character 2 starts on row 3, which gets saved. The hero faces 0, so character 2 turns to 2.
    map.npcs[2].animation = 3;
    map.hero.animation = 0;
    map.executeScript("shared.txt", 2);
    EXPECT_EQ(map.npcs[2].animation, 2);
    // Character 5 talks with the same script: it continues, the emitter kept.
    map.executeScript("shared.txt", 5);
    EXPECT_EQ(map.scriptEmitter, 2);
    EXPECT_EQ(map.npcs[5].animation, 3);  // turned to the row saved from character 2
    EXPECT_EQ(map.npcs[5].alpha, 1.0f);
    EXPECT_EQ(map.npcs[2].animation, 2);
}

// Emitters -1, 10, 1000 and -7 name no NPC slot. Both turns are skipped, leaving alpha and
// savedEmitterRow alone, and the script still reaches SHOW_TEXTBOX.
TEST_F(MapScript, AnEmitterOutsideTheSlotsTurnsNobody) {
    script("turn.txt", "TURN_EMITTING_SPRITE_TO_HERO\nTURN_EMITTING_SPRITE_BACK\nSHOW_TEXTBOX\n");
    for (vQKNPC& n : map.npcs) n.alpha = 0.25f;
    for (int emitter : {-1, 10, 1000, -7}) {
        map.currentScript = "";
        map.textBoxVisible = false;
        map.savedEmitterRow = 9;
        map.executeScript("turn.txt", emitter);
        EXPECT_TRUE(map.textBoxVisible) << emitter;
        EXPECT_EQ(map.savedEmitterRow, 9) << emitter;
        for (const vQKNPC& n : map.npcs) EXPECT_EQ(n.alpha, 0.25f) << emitter;
    }
}

TEST_F(MapScript, TextIsSplitOnlyAtThePoundSignIntoAtMostFiveLines) {
    struct Case {
        const char* what;
        std::string line;
        std::array<std::string, 5> want;
    };
    // The text is the second colon field, split only on the full two-byte separator. At most five
    // pieces are kept, and empty pieces and blanks stay as written. Either byte alone stays inside
    // the text.
    const std::vector<Case> cases = {
        {"seven pieces", "TEXTBOX_TEXT:1" + pound + "2" + pound + "3" + pound + "4" + pound + "5" +
                             pound + "6" + pound + "7",
         {"1", "2", "3", "4", "5"}},
        {"a colon ends the text", "TEXTBOX_TEXT:Note: the gate" + pound + "is shut",
         {"Note", "", "", "", ""}},
        {"no pound sign", "TEXTBOX_TEXT:One line only", {"One line only", "", "", "", ""}},
        {"empty", "TEXTBOX_TEXT:", {"", "", "", "", ""}},
        {"a lone A3 byte", "TEXTBOX_TEXT:x\xA3y", {"x\xA3y", "", "", "", ""}},
        {"a lone C2 byte", "TEXTBOX_TEXT:x\xC2y", {"x\xC2y", "", "", "", ""}},
        {"empty pieces stay", "TEXTBOX_TEXT:" + pound + "b" + pound + pound, {"", "b", "", "", ""}},
        {"blanks are kept", "TEXTBOX_TEXT: a " + pound + " b", {" a ", " b", "", "", ""}},
    };
    for (const Case& c : cases) {
        // Filling every line with "old" shows that each TEXTBOX_TEXT overwrites all five lines,
        // empty ones included.
        map.textLines = {"old", "old", "old", "old", "old"};
        map.currentScript = "";
        script("text.txt", c.line + "\n");
        const int before = ofGetElapsedTimeMillis();
        map.executeScript("text.txt", -1);
        EXPECT_EQ(map.textLines, c.want) << c.what;
        // Every TEXTBOX_TEXT costs 10 ms, whatever it holds.
        EXPECT_EQ(ofGetElapsedTimeMillis() - before, 10) << c.what;
    }
}

// CLEAR resets the state at once, but the lines after it still run in the same call and leave no
// script current.
TEST_F(MapScript, ClearInTheMiddleLetsTheRestRunAndTheNextCallStartsOver) {
    script("c.txt", "TEXTBOX_TEXT:first\nCLEAR\nSHOW_TEXTBOX\nTEXTBOX_TEXT:second\n");
    map.executeScript("c.txt", 3);
    EXPECT_TRUE(map.textBoxVisible);
    EXPECT_EQ(map.textLines[0], "second");
    expectNoScript();
    // Line 0 runs again.
    script("c.txt", "TEXTBOX_TEXT:again\nCLEAR\n");
    map.executeScript("c.txt", 3);
    EXPECT_EQ(map.textLines[0], "again");
}

TEST_F(MapScript, EveryLineCountsWhateverItsEnding) {
    // Blank lines ended by LF, CR and CR LF, a comment, and a last line without an end.
    script("w.txt", "SHOW_TEXTBOX\n\r\r\n# not a command\nWAIT_FOR_BUTTON\r\nTEXTBOX_TEXT:after\r"
                    "HIDE_TEXTBOX");
    map.executeScript("w.txt", -1);
    EXPECT_EQ(map.resumeLine, 5);
    resume();
    EXPECT_EQ(map.textLines[0], "after");
    EXPECT_FALSE(map.textBoxVisible);
}

TEST_F(MapScript, TheFileIsReadAnewAtEveryCall) {
    script("live.txt", "TEXTBOX_TEXT:one\nWAIT_FOR_BUTTON\nTEXTBOX_TEXT:two\n");
    map.executeScript("live.txt", -1);
    script("live.txt", "TEXTBOX_TEXT:one\nWAIT_FOR_BUTTON\nTEXTBOX_TEXT:changed\n");
    map.executeScript("live.txt", -1);
    EXPECT_EQ(map.textLines[0], "changed");
}

TEST_F(MapScript, TeleportAsksForTheMapsOwnSlot) {
    // TELEPORT only records a pending ReloadSlot with the map's current slot as text. The rest of
    // the script still runs in the same call.
    for (int slot : {2, 3, 1}) {
        map.saveSlot = slot;
        map.pendingAction = PendingAction::None;
        map.actionArgument = "";
        script("go.txt", "TELEPORT\nSHOW_TEXTBOX\n");
        map.executeScript("go.txt", -1);
        EXPECT_EQ(map.pendingAction, PendingAction::ReloadSlot);
        EXPECT_EQ(map.actionArgument, std::to_string(slot));
        EXPECT_TRUE(map.textBoxVisible);  // the call goes on
    }
}

TEST_F(MapScript, ADoorScriptSavesTheNextLevelIntoTheSlotOfTheFileThenAsksForIt) {
    // A slot 1 save copied to slot 3: field 33 still says 1.
    map.playerPoints[0] = "100,100,0";
    // This parameter line ends in 1, so the SAVE goes to file1 and not to the slot 3 the test
    // pretends it was copied to.
    map.applyParameters(
        "31,20,0,-1,-1,-1,-1,1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,0,0,0,0,0,2,0,0,0,0,1");
    script("door.txt", "SAVE:moor02.vqk,4,extra\nTELEPORT\n");
    map.executeScript("door.txt", 6);
    EXPECT_FALSE(data.exists("file3.vqk.save"));
    // The save holds LEVELNAME and the parameter line with its third field replaced by the SAVE's
    // 4 (0 becomes 4), plus a trailing comma. The extra third SAVE field is ignored.
    EXPECT_EQ(data.read("file1.vqk.save"),
              "LEVELNAME:moor02.vqk\nLEVELPARAMS:31,20,4,-1,-1,-1,-1,1,-1,-1,-1,-1,-1,-1,-1,-1,-1,"
              "-1,-1,-1,-1,-1,-1,0,0,0,0,0,2,0,0,0,0,1,");
    EXPECT_EQ(map.pendingAction, PendingAction::ReloadSlot);
    EXPECT_EQ(map.actionArgument, "1");
}

TEST_F(MapScript, AMissingFolderOrBinaryScriptRunsNothing) {
    std::filesystem::create_directories(data.root() + "Scripts/folder.txt");
    // The SHOW_TEXTBOX before the non-text bytes does not run either, so the whole file is
    // refused. sizeof - 1 keeps the embedded zero bytes and drops only the terminator.
    const char binary[] = "SHOW_TEXTBOX\n\x7f" "ELF\x02\x01\x01\0\0\0SHOW_TEXTBOX\n";
    script("binary.txt", std::string(binary, sizeof binary - 1));
    script("empty.txt", "");
    ::testing::internal::CaptureStderr();
    for (const char* name : {"missing.txt", "folder.txt", "binary.txt", "binary.txt", "empty.txt"}) {
        // Stale state is set before each call, so the reset done by a new name is visible.
        map.currentScript = "before.txt";
        map.resumeLine = 4;
        map.waitingForButton = true;
        map.textBoxVisible = false;
        map.executeScript(name, 7);
        EXPECT_FALSE(map.textBoxVisible) << name;
        // A new name has taken over all the same.
        EXPECT_EQ(map.currentScript, name);
        EXPECT_EQ(map.resumeLine, 0);
        EXPECT_EQ(map.scriptEmitter, 7);
        EXPECT_FALSE(map.waitingForButton);
    }
    // One line for the binary one, though it was called twice.
    const std::string console = ::testing::internal::GetCapturedStderr();
    // The missing file, the folder and the empty file print nothing, so the single newline belongs
    // to binary.txt.
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
    EXPECT_NE(console.find("binary.txt"), std::string::npos) << console;
}

// The effects player through the loopback device: the second sound replaces the first.
const int kRate = 44100;
// Because it is initialized at namespace scope, the loopback device is opened before any test
// runs. The sound test then asserts that this worked.
const bool loopback = ofSoundUseLoopback(kRate);

TEST_F(MapScript, TwoSoundsInARowLeaveOnlyTheSecondPlaying) {
    ASSERT_TRUE(loopback);
    data.write("Sound/low.mp3", soundFixtureBytes("tone440_1s.mp3"));
    data.write("Sound/high.mp3", soundFixtureBytes("beep880_200ms.mp3"));
    map.vQKEnvironment::setup(false, true);
    map.vQKEnvironment::update();

    script("one.txt", "PLAY_SOUND:high.mp3\n");
    map.executeScript("one.txt", -1);
    // 2205 frames at 44100 Hz are 50 ms of mixed output. Stopping the player makes the next render
    // start from silence.
    const std::vector<float> alone = ofSoundRenderLoopback(2205);
    map.effectsPlayer.stop();

    script("two.txt", "PLAY_SOUND:low.mp3\nPLAY_SOUND:high.mp3\n");
    map.executeScript("two.txt", -1);
    const std::vector<float> both = ofSoundRenderLoopback(2205);
    map.effectsPlayer.stop();

    // A peak above 0.1 proves the effect really sounded, so the equality below does not compare
    // two silences.
    EXPECT_GT(mixPeak(alone), 0.1f);
    // The two renders match sample for sample, so low.mp3 was cut off by the second PLAY_SOUND.
    EXPECT_EQ(both, alone);
}

}  // namespace

// ---------------------------------------------------------------------------
// A dialogue with a character of a level set up from its description.

namespace {

// The fixture builds a real level from a description: the Warden in NPC slot 4 with warden.txt, an
// enemy in slot 9, then a loaded level and an applied parameter line.
class MapScriptOnALevel : public ::testing::Test {
protected:
    void SetUp() override {
        ofUseManualClock(1000);
        level.picture("Maps/room.png", 800, 600, {120, 120, 120, 255});
        level.collision("Maps/room_col.png", TestLevel::grid(160, 120, '.'));
        level.sheet("Sprites/people.png", 4, 4, 32, 48);
        level.description("room.vqk", {
                                          "environment:Maps/room.png",
                                          "collisionmap:Maps/room_col.png",
                                          "playerstartingpoint:300,200",
                                          "playerpoint0:180,120,3",
                                          "npc4:Warden,200,150,32,48,Sprites/people.png,1,true,0,150",
                                          "npc4script:warden.txt",
                                          "enemy9:SLIME,500,400,32,48,Sprites/people.png,0,true,0,150",
                                      });
        level.data.write("Scripts/warden.txt", dialogue);
        loadTestLevel(map, "room.vqk");
        map.applyParameters(
            "40,40,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,0,0,0,0,0,2,0,0,0,0,1");
    }
    void TearDown() override { ofUseRealClock(); }

    TestLevel level;
    vQKMap map;
};

TEST_F(MapScriptOnALevel, TheWardenTalksWaitsForTheButtonAndLetsGo) {
    ASSERT_TRUE(map.npcs[4].active);
    ASSERT_TRUE(map.npcs[4].animated);
    ASSERT_EQ(map.hero.animation, 3);

    // Talking to the Warden runs his script with him as the emitter.
    map.executeScript(map.npcScripts[4], 4);
    EXPECT_TRUE(map.hero.frozen);
    EXPECT_TRUE(map.enemies[9].frozen);
    EXPECT_EQ(map.npcs[4].animation, 1);  // facing a hero who faces row 3
    EXPECT_TRUE(map.textBoxVisible);
    EXPECT_EQ(map.textLines[1], "The moor is closed.");
    EXPECT_TRUE(map.waitingForButton);

    // The turn back uses the row kept at the turn, whatever the hero faces now.
    map.hero.animation = 0;
    map.waitingForButton = false;
    map.executeScript(map.currentScript, map.scriptEmitter);
    EXPECT_FALSE(map.textBoxVisible);
    EXPECT_FALSE(map.hero.frozen);
    EXPECT_FALSE(map.enemies[9].frozen);
    // The Warden started on row 1 and was turned to row 1 by a hero on row 3, so the saved row is
    // 1.
    EXPECT_EQ(map.npcs[4].animation, 1);
    EXPECT_FALSE(map.npcs[4].animated);
    EXPECT_EQ(map.currentScript, "");
    EXPECT_EQ(map.scriptEmitter, -1);

    // And again from the first line.
    map.executeScript(map.npcScripts[4], 4);
    EXPECT_EQ(map.npcs[4].animation, 2);
    EXPECT_EQ(map.resumeLine, 5);
}

}  // namespace
