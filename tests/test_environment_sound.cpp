// The scene's music and effects, heard through the kit's loopback device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SetupSteps.h"
#include "TestData.h"
#include "TestSound.h"
#include "ofSoundTesting.h"
#include "vQKEnvironment.h"

namespace {

const int kRate = 44100;
const int kFrames = 2205;  // 50 ms, about one game frame's worth of mixing and more

// Opened before any player loads a sound; the device stays for the program.
const bool loopback = ofSoundUseLoopback(kRate);

// A data folder with two effects, a looping tone as music and a description naming it.
struct SoundScene : ::testing::Test {
    TempDataDir data;
    vQKEnvironment env;

    void SetUp() override {
        ASSERT_TRUE(loopback);
        data.write("Sound/low.mp3", soundFixtureBytes("tone440_1s.mp3"));
        data.write("Sound/high.mp3", soundFixtureBytes("beep880_200ms.mp3"));
        data.write("Sound/music.mp3", soundFixtureBytes("tone440_1s.mp3"));
        ASSERT_GT(data.read("Sound/low.mp3").size(), 0u);
        data.write("Maps/music.vqk", "backgroundmusic:Sound/music.mp3\n");
        data.write("Maps/quiet.vqk", "humanreadable:Quiet\n");
    }

    void TearDown() override {
        env.musicPlayer.stop();
        env.effectsPlayer.stop();
    }

    void loadAll(const std::string& name) { runSetupSteps(env, name); }
};

}  // namespace

TEST_F(SoundScene, TwoEffectsInOneFrameOnlyTheSecondIsHeard) {
    env.setup(false, true);
    env.update();

    env.playSound("high.mp3");
    const std::vector<float> alone = ofSoundRenderLoopback(kFrames);
    env.effectsPlayer.stop();

    env.playSound("low.mp3");
    const std::vector<float> lowAlone = ofSoundRenderLoopback(kFrames);
    env.effectsPlayer.stop();

    env.playSound("low.mp3");
    env.playSound("high.mp3");
    const std::vector<float> both = ofSoundRenderLoopback(kFrames);

    EXPECT_GT(mixPeak(alone), 0.1f);
    EXPECT_NE(alone, lowAlone);
    EXPECT_EQ(both, alone);
    EXPECT_TRUE(env.effectsPlayer.isLoaded());
}

TEST_F(SoundScene, EffectsFollowTheSoundOption) {
    env.setup(false, false);
    env.update();
    env.playSound("high.mp3");
    EXPECT_EQ(mixPeak(ofSoundRenderLoopback(kFrames)), 0.0f);

    env.soundOn = true;
    env.update();
    env.playSound("high.mp3");
    EXPECT_GT(mixPeak(ofSoundRenderLoopback(kFrames)), 0.1f);

    // A missing effect leaves the player without a sound: nothing is heard.
    env.playSound("missing.mp3");
    EXPECT_FALSE(env.effectsPlayer.isLoaded());
    EXPECT_EQ(mixPeak(ofSoundRenderLoopback(kFrames)), 0.0f);
}

TEST_F(SoundScene, MusicStartsSilentLoopsAndRampsUp) {
    loadAll("music.vqk");
    EXPECT_TRUE(env.musicPlayer.isLoaded());
    EXPECT_FALSE(env.musicPlayer.getIsPlaying());
    env.setup(true, true);
    EXPECT_TRUE(env.musicPlayer.getIsPlaying());
    EXPECT_EQ(env.musicPlayer.getVolume(), 0.0f);
    EXPECT_EQ(mixPeak(ofSoundRenderLoopback(kFrames)), 0.0f);

    env.update();
    ofSoundRenderLoopback(kFrames);  // the device eases into a new gain
    const float quiet = mixPeak(ofSoundRenderLoopback(kFrames));
    for (int i = 0; i < 19; ++i) env.update();
    ofSoundRenderLoopback(kFrames);
    const float loud = mixPeak(ofSoundRenderLoopback(kFrames));
    EXPECT_GT(quiet, 0.0f);
    EXPECT_NEAR(loud / quiet, 20.0f, 1.0f);

    // Past the end of the one-second tone it is still playing: it loops.
    for (int i = 0; i < 30; ++i) ofSoundRenderLoopback(kFrames);
    EXPECT_TRUE(env.musicPlayer.getIsPlaying());
    EXPECT_GT(mixPeak(ofSoundRenderLoopback(kFrames)), 0.9f * loud);

    // Faded out, the music keeps playing at about nothing.
    for (int i = 0; i < 30; ++i) env.fadeOutMusic();
    ofSoundRenderLoopback(kFrames);  // the device eases into a new gain
    EXPECT_TRUE(env.musicPlayer.getIsPlaying());
    EXPECT_LT(mixPeak(ofSoundRenderLoopback(kFrames)), 0.001f);
}

TEST_F(SoundScene, ADescriptionWithoutMusicKeepsTheLoadedMusic) {
    loadAll("music.vqk");
    env.setup(true, true);
    for (int i = 0; i < 20; ++i) env.update();
    for (int i = 0; i < 3; ++i) env.fadeOutMusic();
    const float faded = env.musicPlayer.getVolume();

    loadAll("quiet.vqk");
    EXPECT_TRUE(env.musicPlayer.isLoaded());
    env.setup(true, true);
    EXPECT_EQ(env.musicPlayer.getVolume(), faded);  // setup starts nothing
    EXPECT_TRUE(env.musicPlayer.getIsPlaying());
    env.update();
    EXPECT_EQ(env.musicPlayer.getVolume(), faded + 0.05f);

    // Stopped, it stays stopped through setup.
    env.musicPlayer.stop();
    loadAll("quiet.vqk");
    env.setup(true, true);
    EXPECT_FALSE(env.musicPlayer.getIsPlaying());
}
