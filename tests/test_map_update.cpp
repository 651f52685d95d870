// One frame of level play: event areas, characters, enemies, the hero's
// collision, the end of the game, the text box and the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_map_play_support.h"

using namespace playtest;

namespace {

class MapUpdate : public PlayLevel {
protected:
    // A refused move sends the hero back to its safe position; put that apart
    // from where it stands so the frame's verdict shows.
    void armVerdictProbe() {
        map.hero.safeX = map.hero.xPos - 40;
        map.hero.safeY = map.hero.yPos - 40;
    }
    bool heroWasRefused() const { return map.hero.xPos == map.hero.safeX && map.hero.yPos == map.hero.safeY; }

    void placeHero(float x, float y) {
        map.hero.setPosition(x, y);
        map.hero.safeX = x;
        map.hero.safeY = y;
    }

    // A script that shows one more line in every call: each frame of contact
    // moves it on by one wait.
    void steppingScript(const std::string& name) {
        script(name, "TEXTBOX_TEXT:one\nWAIT_FOR_BUTTON\nTEXTBOX_TEXT:two\nWAIT_FOR_BUTTON\nTEXTBOX_TEXT:three\n");
    }
};

TEST_F(MapUpdate, AnEventAreaRunsItsScriptInEveryFrameOfContactAndNeverWhileInactive) {
    steppingScript("steps.txt");
    // The hero's foot box at (500, 500) spans 606.24..657.44 across and 676.64..727.84 down.
    event(4, 620, 690, 10, 10, "steps.txt");

    armVerdictProbe();
    frame();
    EXPECT_EQ(map.currentScript, "steps.txt");
    EXPECT_EQ(map.scriptEmitter, -1);
    EXPECT_EQ(map.textLines[0], "one");
    EXPECT_FALSE(heroWasRefused()) << "an event area does not block";

    frame();
    EXPECT_EQ(map.textLines[0], "two");
    frame();
    EXPECT_EQ(map.textLines[0], "three");

    // Stepped off: nothing more.
    placeHero(900, 500);
    map.textLines[0] = "untouched";
    frame();
    EXPECT_EQ(map.textLines[0], "untouched");

    // Back on it, but disarmed: never tested.
    placeHero(500, 500);
    map.events[4].active = false;
    map.currentScript = "";
    frame();
    EXPECT_EQ(map.textLines[0], "untouched");
    EXPECT_EQ(map.currentScript, "");
}

TEST_F(MapUpdate, TouchedCharactersBlockTheHeroAndOnlyAnOpenedDoorRunsItsScript) {
    struct Case {
        const char* kind;
        float alpha;
        bool active;
        bool blocks;
        bool runs;
        float x = 520, y = 520;
        int size = 256;
    };
    const Case cases[] = {
        {"DOOR", 1.0f, true, true, false},          // closed
        {"DOOR", 0.001f, true, true, true},         // opened by its switch
        {"DOOR", 0.1f, true, true, false},          // not below the opened mark
        {"door", 0.001f, true, true, false},        // kinds are compared with case
        {"PUSHANDPULLABLE", 0.001f, true, true, false},
        {"DOOR_SWITCH", 0.001f, true, true, false},
        {"POTION", 0.001f, true, true, false},
        {"Elder", 0.001f, true, true, false},
        {"DOOR", 0.001f, false, false, false},      // inactive: not there at all
        // A small one whose feet just reach the hero's: the hero's samples meet
        // its foot box, its own samples would miss the hero's.
        {"Elder", 1.0f, true, true, false, 567, 646, 64},
    };
    script("door.txt", "SHOW_TEXTBOX\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " alpha " + std::to_string(c.alpha) + (c.active ? "" : " inactive") +
                     " size " + std::to_string(c.size));
        placeHero(500, 500);
        map.currentScript = "";
        map.scriptEmitter = -1;
        map.textBoxVisible = false;
        vQKNPC& n = npc(6, c.kind, c.x, c.y, "door.txt", c.size);
        n.alpha = c.alpha;
        n.active = c.active;

        armVerdictProbe();
        frame();
        EXPECT_EQ(heroWasRefused(), c.blocks);
        EXPECT_EQ(map.textBoxVisible, c.runs);
        if (c.runs) {
            EXPECT_EQ(map.currentScript, "door.txt");
            EXPECT_EQ(map.scriptEmitter, 6);
        }
        n.clear();
    }
}

