// The game's generated sounds, read back through the kit's decoder from the
// built data folder: length, clipping, clean edges, loop seams and levels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestData.h"
#include "ofSoundDecoder.h"

namespace {

struct SoundFile {
    const char* path;
    double minSeconds;
    double maxSeconds;
    double loopSeconds;  // a music loop's exact length; 0 for an effect
};

const SoundFile kEffects[] = {
    {"Sound/sword.mp3", 0.1, 1.0, 0.0},
    {"Sound/yelbor_get_hit.mp3", 0.1, 1.0, 0.0},
    {"Sound/door_open.mp3", 0.1, 1.0, 0.0},
    {"Sound/potion_take.mp3", 0.1, 1.0, 0.0},
    {"Sound/menu_select.mp3", 0.1, 1.0, 0.0},
};
const SoundFile kMusic[] = {
    {"Sound/Music/mainmenu_theme.mp3", 60.0, 120.0, 96.0},
    {"Sound/Music/tech01_theme.mp3", 60.0, 120.0, 96.0},
    {"Sound/Music/core_theme.mp3", 60.0, 120.0, 96.0},
    {"Sound/Music/yard_theme.mp3", 60.0, 120.0, 96.0},
};

constexpr int kRate = 44100;
constexpr int kMs = kRate / 1000;

ofDecodedSound decode(const SoundFile& f) {
    ofDecodedSound s;
    EXPECT_TRUE(ofDecodeSoundFile(builtDataPath(f.path), s))
        << f.path << " missing or unreadable: the full build renders it";
    return s;
}

long frameCount(const ofDecodedSound& s) { return s.channels ? static_cast<long>(s.samples.size()) / s.channels : 0; }
int at(const ofDecodedSound& s, long frame, int channel) { return s.samples[frame * s.channels + channel]; }

int peakOf(const ofDecodedSound& s, long from, long frames) {
    int m = 0;
    for (long i = from; i < from + frames; ++i)
        for (int c = 0; c < s.channels; ++c) m = std::max(m, std::abs(at(s, i, c)));
    return m;
}

double db(double v) { return 20.0 * std::log10(std::max(v, 1e-9) / 32768.0); }

double rmsDb(const ofDecodedSound& s, long from, long frames) {
    double sum = 0.0;
    for (long i = from; i < from + frames; ++i)
        for (int c = 0; c < s.channels; ++c) sum += static_cast<double>(at(s, i, c)) * at(s, i, c);
    return db(std::sqrt(sum / (static_cast<double>(frames) * s.channels)));
}

// RMS over the 10 ms blocks louder than -50 dBFS: the part of an effect one
// hears, without its quiet ends.
double activeRmsDb(const ofDecodedSound& s) {
    const long block = 10 * kMs;
    double sum = 0.0;
    long count = 0;
    for (long b = 0; b + block <= frameCount(s); b += block) {
        if (rmsDb(s, b, block) <= -50.0) continue;
        for (long i = b; i < b + block; ++i)
            for (int c = 0; c < s.channels; ++c) sum += static_cast<double>(at(s, i, c)) * at(s, i, c);
        count += block * s.channels;
    }
    return count ? db(std::sqrt(sum / count)) : -200.0;
}

class GameSound : public ::testing::TestWithParam<SoundFile> {};

TEST_P(GameSound, DecodesAtItsLengthWithoutClipping) {
    const SoundFile f = GetParam();
    const ofDecodedSound s = decode(f);
    ASSERT_FALSE(s.samples.empty());
    EXPECT_EQ(s.sampleRate, kRate);
    EXPECT_EQ(s.channels, 2);
    const double seconds = static_cast<double>(frameCount(s)) / s.sampleRate;
    EXPECT_GE(seconds, f.minSeconds);
    EXPECT_LE(seconds, f.maxSeconds);
    if (f.loopSeconds > 0.0) {
        // Gapless decoding gives back exactly the loop: a frame more or less
        // and the track stutters at every pass.
        EXPECT_EQ(frameCount(s), std::lround(f.loopSeconds * kRate));
    }
    const int peak = peakOf(s, 0, frameCount(s));
    EXPECT_LT(peak, 32700) << "clipped";
    EXPECT_GT(db(peak), -12.0) << "far too quiet";
}

TEST_P(GameSound, JoinsOrEndsWithoutAClick) {
    const SoundFile f = GetParam();
    const ofDecodedSound s = decode(f);
    const long n = frameCount(s);
    ASSERT_GT(n, 20 * kMs);
    if (f.loopSeconds == 0.0) {
        // An effect starts and ends in silence.
        EXPECT_LT(peakOf(s, 0, kMs), 330) << "click at the start";
        EXPECT_LT(peakOf(s, n - kMs, kMs), 330) << "click at the end";
        return;
    }
    // Across the seam the step from the last sample to the first is no
    // larger than the steps within the millisecond on either side.
    for (int c = 0; c < s.channels; ++c) {
        int local = 0;
        for (long i = n - kMs; i < n - 1; ++i) local = std::max(local, std::abs(at(s, i + 1, c) - at(s, i, c)));
        for (long i = 0; i < kMs; ++i) local = std::max(local, std::abs(at(s, i + 1, c) - at(s, i, c)));
        const int jump = std::abs(at(s, 0, c) - at(s, n - 1, c));
        EXPECT_LE(jump, local * 3 / 2 + 32) << "channel " << c;
    }
    // And neither side is a gap of silence.
    EXPECT_GT(rmsDb(s, 0, 5 * kMs), -60.0);
    EXPECT_GT(rmsDb(s, n - 5 * kMs, 5 * kMs), -60.0);
}

std::string fileName(const ::testing::TestParamInfo<SoundFile>& info) {
    std::string name = info.param.path;
    name = name.substr(name.rfind('/') + 1);
    return name.substr(0, name.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Effects, GameSound, ::testing::ValuesIn(kEffects), fileName);
INSTANTIATE_TEST_SUITE_P(Music, GameSound, ::testing::ValuesIn(kMusic), fileName);

TEST(GameSoundLevels, EffectsMatchEachOtherAndTheMusicSitsALittleBelow) {
    std::vector<double> effects;
    for (const SoundFile& f : kEffects) effects.push_back(activeRmsDb(decode(f)));
    const auto [lo, hi] = std::minmax_element(effects.begin(), effects.end());
    EXPECT_LT(*hi - *lo, 4.0) << "effects' levels differ";
    for (const SoundFile& f : kMusic) {
        const ofDecodedSound s = decode(f);
        const double music = rmsDb(s, 0, frameCount(s));
        EXPECT_LT(music, *lo - 2.0) << f.path << " louder than the effects";
        EXPECT_GT(music, *lo - 12.0) << f.path << " buried under the effects";
    }
}

}  // namespace
