// What the players actually sound like, heard through the loopback device:
// rendering the mix is the clock, so every case is exact and instant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TestSound.h"
#include "ofSoundPlayer.h"
#include "ofSoundTesting.h"

namespace {

const int kRate = 44100;

// Interleaved stereo frames.
using Mix = std::vector<float>;

Mix render(int frames) {
    Mix mix = ofSoundRenderLoopback(frames);
    EXPECT_EQ(mix.size(), size_t(frames) * 2);
    return mix;
}

Mix renderSeconds(double seconds) { return render(int(seconds * kRate)); }

double rms(const Mix& mix, int channel = 0, size_t firstFrame = 0, size_t frames = ~size_t(0)) {
    const size_t end = std::min(mix.size() / 2, frames == ~size_t(0) ? mix.size() / 2 : firstFrame + frames);
    double sum = 0;
    for (size_t i = firstFrame; i < end; ++i) sum += double(mix[i * 2 + channel]) * mix[i * 2 + channel];
    return end > firstFrame ? std::sqrt(sum / double(end - firstFrame)) : 0;
}

// Amplitude of one frequency in a channel (a single-bin Fourier transform).
double toneLevel(const Mix& mix, int channel, double hz) {
    const size_t frames = mix.size() / 2;
    double re = 0, im = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double w = 2 * M_PI * hz * double(i) / kRate;
        re += mix[i * 2 + channel] * std::cos(w);
        im += mix[i * 2 + channel] * std::sin(w);
    }
    return 2 * std::sqrt(re * re + im * im) / double(frames);
}

// The one-second tone, looping.
void startLoop(ofSoundPlayer& player) {
    ASSERT_TRUE(player.loadSound(soundFixture("tone440_1s.mp3"), false));
    player.setLoop(true);
    player.play();
}

class SoundLoopback : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ofSoundUseLoopback(kRate));
        // Whatever an earlier case left playing has been destroyed with its
        // player; the mix starts silent.
        ASSERT_EQ(mixPeak(render(1024)), 0.0f);
    }
};

// Still playing when the program exits: its destruction after main must not
// crash. Silent, so the cases after it (run in one process) hear nothing of it.
ofSoundPlayer exitPlayer;

}  // namespace

TEST_F(SoundLoopback, LoopingTrackKeepsSoundingPastItsEnd) {
    ofSoundPlayer music;
    ASSERT_NO_FATAL_FAILURE(startLoop(music));
    const Mix mix = renderSeconds(2.5);
    EXPECT_TRUE(music.getIsPlaying());
    // Every 5 ms window sounds, the seams at 1 s and 2 s included: no gap.
    const size_t window = kRate / 200;
    const double level = rms(mix);
    EXPECT_GT(level, 0.1);
    for (size_t f = 0; f + window <= mix.size() / 2; f += window)
        ASSERT_NEAR(rms(mix, 0, f, window), level, level * 0.1) << "window at frame " << f;
    // No click: a 440 Hz sine never jumps more than its slope allows.
    const float slope = float(mixPeak(mix) * 2 * M_PI * 440 / kRate);
    for (size_t i = 1; i < mix.size() / 2; ++i)
        ASSERT_LT(std::fabs(mix[i * 2] - mix[(i - 1) * 2]), slope * 1.2f) << "frame " << i;

    exitPlayer.setVolume(0.0f);
    ASSERT_NO_FATAL_FAILURE(startLoop(exitPlayer));
}

TEST_F(SoundLoopback, OneShotEndsWithItsSound) {
    ofSoundPlayer effect;
    ASSERT_TRUE(effect.loadSound(soundFixture("beep880_200ms.mp3")));
    effect.play();
    // 0.2 s is 8820 frames.
    const Mix during = render(8000);
    EXPECT_GT(rms(during), 0.1);
    EXPECT_TRUE(effect.getIsPlaying());
    render(1000);
    EXPECT_FALSE(effect.getIsPlaying());
    EXPECT_EQ(mixPeak(renderSeconds(0.5)), 0.0f);
    EXPECT_TRUE(effect.isLoaded());
}