TEST_F(MapUpdate, AnOpenedDoorRunsItsScriptInEveryFrameOfContact) {
    steppingScript("door.txt");
    vQKNPC& door = npc(2, "DOOR", 530, 470, "door.txt");
    door.alpha = 0.001f;
    for (const char* expected : {"one", "two", "three"}) {
        placeHero(500, 500);
        frame();
        EXPECT_EQ(map.textLines[0], expected);
        EXPECT_EQ(map.scriptEmitter, 2);
    }
}

TEST_F(MapUpdate, AnEventAreaInTheFirstOrTheLastSlotRunsItsScript) {
    script("here.txt", "SHOW_TEXTBOX\n");
    for (int slot : {0, 9}) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        for (auto& e : map.events) e.clear();
        map.textBoxVisible = false;
        map.currentScript = "";
        event(slot, 620, 690, 10, 10, "here.txt");
        frame();
        EXPECT_TRUE(map.textBoxVisible);
    }
}

TEST_F(MapUpdate, ACharacterTakesItsStepBeforeItsContactIsTested) {
    // Just short of the hero's feet; this frame's step of 20 px to the left
    // brings it onto them.
    vQKNPC& walker = npc(3, "Elder", 552, 500);
    walker.speed = 20;
    walker.targetX = 0;
    walker.lastMoveTime = ofGetElapsedTimeMillis() - 100;
    armVerdictProbe();
    frame();
    EXPECT_FLOAT_EQ(walker.xPos, 532);
    EXPECT_TRUE(heroWasRefused());
}

TEST_F(MapUpdate, TheHerosFeetDecideTheContactWithASmallerEnemy) {
    // Its foot box just reaches the hero's samples; its own samples would miss the hero's foot box.
    enemy(2, "Stump", 567, 646, 64);
    frame();
    EXPECT_EQ(map.hero.state, HeroState::Hurt);
}

TEST_F(MapUpdate, OnceTheLevelHasAskedForItsReloadNothingTheHeroTouchesRunsAgain) {
    // A door with a hint in front of it, and a slot the disk refuses: a folder
    // where the save goes makes the rename fail, for root as well.
    script("hint.txt", "SHOW_TEXTBOX\nTEXTBOX_TEXT:The Yard door.\nCLEAR\n");
    script("door.txt", "HIDE_TEXTBOX\nSAVE:yard01.vqk,0\nTELEPORT\n");
    data.write("file1.vqk.save/keep", "old");
    map.saveSlot = 1;
    event(3, 600, 670, 70, 370, "hint.txt");
    npc(1, "DOOR", 530, 470, "door.txt").alpha = 0.001f;

    // The fade before the reload: the door pushes the hero back onto the hint
    // and the hero walks into the door again.
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 34; ++i) {
        placeHero(500, i % 2 == 0 ? 500 : 800);
        frame();
        EXPECT_FALSE(map.textBoxVisible) << "frame " << i;
        EXPECT_EQ(map.pendingAction, PendingAction::ReloadSlot) << "frame " << i;
    }
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
    EXPECT_NE(console.find("could not be saved"), std::string::npos) << console;
    EXPECT_EQ(data.read("file1.vqk.save/keep"), "old");
}

class MapEnemySlot : public MapUpdate, public ::testing::WithParamInterface<int> {};

TEST_P(MapEnemySlot, ChasesTheHeroAndIsHeldByTheCollisionImage) {
    const int slot = GetParam();
    vQKEnemy& slime = enemy(slot, "SLIME", 900, 900);
    frame(100);
    EXPECT_EQ(slime.targetX, 500);
    EXPECT_EQ(slime.targetY, 500);
    for (int i = 0; i < 4; ++i) frame(100);
    EXPECT_LT(slime.xPos, 900);
    EXPECT_LT(slime.yPos, 900);

    // Red ground all round it: every step is undone. (Already chasing, so
    // even its first update records where it stood.)
    enemy(slot, "SLIME", 900, 900);
    slime.targetX = 500;
    slime.targetY = 500;
    paintCollision([](int c, int r) { return c >= 190 && r >= 205 ? Ground::Red : Ground::Free; });
    for (int i = 0; i < 5; ++i) frame(100);
    EXPECT_FLOAT_EQ(slime.xPos, 900);
    EXPECT_FLOAT_EQ(slime.yPos, 900);
}

