// Sound players on the default device (the silent "null" driver under CTest).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TestSound.h"
#include "ofSoundPlayer.h"
#include "ofSoundTesting.h"

namespace {

// Playing when the program exits, while the device's mixer still runs.
ofSoundPlayer exitPlayer;

}  // namespace

TEST(SoundDevice, PlaysOnTheSharedDevice) {
    ofSoundPlayer music, effects;
    ASSERT_TRUE(music.loadSound(soundFixture("tone440_1s.mp3")));
    ASSERT_TRUE(effects.loadSound(soundFixture("beep880_200ms.mp3")));
    music.setVolume(0.0f);
    music.setLoop(true);
    music.play();
    effects.play();
    EXPECT_TRUE(music.getIsPlaying());
    music.setVolume(0.4f);
    EXPECT_FLOAT_EQ(music.getVolume(), 0.4f);
    music.stop();
    EXPECT_FALSE(music.getIsPlaying());

    // The device is open: it cannot become the loopback any more.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ofSoundUseLoopback(44100));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(ofSoundRenderLoopback(64).empty());

    exitPlayer.loadSound(soundFixture("tone440_1s.mp3"));
    exitPlayer.setLoop(true);
    exitPlayer.play();
}
