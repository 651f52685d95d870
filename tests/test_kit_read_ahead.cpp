// Reading ahead: a load after ofReadAhead gives exactly what it gives without
// it, a file changed in between is read again, and a file that cannot be read
// fails the load as before.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "TestData.h"
#include "TestPng.h"
#include "TestSound.h"
#include "ofImage.h"
#include "ofReadAhead.h"
#include "ofSoundDecoder.h"

namespace {

Rgba pattern(int x, int y) {
    return {static_cast<unsigned char>(x * 9), static_cast<unsigned char>(y * 5), static_cast<unsigned char>(x ^ y),
            static_cast<unsigned char>(255 - x)};
}

bool samePicture(ofImage& a, ofImage& b) {
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight() &&
           a.getPixelsRef().size() == b.getPixelsRef().size() &&
           std::memcmp(a.getPixels(), b.getPixels(), a.getPixelsRef().size()) == 0;
}

// A later change time, whatever the clock's resolution.
void touchLater(const std::string& path) {
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += 5;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

TEST(KitReadAhead, LoadsGiveWhatTheyGiveWithoutIt) {
    TempDataDir dir;
    writeTestPng(dir.root() + "a.png", 40, 30, pattern);
    writeTestPng(dir.root() + "b.png", 7, 90, pattern);
    ofImage plainA, plainB;
    ASSERT_TRUE(plainA.loadImage("a.png"));
    ASSERT_TRUE(plainB.loadImage("b.png"));
    ofDecodedSound plainTone;
    ASSERT_TRUE(ofDecodeSoundFile(soundFixture("tone440_1s.mp3"), plainTone));

    ofReadAhead({"a.png", "b.png", "missing.png"}, {soundFixture("tone440_1s.mp3")});
    ofImage a, b, missing;
    // In another order than read ahead, and one not read ahead at all.
    EXPECT_TRUE(b.loadImage("b.png"));
    EXPECT_TRUE(a.loadImage("a.png"));
    EXPECT_FALSE(missing.loadImage("missing.png"));
    EXPECT_FALSE(missing.isAllocated());
    EXPECT_TRUE(samePicture(a, plainA));
    EXPECT_TRUE(samePicture(b, plainB));
    ofDecodedSound tone;
    ASSERT_TRUE(ofDecodeSoundFile(soundFixture("tone440_1s.mp3"), tone));
    EXPECT_EQ(tone.samples, plainTone.samples);
    EXPECT_EQ(tone.sampleRate, plainTone.sampleRate);
    EXPECT_EQ(tone.channels, plainTone.channels);
    // Taken once: a second load decodes the file again, to the same picture.
    ofImage again;
    EXPECT_TRUE(again.loadImage("a.png"));
    EXPECT_TRUE(samePicture(again, plainA));
}

TEST(KitReadAhead, AFileChangedMeanwhileIsReadAgain) {
    TempDataDir dir;
    writeTestPng(dir.root() + "p.png", 20, 20, pattern);
    ofReadAhead({"p.png"}, {});
    writeTestPng(dir.root() + "p.png", 12, 8, [](int, int) { return Rgba{1, 2, 3, 4}; });
    touchLater(dir.root() + "p.png");
    ofImage p;
    ASSERT_TRUE(p.loadImage("p.png"));
    EXPECT_EQ(p.getWidth(), 12.0f);
    EXPECT_EQ(p.getPixels()[2], 3);
}

TEST(KitReadAhead, AFileReplacedBySameSizeOneIsReadAgain) {
    // The picture is decoded ahead, then its file replaced by one of the same
    // size; only its times or its inode tell the two apart.
    enum Replace { InPlaceLaterTime, RenamedOverSameTime };
    for (Replace how : {InPlaceLaterTime, RenamedOverSameTime}) {
        SCOPED_TRACE(how == InPlaceLaterTime ? "rewritten in place" : "renamed over with the old time");
        TempDataDir dir;
        const std::string path = dir.root() + "p.png";
        writeTestPng(path, 16, 16, [](int, int) { return Rgba{10, 20, 30, 255}; });
        writeTestPng(dir.root() + "new.png", 16, 16, [](int, int) { return Rgba{90, 80, 70, 255}; });
        const std::string replacement = dir.read("new.png");
        ASSERT_EQ(replacement.size(), dir.read("p.png").size());
        struct stat old;
        ASSERT_EQ(stat(path.c_str(), &old), 0);

        // Decoded here and now, so the old bytes are what was read ahead.
        for (const auto& job : ofImageReadAheadJobs({"p.png"})) job->finish();
        if (how == InPlaceLaterTime) {
            dir.write("p.png", replacement);
            struct timespec times[2] = {old.st_atim, old.st_mtim};
            times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        } else {
            struct timespec times[2] = {old.st_atim, old.st_mtim};
            ASSERT_EQ(utimensat(AT_FDCWD, (dir.root() + "new.png").c_str(), times, 0), 0);
            ASSERT_EQ(rename((dir.root() + "new.png").c_str(), path.c_str()), 0);
        }
        ofImage p;
        ASSERT_TRUE(p.loadImage("p.png"));
        EXPECT_EQ(p.getPixels()[0], 90);
    }
}