TEST_P(MapEnemySlot, ContactHurtsTheHeroAndSendsTheEnemyToTheMirroredPoint) {
    const int slot = GetParam();
    effect("yelbor_get_hit.mp3");
    vQKEnemy& slime = enemy(slot, "SLIME", 530, 530);
    armVerdictProbe();
    frame();
    EXPECT_EQ(map.hero.state, HeroState::Hurt);
    EXPECT_EQ(map.hero.health, 39);
    EXPECT_TRUE(effectHeard());
    EXPECT_TRUE(heroWasRefused());
    EXPECT_EQ(slime.pauseDuration, 50);
    EXPECT_EQ(slime.pauseStart, ofGetElapsedTimeMillis());
    EXPECT_EQ(slime.targetX, -500);
    EXPECT_EQ(slime.targetY, -500);
}

TEST_P(MapEnemySlot, TheSwordStrikesANearEnemyOnTheFacedSide) {
    const int slot = GetParam();
    vQKEnemy& slime = enemy(slot, "SLIME", 440, 560);  // near, not touching, down-left
    press(kSword);
    ASSERT_EQ(map.hero.state, HeroState::Attack);
    frame();
    EXPECT_TRUE(slime.dead);
    EXPECT_FALSE(slime.hostile);
}

INSTANTIATE_TEST_SUITE_P(FirstAndLast, MapEnemySlot, ::testing::Values(0, 15));

TEST_F(MapUpdate, AKilledEnemyBlocksAndHurtsForNothingUntilItHasFadedThenIsParkedAndIgnored) {
    effect("yelbor_get_hit.mp3");
    vQKEnemy& slime = enemy(3, "SLIME", 530, 530);
    slime.getAttacked(5, 0, 0);
    ASSERT_TRUE(slime.dead);

    int frames = 0;
    while (slime.active && frames < 80) {
        placeHero(500, 500);
        map.hero.state = HeroState::Walk;
        armVerdictProbe();
        forgetEffect();
        frame();
        ++frames;
        if (!slime.active) break;
        SCOPED_TRACE("frame " + std::to_string(frames) + ", alpha " + std::to_string(slime.alpha));
        EXPECT_TRUE(heroWasRefused());
        EXPECT_EQ(map.hero.state, HeroState::Hurt);
        EXPECT_EQ(map.hero.health, 40);
        EXPECT_TRUE(effectHeard());
        EXPECT_GE(slime.alpha, 0.021f);
    }
    ASSERT_FALSE(slime.active);
    EXPECT_GT(frames, 40);
    EXPECT_LT(slime.alpha, 0.021f);
    EXPECT_EQ(slime.xPos, -100);
    EXPECT_EQ(slime.yPos, -100);

    // Parked: stays there, touches and blocks nothing.
    placeHero(500, 500);
    map.hero.state = HeroState::Walk;
    armVerdictProbe();
    forgetEffect();
    frame();
    EXPECT_FALSE(heroWasRefused());
    EXPECT_EQ(map.hero.state, HeroState::Walk);
    EXPECT_FALSE(effectHeard());
    EXPECT_EQ(slime.xPos, -100);
    EXPECT_EQ(slime.yPos, -100);

    // Not struck either, even by a sword right beside it.
    placeHero(-40, -40);
    map.hero.animation = 3;
    map.hero.state = HeroState::Attack;
    map.hero.stateStartTime = ofGetElapsedTimeMillis();
    const int health = slime.health;
    frame();
    EXPECT_EQ(slime.health, health);
    EXPECT_FALSE(slime.active);
}

