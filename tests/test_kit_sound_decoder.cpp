// Decoding whole MP3 files into 16-bit samples.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "TestData.h"
#include "TestSound.h"
#include "ofSoundDecoder.h"

namespace {

// Samples are interleaved, so one channel is read by starting at its index and stepping by the
// channel count; dividing by 32768 scales 16-bit full scale to 1.0, and a sound with no samples
// gives 0.
double rms(const ofDecodedSound& s, int channel) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = channel; i < s.samples.size(); i += s.channels, ++n)
        sum += double(s.samples[i]) * s.samples[i];
    return n ? std::sqrt(sum / n) / 32768.0 : 0;
}

}  // namespace

TEST(SoundDecoder, DecodesWholeFileGapless) {
    struct Case {
        const char* file;
        int channels;
        size_t frames;
    };
    // Gapless decoding drops the encoder's delay and padding: the frame
    // count is the synthesised length exactly.
    const Case cases[] = {
        {"tone440_1s.mp3", 1, 44100},
        {"beep880_200ms.mp3", 1, 8820},
        {"stereo_440_660.mp3", 2, 22050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ofDecodedSound s;
        ASSERT_TRUE(ofDecodeSoundFile(soundFixture(c.file), s));
        EXPECT_EQ(s.sampleRate, 44100);
        EXPECT_EQ(s.channels, c.channels);
        // Samples count every channel: the stereo case's 22050 frames make 44100 samples.
        EXPECT_EQ(s.samples.size(), c.frames * c.channels);
        // A sine at half scale has an RMS of 0.5/sqrt(2).
        for (int ch = 0; ch < c.channels; ++ch) EXPECT_NEAR(rms(s, ch), 0.3536, 0.02);
    }
}

TEST(SoundDecoder, PathsAndBrokenFiles) {
    TempDataDir dir;
    std::ifstream in(soundFixture("tone440_1s.mp3"), std::ios::binary);
    // The extra parentheses around the first iterator keep this a string built from the whole
    // file, not a function declaration.
    const std::string mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(mp3.size(), 1000u);
    dir.write("sounds/tone.mp3", mp3);
    dir.write("sounds/empty.mp3", "");
    dir.write("sounds/text.mp3", std::string(4000, 'x'));

    ofDecodedSound s;
    EXPECT_TRUE(ofDecodeSoundFile("sounds/tone.mp3", s)) << "paths are relative to the data folder";
    EXPECT_EQ(s.samples.size(), 44100u);

    // A missing file, an empty one, non-MP3 bytes and a directory must each fail, and must clear
    // the result the earlier successful decode left in s, down to zero channels and rate.
    for (const char* bad : {"sounds/none-such.mp3", "sounds/empty.mp3", "sounds/text.mp3", "sounds"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ofDecodeSoundFile(bad, s));
        EXPECT_TRUE(s.samples.empty());
        EXPECT_EQ(s.channels, 0);
        EXPECT_EQ(s.sampleRate, 0);
    }
}
