// The level's keys: the sword sound, the action button, and what the hero
// does to the characters near it by their kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "test_map_play_support.h"

using namespace playtest;

namespace {

// Adds to the level-play fixture a spot near the hero at (500, 500) and a check that no action has
// set any flag.
class MapInput : public PlayLevel {
protected:
    // Near the hero at (500, 500) but not touching it; slots may share a spot.
    static constexpr float kNearX = 440;
    static constexpr float kNearY = 560;

    bool allFlagsUnset() const {
        // PlayLevel::SetUp fills every global with -1, so this holds only while no action since
        // setup has written a flag.
        return std::all_of(map.globals.begin(), map.globals.end(), [](int g) { return g == -1; });
    }
};

TEST_F(MapInput, TheSwordSoundPlaysOnXUnlessTheHeroIsAlreadyAttacking) {
    effect("sword.mp3");
    struct Case {
        int state;
        bool frozen;
        bool heard;
    };
    // Only the Attack state keeps the sword sound silent; a frozen hero in Walk still hears it.
    const Case cases[] = {
        {HeroState::Walk, false, true}, {HeroState::Run, false, true},  {HeroState::Jump, false, true},
        {HeroState::Push, false, true}, {HeroState::Hurt, false, true}, {HeroState::Dying, false, true},
        {HeroState::Walk, true, true},  {HeroState::Attack, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state) + (c.frozen ? " frozen" : ""));
        map.hero.state = c.state;
        map.hero.stateStartTime = ofGetElapsedTimeMillis();
        map.hero.frozen = c.frozen;
        // Unloads the effect, so effectHeard() afterwards tells only whether this press played
        // sword.mp3, the one effect this case wrote.
        forgetEffect();
        press(kSword);
        EXPECT_EQ(effectHeard(), c.heard);
        // Releasing here lets the next case's press start from a released key.
        release(kSword);
    }

    // The key reaches the hero too, and other keys make no sound.
    map.hero.state = HeroState::Walk;
    map.hero.frozen = false;
    forgetEffect();
    press(kJump);
    EXPECT_EQ(map.hero.state, HeroState::Jump);
    EXPECT_FALSE(effectHeard());
    // Back to Walk, a state the table above expects to sound, and the same press also switches the
    // hero into Attack.
    map.hero.state = HeroState::Walk;
    press(kSword);
    EXPECT_EQ(map.hero.state, HeroState::Attack);
}

TEST_F(MapInput, OnlyTheReleaseOfReturnOrSpaceActs) {
    script("hello.txt", "TEXTBOX_TEXT:hello\n");
    npc(2, "Elder", kNearX, kNearY, "hello.txt");

    press(kReturn);
    press(kSpace);
    release('a');
    release(kArrowDown);
    // Presses of Return and Space, and releases of other keys, leave the talker's script unrun.
    EXPECT_EQ(map.currentScript, "");

    release(kReturn);
    EXPECT_EQ(map.currentScript, "hello.txt");
    EXPECT_EQ(map.scriptEmitter, 2);

    // Clears the script and first line so the Space release must produce both again on its own.
    map.currentScript = "";
    map.textLines[0] = "";
    release(kSpace);
    EXPECT_EQ(map.textLines[0], "hello");
}

TEST_F(MapInput, ReturnPressedTwiceWithinTheWindowRunsForAMomentAndTheHeroStillActs) {
    // A tap then a press 400 ms later, 430 ms after the first press, counts as a double press: the
    // hero runs and stamina drops to 39.
    tap(kReturn);
    ofAdvanceClockMillis(400);
    press(kReturn);
    EXPECT_EQ(map.hero.state, HeroState::Run);
    EXPECT_EQ(map.hero.stamina, 39);

    script("hello.txt", "TEXTBOX_TEXT:hello\n");
    npc(2, "Elder", kNearX, kNearY, "hello.txt");
    ofAdvanceClockMillis(30);
    release(kReturn);
    // Releasing Return ends the run first, so the action is then tried from Walk and the near
    // talker's script still runs.
    EXPECT_EQ(map.hero.state, HeroState::Walk) << "the release ends the run before the test";
    EXPECT_EQ(map.currentScript, "hello.txt");
}