TEST_F(SoundLoopback, VolumeChangesTheLevelByItsRatio) {
    ofSoundPlayer music;
    // Set before anything is loaded: kept, and used by play.
    music.setVolume(0.5f);
    ASSERT_NO_FATAL_FAILURE(startLoop(music));
    render(4096);  // past any gain smoothing at the start
    const double half = rms(render(8192));

    for (float volume : {1.0f, 0.25f, 0.05f, 0.0f}) {
        SCOPED_TRACE(volume);
        music.setVolume(volume);
        EXPECT_FLOAT_EQ(music.getVolume(), volume);
        render(4096);  // the change ramps in over a few milliseconds
        const double level = rms(render(8192));
        EXPECT_NEAR(level, half * 2 * volume, half * 0.01);
    }
    EXPECT_TRUE(music.getIsPlaying());
}

TEST_F(SoundLoopback, SecondPlayRestartsInsteadOfOverlapping) {
    ofSoundPlayer effect;
    ASSERT_TRUE(effect.loadSound(soundFixture("tone440_1s.mp3")));
    effect.play();
    const Mix first = render(4410);
    render(18000);
    effect.play();
    // From the beginning again, alone: the very same samples as the first start.
    const Mix again = render(4410);
    for (size_t i = 0; i < first.size(); ++i) ASSERT_NEAR(again[i], first[i], 1e-4f) << "sample " << i;
    // And it now ends 1 s after the second play, not the first.
    render(kRate - 4410 - 100);
    EXPECT_TRUE(effect.getIsPlaying());
    render(200);
    EXPECT_FALSE(effect.getIsPlaying());
}

TEST_F(SoundLoopback, TwoEffectsInOneFrameLeaveOnlyTheSecond) {
    // What the scene does: each effect is loaded into the one effects player
    // and started, so loading the second stops the first.
    ofSoundPlayer effects;
    ASSERT_TRUE(effects.loadSound(soundFixture("beep880_200ms.mp3")));
    effects.setLoop(false);
    effects.play();
    ASSERT_TRUE(effects.loadSound(soundFixture("tone440_1s.mp3")));
    effects.play();
    const Mix mix = render(4410);
    EXPECT_GT(toneLevel(mix, 0, 440), 0.2);
    EXPECT_LT(toneLevel(mix, 0, 880), 0.002);
}

TEST_F(SoundLoopback, StereoChannelsStayApart) {
    ofSoundPlayer music;
    ASSERT_TRUE(music.loadSound(soundFixture("stereo_440_660.mp3")));
    music.play();
    const Mix mix = render(8820);
    EXPECT_GT(toneLevel(mix, 0, 440), 0.4);
    EXPECT_LT(toneLevel(mix, 0, 660), 0.01);
    EXPECT_GT(toneLevel(mix, 1, 660), 0.4);
    EXPECT_LT(toneLevel(mix, 1, 440), 0.01);
}

TEST_F(SoundLoopback, MissingFileLeavesSilence) {
    ofSoundPlayer music;
    ASSERT_NO_FATAL_FAILURE(startLoop(music));
    EXPECT_GT(rms(render(4410)), 0.1);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(music.loadSound("Sound/none-such.mp3"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(music.isLoaded());
    music.setVolume(1.0f);
    music.play();
    EXPECT_FALSE(music.getIsPlaying());
    EXPECT_EQ(mixPeak(render(4410)), 0.0f) << "the sound held before is released too";
}

TEST_F(SoundLoopback, UnloadingOrDestroyingSilencesThePlayer) {
    {
        ofSoundPlayer music;
        ASSERT_NO_FATAL_FAILURE(startLoop(music));
        EXPECT_GT(rms(render(4410)), 0.1);
    }
    EXPECT_EQ(mixPeak(render(4410)), 0.0f) << "destroyed while playing";

    ofSoundPlayer music;
    ASSERT_NO_FATAL_FAILURE(startLoop(music));
    render(100);
    music.unloadSound();
    EXPECT_FALSE(music.isLoaded());
    EXPECT_FALSE(music.getIsPlaying());
    EXPECT_EQ(mixPeak(render(4410)), 0.0f);
    music.play();
    EXPECT_EQ(mixPeak(render(4410)), 0.0f) << "nothing to play";

    music.loadSound(soundFixture("tone440_1s.mp3"));
    music.play();
    music.stop();
    EXPECT_FALSE(music.getIsPlaying());
    EXPECT_EQ(mixPeak(render(4410)), 0.0f) << "stopped";
}