// A slime whose chase has ended on the hero's corner sits on his feet: every
// frame of contact renews its pause and refuses his move, so his knock-back
// is undone. Once his hurt is over he gets frames to act in before it can
// nip him again, and a swing strikes it where it sits.
TEST_F(MapUpdate, ASlimeSittingOnTheHerosFeetLeavesHimFramesToStrikeItBetweenNips) {
    for (int walked : {0, 1}) {
        SCOPED_TRACE(walked ? "after a walk there" : "before any key");
        if (walked) {
            press(kArrowDown);
            press(kArrowDown);
            release(kArrowDown);
        }
        const float x = map.hero.xPos, y = map.hero.yPos;
        vQKEnemy& slime = enemy(3, "SLIME", x, y);
        frame();
        ASSERT_EQ(map.hero.state, HeroState::Hurt);
        ASSERT_EQ(map.hero.health, 39);
        int ms = 0;
        while (map.hero.state != HeroState::Walk && ms < 3000) {
            frame();
            ms += kFrameMillis;
        }
        ASSERT_EQ(map.hero.state, HeroState::Walk) << "never a frame in which he can act";
        EXPECT_EQ(map.hero.health, 39);
        EXPECT_EQ(map.hero.xPos, x) << "the slime held him";
        EXPECT_EQ(map.hero.yPos, y);
        EXPECT_TRUE(map.hero.collidesWith(slime)) << "it is still on his feet";
        // On his corner it lies on every side he can face.
        press(kSword);
        frame();
        EXPECT_TRUE(slime.dead) << "struck where it sits";
        EXPECT_EQ(map.hero.health, 39);
        // Past the grace, a touch hurts again (the dead one's for nothing).
        slime.clear();
        map.hero.health = 40;
        frame(1000);
    }
}

TEST_F(MapUpdate, WhileTheHeroIsHurtHostileEnemiesGetAFreshRandomPointEachFrame) {
    vQKEnemy& early = enemy(1, "SLIME", 1500, 300);
    enemy(2, "SLIME", 530, 530);  // touches the hero this frame
    vQKEnemy& late = enemy(5, "SLIME", 1500, 1200);
    vQKEnemy& calm = enemy(7, "Stump", 1200, 1200);
    calm.targetX = 77;
    calm.targetY = 88;

    // First frame: slot 2 hurts the hero, so slot 1 still chases it and slot 5 scatters.
    ofSeedRandom(11);
    frame();
    ofSeedRandom(11);
    const float fx1 = ofRandom(1.0f);
    const float fy1 = ofRandom(1.0f);
    ASSERT_EQ(map.hero.state, HeroState::Hurt);
    EXPECT_EQ(early.targetX, 500);
    EXPECT_EQ(early.targetY, 500);
    EXPECT_FLOAT_EQ(late.targetX, 2000 * fx1);
    EXPECT_FLOAT_EQ(late.targetY, 1500 * fy1);

    // Next frame: the hero's flicker draws first, then each hostile slot two fractions, x first.
    ofSeedRandom(12);
    frame();
    ofSeedRandom(12);
    ofRandom(0.5f, 1.0f);
    const float earlyX = 2000 * ofRandom(1.0f);
    const float earlyY = 1500 * ofRandom(1.0f);
    ofRandom(1.0f);
    ofRandom(1.0f);
    const float lateX = 2000 * ofRandom(1.0f);
    const float lateY = 1500 * ofRandom(1.0f);
    EXPECT_FLOAT_EQ(early.targetX, earlyX);
    EXPECT_FLOAT_EQ(early.targetY, earlyY);
    EXPECT_FLOAT_EQ(late.targetX, lateX);
    EXPECT_FLOAT_EQ(late.targetY, lateY);
    EXPECT_NE(late.targetX, 2000 * fx1);
    EXPECT_EQ(calm.targetX, 77) << "a calm enemy keeps its own target";
    EXPECT_EQ(calm.targetY, 88);
}

TEST_F(MapUpdate, TheSwordStrikesOnlyTheSideTheHeroFaces) {
    struct Case {
        int row;
        float dx, dy;  // enemy position minus hero position
        bool struck;
    };
    const Case cases[] = {
        {0, -60, 60, true},   {0, 60, 60, false},  {0, -60, -60, false}, {0, 0, 60, true},
        {0, -60, 0, true},    {1, 60, 60, true},   {1, -60, 60, false},  {2, 60, -60, true},
        {2, 60, 60, false},   {3, -60, -60, true}, {3, 60, -60, false},  {3, 0, -60, true},
        {0, -70, 70, false},  // facing it, but not near
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " at (" + std::to_string(c.dx) + ", " + std::to_string(c.dy) + ")");
        placeHero(500, 500);
        map.hero.animation = c.row;
        map.hero.state = HeroState::Attack;
        map.hero.stateStartTime = ofGetElapsedTimeMillis();
        vQKEnemy& stump = enemy(0, "Stump", 500 + c.dx, 500 + c.dy);
        frame();
        EXPECT_EQ(stump.dead, c.struck);
        EXPECT_EQ(map.hero.state, HeroState::Attack) << "no contact in this table";
    }
}