TEST_F(MapInput, WithTheBoxShownTheButtonResumesAWaitingScriptAndActsOnNobody) {
    effect("potion_take.mp3");
    // The first release runs the script up to WAIT_FOR_BUTTON, leaving the box shown with "hello";
    // the next button press resumes it.
    script("talk.txt", "SHOW_TEXTBOX\nTEXTBOX_TEXT:hello\nWAIT_FOR_BUTTON\nTEXTBOX_TEXT:bye\nHIDE_TEXTBOX\nCLEAR\n");
    npc(2, "Elder", kNearX, kNearY, "talk.txt");
    release(kReturn);
    ASSERT_TRUE(map.textBoxVisible);
    ASSERT_TRUE(map.waitingForButton);
    EXPECT_EQ(map.textLines[0], "hello");

    // The potion is placed only now, so only the second release could reach it; it staying active
    // with no clink shows the resume acted on nobody.
    vQKNPC& potion = npc(5, "POTION", kNearX, kNearY, "3");
    release(kSpace);
    EXPECT_EQ(map.textLines[0], "bye");
    EXPECT_FALSE(map.textBoxVisible);
    EXPECT_FALSE(map.waitingForButton);
    EXPECT_EQ(map.currentScript, "") << "ran on to its CLEAR";
    EXPECT_TRUE(potion.active);
    EXPECT_TRUE(allFlagsUnset());
    EXPECT_FALSE(effectHeard());
}

TEST_F(MapInput, WithTheBoxShownAndNoScriptWaitingTheButtonDoesNothing) {
    effect("potion_take.mp3");
    script("hello.txt", "TEXTBOX_TEXT:hello\n");
    npc(2, "Elder", kNearX, kNearY, "hello.txt");
    vQKNPC& potion = npc(5, "POTION", kNearX, kNearY, "3");
    // Shows the box by hand with no script paused, so the release finds nothing to resume and
    // still must not act on the talker or the potion.
    map.textBoxVisible = true;
    map.waitingForButton = false;
    release(kReturn);
    EXPECT_EQ(map.currentScript, "");
    EXPECT_TRUE(potion.active);
    EXPECT_TRUE(allFlagsUnset());
    EXPECT_FALSE(effectHeard());
}

TEST_F(MapInput, TheButtonDoesNothingWhileTheHeroJumpsPushesIsHurtAttacksOrDies) {
    vQKNPC& potion = npc(5, "POTION", kNearX, kNearY, "3");
    for (int state : {HeroState::Jump, HeroState::Push, HeroState::Hurt, HeroState::Attack, HeroState::Dying}) {
        SCOPED_TRACE("state " + std::to_string(state));
        map.hero.state = state;
        // Health 12 makes a drunk potion visible as a rise in health.
        map.hero.health = 12;
        release(kReturn);
        EXPECT_TRUE(potion.active);
        EXPECT_EQ(map.hero.health, 12);
        EXPECT_TRUE(allFlagsUnset());
    }
    map.hero.state = HeroState::Run;
    release(kReturn);
    // Run is not blocked: the release ends the run, and from Walk the hero drinks the potion.
    EXPECT_FALSE(potion.active) << "a runner is walking by the time of the test";
}

TEST_F(MapInput, AFrozenHeroCanStillAct) {
    vQKNPC& potion = npc(5, "POTION", kNearX, kNearY, "3");
    map.hero.frozen = true;
    release(kReturn);
    EXPECT_FALSE(potion.active);
}

TEST_F(MapInput, EveryNearTalkerRunsItsScriptInSlotOrderAndTheLaterTakesOver) {
    script("a.txt", "DO_NOT_MOVE\n");
    script("b.txt", "TEXTBOX_TEXT:b\n");
    npc(2, "Elder", kNearX, kNearY, "a.txt");
    // Slot 6 overlaps the hero as slot 2 does; slot 8 at (1500, 1000) is out of reach and its
    // script is never written.
    npc(6, "Smith", 560, 560, "b.txt");
    npc(8, "Elder", 1500, 1000, "far.txt");
    release(kReturn);
    // Both near scripts ran: slot 2's DO_NOT_MOVE froze the hero, then slot 6's, run later, left
    // its text, script name and emitter.
    EXPECT_TRUE(map.hero.frozen) << "slot 2 ran";
    EXPECT_EQ(map.textLines[0], "b") << "slot 6 ran";
    EXPECT_EQ(map.currentScript, "b.txt");
    EXPECT_EQ(map.scriptEmitter, 6);
}

