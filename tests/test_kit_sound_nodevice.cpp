// Sound players on a machine with no sound card: every player keeps its
// state, nothing fails, nothing is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "TestSound.h"
#include "ofSoundPlayer.h"
#include "ofUtils.h"

namespace {

// No driver OpenAL knows: alcOpenDevice(NULL) fails as it does without a
// sound card. Set before anything touches OpenAL (it reads it on first use).
const bool noDriver = setenv("ALSOFT_DRIVERS", "no-such-driver", 1) == 0;

// Still loaded and playing when the program exits: destroying it in static
// destruction must not crash.
ofSoundPlayer exitPlayer;

}  // namespace

TEST(SoundNoDevice, PlayersKeepTheirState) {
    ASSERT_TRUE(noDriver);
    ofUseManualClock(0);
    ofSoundPlayer music;
    // The scene ramps the volume before anything is loaded.
    music.setVolume(0.25f);
    EXPECT_FLOAT_EQ(music.getVolume(), 0.25f);
    EXPECT_FALSE(music.isLoaded());
    music.play();
    EXPECT_FALSE(music.getIsPlaying());

    ASSERT_TRUE(music.loadSound(soundFixture("tone440_1s.mp3"), false));
    EXPECT_TRUE(music.isLoaded());
    EXPECT_FLOAT_EQ(music.getVolume(), 0.25f);
    music.setLoop(true);
    music.play();
    EXPECT_TRUE(music.getIsPlaying());
    ofAdvanceClockMillis(5000);
    EXPECT_TRUE(music.getIsPlaying()) << "a looping track plays on";
    music.setVolume(0.75f);
    EXPECT_FLOAT_EQ(music.getVolume(), 0.75f);
    music.stop();
    EXPECT_FALSE(music.getIsPlaying());
    EXPECT_TRUE(music.isLoaded());

    ofSoundPlayer effect;
    ASSERT_TRUE(effect.loadSound(soundFixture("beep880_200ms.mp3")));
    effect.play();
    EXPECT_TRUE(effect.getIsPlaying());
    ofAdvanceClockMillis(150);
    EXPECT_TRUE(effect.getIsPlaying());
    ofAdvanceClockMillis(100);
    EXPECT_FALSE(effect.getIsPlaying()) << "a one-shot ends after its length on the kit's clock";

    music.unloadSound();
    EXPECT_FALSE(music.isLoaded());
    EXPECT_FALSE(music.getIsPlaying());
    EXPECT_FLOAT_EQ(music.getVolume(), 0.75f) << "unloading keeps the volume";

    exitPlayer.loadSound(soundFixture("tone440_1s.mp3"));
    exitPlayer.setLoop(true);
    exitPlayer.play();
    ofUseRealClock();
}

TEST(SoundNoDevice, MissingFileLeavesNoSound) {
    ofSoundPlayer player;
    ASSERT_TRUE(player.loadSound(soundFixture("tone440_1s.mp3")));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(player.loadSound("sounds/none-such.mp3"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(player.isLoaded()) << "the earlier sound was released";
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("none-such.mp3"), std::string::npos) << err;
    player.setVolume(0.5f);
    player.play();
    EXPECT_FALSE(player.getIsPlaying());
    EXPECT_FLOAT_EQ(player.getVolume(), 0.5f);
}