TEST_F(MapUpdate, AnAttackingHeroTouchedByAnEnemyStrikesNeitherItNorLaterSlots) {
    map.hero.animation = 0;
    map.hero.state = HeroState::Attack;
    map.hero.stateStartTime = ofGetElapsedTimeMillis();
    vQKEnemy& earlier = enemy(1, "Stump", 440, 560);
    vQKEnemy& toucher = enemy(3, "Stump", 480, 520);
    vQKEnemy& later = enemy(7, "Stump", 500, 560);
    frame();
    EXPECT_EQ(map.hero.state, HeroState::Hurt);
    EXPECT_TRUE(earlier.dead) << "struck before the touch";
    EXPECT_FALSE(toucher.dead);
    EXPECT_FALSE(later.dead);
}

TEST_F(MapUpdate, TheHeroCollisionReadsTheGroundAfterTheKnockBack) {
    // Black only where the knock-back lands the hero, not where it stood.
    paintCollision([](int c, int r) { return c >= 117 && c <= 120 && r >= 131 && r <= 134 ? Ground::Black : Ground::Free; });
    enemy(0, "Stump", 530, 530);  // right and below: knocked up-left by 20
    map.hero.lastMoveTime = ofGetElapsedTimeMillis() - 300;
    frame();
    EXPECT_FLOAT_EQ(map.hero.xPos, 480);
    EXPECT_FLOAT_EQ(map.hero.yPos, 480);
    EXPECT_EQ(map.hero.state, HeroState::Dying);
}

TEST_F(MapUpdate, TheCollisionImageJudgesTheHeroInItsOwnState) {
    struct Case {
        int state;
        Ground ground;
        bool refused;
        int startedAgo = 0;
    };
    const Case cases[] = {
        {HeroState::Walk, Ground::Free, false}, {HeroState::Walk, Ground::Cyan, true},
        {HeroState::Run, Ground::Blue, true},   {HeroState::Jump, Ground::Cyan, false},
        {HeroState::Jump, Ground::Red, true},   {HeroState::Attack, Ground::Red, false},
        {HeroState::Jump, Ground::Cyan, true, 800},  // the jump ends in this frame's update: judged walking
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state) + " ground " + std::to_string(static_cast<int>(c.ground)) +
                     " begun " + std::to_string(c.startedAgo) + " ms ago");
        paintCollision([&](int col, int row) {
            return col >= 115 && col <= 135 && row >= 130 && row <= 150 ? c.ground : Ground::Free;
        });
        placeHero(500, 500);
        map.hero.state = c.state;
        map.hero.stateStartTime = ofGetElapsedTimeMillis() - c.startedAgo;
        map.hero.safeX = 300;
        map.hero.safeY = 300;
        frame();
        EXPECT_EQ(map.hero.xPos == 300 && map.hero.yPos == 300, c.refused);
    }
}

// Walls and rails hold a knocked-back hero as they hold a walking one: he
// never ends up on them, where no walking move would be allowed.
TEST_F(MapUpdate, AKnockBackTowardsAWallOrARailLeavesTheHeroOffItAndFreeToWalk) {
    for (Ground g : {Ground::Blue, Ground::Red, Ground::Cyan}) {
        SCOPED_TRACE("ground " + std::to_string(static_cast<int>(g)));
        // Up-left of his foot box (606..657 x 676..727), a dozen pixels off.
        paintCollision([&](int c, int r) { return c < 119 || r < 133 ? g : Ground::Free; });
        map.hero.clear();
        static const int durations[8] = {220, 220, 200, 220, 220, 230, 260, 400};
        map.hero.setup(500, 500, "Sprites/Yelbor/yelbor", durations);
        map.hero.getAttacked(1, 530, 530);  // from down-right: knocked up-left
        int frames = 0, onIt = 0;
        while (map.hero.state == HeroState::Hurt && frames < 100) {
            frame();
            ++frames;
            if (!map.positionAllowed(map.hero.xPos, map.hero.yPos, HeroState::Walk, 256, 256) && onIt++ == 0)
                ADD_FAILURE() << "frame " << frames << " at " << map.hero.xPos << "," << map.hero.yPos << ": "
                              << map.positionCheck(map.hero.xPos, map.hero.yPos, 256, 256);
        }
        ASSERT_EQ(map.hero.state, HeroState::Walk);
        const float x = map.hero.xPos, y = map.hero.yPos;
        for (int i = 0; i < 20; ++i) {
            press(kArrowRight);
            frame();
        }
        release(kArrowRight);
        EXPECT_GT(map.hero.xPos, x + 20) << "he walks away from it";
        EXPECT_GT(map.hero.yPos, y + 20);
    }
}