TEST_F(MapInput, ATalkerWithoutAScriptOnlyHearsTheKey) {
    // An empty script name and "NONE" both mean no script, and the inactive slot 4 is skipped
    // though its script file exists.
    npc(2, "Elder", kNearX, kNearY, "");
    npc(3, "Elder", kNearX, kNearY, "NONE");
    vQKNPC& hidden = npc(4, "Elder", kNearX, kNearY, "hello.txt");
    hidden.active = false;
    script("hello.txt", "TEXTBOX_TEXT:hello\n");
    release(kReturn);
    EXPECT_EQ(map.currentScript, "");
    EXPECT_EQ(map.textLines[0], "");
}

TEST_F(MapInput, ADoorNearTheHeroRunsItsScriptOpenOrNot) {
    script("door.txt", "TEXTBOX_TEXT:door\n");
    // Alpha 1 is a closed door and 0.001 the value a switch gives an opened one; slot 7 is rebuilt
    // and currentScript cleared each pass.
    for (float alpha : {1.0f, 0.001f}) {
        SCOPED_TRACE("alpha " + std::to_string(alpha));
        vQKNPC& door = npc(7, "DOOR", kNearX, kNearY, "door.txt");
        door.alpha = alpha;
        map.currentScript = "";
        release(kReturn);
        EXPECT_EQ(map.currentScript, "door.txt");
        EXPECT_EQ(map.scriptEmitter, 7);
    }
}

TEST_F(MapInput, OfTwoNearCratesTheLaterIsPushed) {
    vQKNPC& first = npc(1, "PUSHANDPULLABLE", 440, 440);
    vQKNPC& second = npc(4, "PUSHANDPULLABLE", 560, 560);
    release(kReturn);
    ASSERT_EQ(map.hero.state, HeroState::Push);
    EXPECT_EQ(map.hero.pushedObject, &second);

    // Steps of 16 ms while t stays below 900 give 57 frames, 912 ms on the manual clock, enough
    // for the push to end.
    for (int t = 0; t < 900; t += kFrameMillis) frame();
    EXPECT_EQ(map.hero.state, HeroState::Walk);
    // Facing down-left: the pushed crate went left and down with the hero.
    EXPECT_LT(second.xPos, 560 - 40);
    EXPECT_GT(second.yPos, 560 + 40);
    EXPECT_EQ(first.xPos, 440);
    EXPECT_EQ(first.yPos, 440);
}

