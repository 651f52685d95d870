// Sound players on the default device (the silent "null" driver under CTest).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "TestSound.h"
#include "ofAppRunner.h"
#include "ofSoundDevice.h"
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

namespace {

// Starts a looping tone on a new player, held by the caller.
ofSoundPlayer* loopingTone(ofSoundPlayer* player) {
    player->loadSound(soundFixture("tone440_1s.mp3"));
    player->setLoop(true);
    player->setVolume(0.0f);
    player->play();
    return player;
}

// An application whose players are playing when it goes.
struct PlayingApp : ofBaseApp {
    ofSoundPlayer music;
    PlayingApp() { loopingTone(&music); }
};

// Runs an application where no window can open: ofRunApp destroys it and returns.
void runWithoutAWindow(ofBaseApp* app) {
    const std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    testing::internal::CaptureStderr();
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofRunApp(app);
    testing::internal::GetCapturedStderr();
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace

TEST(SoundDevice, TheRunnersEndClosesTheDeviceAndAPlayerLeftGoesOnSilently) {
    ofSoundPlayer kept;
    loopingTone(&kept);
    ASSERT_TRUE(ofSoundDeviceIsOpen());
    runWithoutAWindow(new PlayingApp);
    EXPECT_FALSE(ofSoundDeviceIsOpen());
    // What outlived the run keeps its state, plays silently on the kit's
    // clock, and touches no device.
    EXPECT_TRUE(kept.isLoaded());
    EXPECT_FALSE(kept.getIsPlaying());
    kept.play();
    EXPECT_TRUE(kept.getIsPlaying());
    kept.setVolume(0.5f);
    EXPECT_FLOAT_EQ(kept.getVolume(), 0.5f);
    EXPECT_FALSE(ofSoundDeviceIsOpen());
    // The next load opens a device again.
    ofSoundPlayer later;
    ASSERT_TRUE(later.loadSound(soundFixture("beep880_200ms.mp3")));
    EXPECT_TRUE(ofSoundDeviceIsOpen());
    later.play();
    EXPECT_TRUE(later.getIsPlaying());
}

TEST(SoundDevice, EveryWayOutClosesTheDevice) {
    // OpenAL reports a device left open when the program ends; each way out
    // runs in a process of its own, with players still playing: one the
    // program never frees and one in a static destroyed after the device.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        std::function<void()> out;
    } ways[] = {
        {"the program ends", [] { std::exit(0); }},
        {"ofExit outside the frame loop", [] { ofExit(0); }},
        {"ofRunApp finds no window",
         [] {
             runWithoutAWindow(new PlayingApp);
             std::exit(ofSoundDeviceIsOpen() ? 3 : 0);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        EXPECT_EXIT(
            {
                loopingTone(new ofSoundPlayer);
                loopingTone(&exitPlayer);
                if (!ofSoundDeviceIsOpen()) std::exit(4);
                way.out();
            },
            testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("not closed")));
    }
}