TEST_F(MapUpdate, APitKillsAWalkingHeroButNotAJumpingOne) {
    paintCollision([](int c, int r) { return c >= 115 && c <= 135 && r >= 130 && r <= 150 ? Ground::Black : Ground::Free; });
    map.hero.state = HeroState::Jump;
    map.hero.stateStartTime = ofGetElapsedTimeMillis();
    frame();
    EXPECT_EQ(map.hero.state, HeroState::Jump);
    map.hero.state = HeroState::Walk;
    frame();
    EXPECT_EQ(map.hero.state, HeroState::Dying);
}

TEST_F(MapUpdate, ADeadHeroRaisesTheReturnToTheMenuInEveryFrameAndLowersTheMusic) {
    map.musicOn = true;
    map.musicPlayer.setVolume(1.0f);
    map.hero.dead = true;
    float volume = map.musicPlayer.getVolume();
    for (int i = 0; i < 3; ++i) {
        map.pendingAction = PendingAction::None;
        frame();
        EXPECT_EQ(map.pendingAction, PendingAction::BackToMenu);
        EXPECT_LT(map.musicPlayer.getVolume(), volume);
        volume = map.musicPlayer.getVolume();
    }
}

TEST_F(MapUpdate, TheHeroDiesToTheEndOfItsAnimationAndThenTheGameEnds) {
    paintCollision([](int c, int r) { return c >= 115 && c <= 135 && r >= 130 && r <= 150 ? Ground::Black : Ground::Free; });
    frame();
    ASSERT_EQ(map.hero.state, HeroState::Dying);
    EXPECT_EQ(map.pendingAction, PendingAction::None);
    for (int t = 0; t < 1600; t += 100) frame(100);
    frame(100);
    EXPECT_TRUE(map.hero.dead);
    EXPECT_EQ(map.pendingAction, PendingAction::BackToMenu);
}

TEST_F(MapUpdate, TheTextBoxFadesByTwoHundredthsAFrameWithoutAClamp) {
    struct Case {
        bool visible;
        float from, to;
    };
    const Case cases[] = {
        {true, 0.0f, 0.02f}, {true, 0.99f, 0.99f + 0.02f}, {true, 1.0f, 1.0f},
        {false, 1.0f, 1.0f - 0.02f}, {false, 0.01f, 0.01f - 0.02f}, {false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.visible ? "shown" : "hidden") + " from " + std::to_string(c.from));
        map.textBoxVisible = c.visible;
        map.textBox.alpha = c.from;
        map.textBox.updateMesh();
        frame();
        EXPECT_FLOAT_EQ(map.textBox.alpha, c.to);
        ASSERT_EQ(map.textBox.mesh.getColors().size(), 4u);
        EXPECT_FLOAT_EQ(map.textBox.mesh.getColors()[0].a, c.to) << "the quad shows the new alpha";
    }
}

TEST_F(MapUpdate, TheCameraStepsTowardsTheHeroOnAScrollingLevel) {
    struct Case {
        float from, toX, toY;
    };
    // Hero at (1000, 1000): the camera aims at 1128 on both axes.
    const Case cases[] = {
        {500, 505, 506},       {1500, 1495, 1494},     {1128, 1128, 1128},
        {1127.5f, 1127.5f, 1127.5f}, {1120, 1121, 1121}, {1127, 1128, 1128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from));
        placeHero(1000, 1000);
        map.scrolling = true;
        map.camX = c.from;
        map.camY = c.from;
        frame();
        EXPECT_EQ(map.camX, c.toX);
        EXPECT_EQ(map.camY, c.toY);
    }

    map.scrolling = false;
    map.camX = 500;
    map.camY = 400;
    frame();
    EXPECT_EQ(map.camX, 500);
    EXPECT_EQ(map.camY, 400);
}

}  // namespace