TEST_F(MapInput, APushStartsOnlyWhenTheProbeOfTheFacingRowIsFree) {
    // Hero at (499, 499): the four probes 25 px out cover four separate
    // blocks of ten by ten cells, one per diagonal.
    auto probeBlock = [](int c, int r) -> int {
        // Sorts a collision cell into one of four ten-by-ten blocks, one per diagonal probe,
        // numbered 0 down-left, 1 down-right, 2 up-right, 3 up-left, or -1 outside them.
        const bool left = c >= 116 && c <= 125, right = c >= 126 && c <= 135;
        const bool up = r >= 130 && r <= 139, down = r >= 140 && r <= 149;
        if (left && down) return 0;
        if (right && down) return 1;
        if (right && up) return 2;
        if (left && up) return 3;
        return -1;
    };
    struct Case {
        const char* what;
        std::function<bool(int)> walled;  // by probe row
        bool pushes;
    };
    // The crate at (439, 559) lies down-left, block 0, which the cases name as ahead; only a wall
    // there stops the push, whatever the other three blocks hold.
    const Case cases[] = {
        {"wall ahead only", [](int row) { return row == 0; }, false},
        {"walls everywhere but ahead", [](int row) { return row != 0 && row >= 0; }, true},
        {"open all round", [](int) { return false; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        paintCollision([&](int col, int row) { return c.walled(probeBlock(col, row)) ? Ground::Red : Ground::Free; });
        map.hero.setPosition(499, 499);
        map.hero.state = HeroState::Walk;
        map.hero.pushedObject = nullptr;
        // A fresh crate and a cleared pushedObject each case, so a push from an earlier case
        // cannot pass for this one.
        vQKNPC& crate = npc(1, "PUSHANDPULLABLE", 439, 559);
        release(kReturn);
        EXPECT_EQ(map.hero.state == HeroState::Push, c.pushes);
        EXPECT_EQ(map.hero.pushedObject == &crate, c.pushes);
    }
}

TEST_F(MapInput, ADoorSwitchSetsItsFlagShowsItselfWorkedAndOpensItsDoorEveryTime) {
    effect("door_open.mp3");
    // The value "4,7" names flag 4 and the door in NPC slot 7.
    vQKNPC& lever = npc(3, "DOOR_SWITCH", kNearX, kNearY, "4,7");
    vQKNPC& door = npc(7, "DOOR", 1500, 1000, "door.txt");
    release(kReturn);
    EXPECT_TRUE(effectHeard());
    EXPECT_EQ(map.globals[4], 1);
    EXPECT_EQ(lever.animation, 1);
    EXPECT_EQ(lever.frame, 0);
    EXPECT_FALSE(lever.animated);
    // Opening sets both the door's alpha and its mesh colour to 0.001, so it draws nearly
    // invisible.
    EXPECT_FLOAT_EQ(door.alpha, 0.001f);
    EXPECT_FLOAT_EQ(door.mesh.getColors()[0].a, 0.001f);
    EXPECT_TRUE(door.active) << "an opened door still stands and blocks";

    // A second use plays the click again and leaves the flag, the lever's animation and the door
    // as the first use set them.
    forgetEffect();
    release(kReturn);
    EXPECT_TRUE(effectHeard()) << "a worked switch clicks again";
    EXPECT_EQ(map.globals[4], 1);
    EXPECT_EQ(lever.animation, 1);
    EXPECT_FLOAT_EQ(door.alpha, 0.001f);
}

TEST_F(MapInput, ASwitchWhoseValueNamesNoFlagOrNoDoorOnlyClicksAndSaysSoOnce) {
    effect("door_open.mp3");
    // Each value lacks a flag or a door, or names one outside the accepted ranges: flag 20 or -1,
    // door 10 or -1.
    for (const char* value : {"", "4", "4,", "NONE", "x,7", "20,7", "-1,7", "4,10", "4,-1"}) {
        SCOPED_TRACE(std::string("value \"") + value + "\"");
        vQKNPC& lever = npc(3, "DOOR_SWITCH", kNearX, kNearY, value);
        vQKNPC& door = npc(7, "DOOR", 1500, 1000, "door.txt");
        forgetEffect();
        testing::internal::CaptureStderr();
        release(kReturn);
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(effectHeard());
        EXPECT_TRUE(allFlagsUnset());
        EXPECT_EQ(lever.animation, 0);
        EXPECT_FLOAT_EQ(door.alpha, 1.0f);
        // No slot took an opened door's 0.001 alpha.
        for (const vQKNPC& n : map.npcs) EXPECT_TRUE(n.alpha == 1.0f || n.alpha == 0.0f);
        // Exactly one console line per bad switch, naming the level file and the slot.
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
        EXPECT_NE(console.find("fixture.vqk"), std::string::npos) << console;
        EXPECT_NE(console.find("slot 3"), std::string::npos) << console;
    }
}

TEST_F(MapInput, APotionHealsToTheMaximumSetsItsFlagAndIsGone) {
    effect("potion_take.mp3");
    vQKNPC& potion = npc(5, "POTION", kNearX, kNearY, "9");
    map.hero.health = 12;
    release(kReturn);
    EXPECT_TRUE(effectHeard());
    // Healing goes to the full 40, not by a fixed amount.
    EXPECT_EQ(map.hero.health, 40);
    EXPECT_EQ(map.globals[9], 1);
    EXPECT_FALSE(potion.active);

    // Gone: no second drink.
    map.hero.health = 12;
    forgetEffect();
    release(kReturn);
    EXPECT_EQ(map.hero.health, 12);
    EXPECT_FALSE(effectHeard());

    // Never above the cap, whatever the maximum.
    npc(5, "POTION", kNearX, kNearY, "9");
    // With a maximum of 20000 the heal still stops at 10000.
    map.hero.maxHealth = 20000;
    release(kReturn);
    EXPECT_EQ(map.hero.health, 10000);
}

TEST_F(MapInput, APotionWhoseValueNamesNoFlagOnlyClinksAndSaysSoOnce) {
    effect("potion_take.mp3");
    // Empty, "NONE", 20 and -1 name no usable flag; the potion only clinks, stays, heals nothing
    // and reports slot 5 on one console line.
    for (const char* value : {"", "NONE", "20", "-1"}) {
        SCOPED_TRACE(std::string("value \"") + value + "\"");
        vQKNPC& potion = npc(5, "POTION", kNearX, kNearY, value);
        map.hero.health = 12;
        forgetEffect();
        testing::internal::CaptureStderr();
        release(kReturn);
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(effectHeard());
        EXPECT_TRUE(potion.active);
        EXPECT_EQ(map.hero.health, 12);
        EXPECT_TRUE(allFlagsUnset());
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
        EXPECT_NE(console.find("slot 5"), std::string::npos) << console;
    }
}

}  // namespace
