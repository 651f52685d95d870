// Pictures in memory: loading PNGs, empty pictures, copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "TestData.h"
#include "TestPng.h"
#include "ofImage.h"
#include "ofPixels.h"

namespace {

Rgba patternPixel(int x, int y) {
    return Rgba{static_cast<unsigned char>(x * 40), static_cast<unsigned char>(y * 50),
                static_cast<unsigned char>(200 - x - y), static_cast<unsigned char>(255 - 30 * x)};
}

// A PNG header whose size says width x height, followed by nothing decodable.
std::string forgedPngHeader(unsigned width, unsigned height) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    s += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (unsigned v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
    s += std::string("\x08\x06\0\0\0", 5);
    s += std::string(4, '\0');  // CRC (wrong, but never reached)
    return s;
}

}  // namespace

TEST(KitPixels, AllocateClearAndEmptyState) {
    ofPixels p;
    EXPECT_FALSE(p.isAllocated());
    EXPECT_EQ(p.getPixels(), nullptr);
    p.allocate(3, 2);
    ASSERT_TRUE(p.isAllocated());
    EXPECT_EQ(p.getWidth(), 3);
    EXPECT_EQ(p.getHeight(), 2);
    EXPECT_EQ(p.getNumChannels(), 4);
    EXPECT_EQ(p.size(), 24u);
    for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p.getPixels()[i], 0);
    p.allocate(0, 5);
    EXPECT_FALSE(p.isAllocated());
    EXPECT_EQ(p.getWidth(), 0);
    EXPECT_EQ(p.getPixels(), nullptr);
}

TEST(KitImage, LoadsRgbaPngTopDownInChannelOrder) {
    TempDataDir dir;
    writeTestPng(dir.root() + "pic.png", 5, 3, patternPixel);
    ofImage img;
    ASSERT_TRUE(img.loadImage("pic.png"));
    EXPECT_EQ(img.getWidth(), 5.0f);
    EXPECT_EQ(img.getHeight(), 3.0f);
    const unsigned char* p = img.getPixels();
    ASSERT_NE(p, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            Rgba want = patternPixel(x, y);
            const unsigned char* got = p + (y * 5 + x) * 4;
            EXPECT_EQ(got[0], want.r) << x << "," << y;
            EXPECT_EQ(got[1], want.g) << x << "," << y;
            EXPECT_EQ(got[2], want.b) << x << "," << y;
            EXPECT_EQ(got[3], want.a) << x << "," << y;
        }
    EXPECT_TRUE(img.getTextureReference().isAllocated());
    EXPECT_EQ(img.getTextureReference().getWidth(), 5.0f);
}

TEST(KitImage, UnreadableFilesLeaveAnEmptyPictureAndSayWhichFile) {
    TempDataDir dir;
    dir.write("broken.png", "\x89PNG\r\n\x1a\nthis is not a picture at all, not even close");
    dir.write("text.png", "hello");
    dir.write("huge.png", forgedPngHeader(200000, 200000));
    dir.write("zero.png", forgedPngHeader(0, 10));
    writeTestPng(dir.root() + "good.png", 2, 2, patternPixel);
    for (const char* name : {"missing.png", "broken.png", "text.png", "huge.png", "zero.png"}) {
        ofImage img;
        ASSERT_TRUE(img.loadImage("good.png"));  // a failed load also empties a loaded picture
        testing::internal::CaptureStderr();
        EXPECT_FALSE(img.loadImage(name)) << name;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(name), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(img.getWidth(), 0.0f) << name;
        EXPECT_EQ(img.getHeight(), 0.0f) << name;
        EXPECT_EQ(img.getPixels(), nullptr) << name;
        EXPECT_FALSE(img.isAllocated()) << name;
        EXPECT_FALSE(img.getTextureReference().isAllocated()) << name;
    }
}

TEST(KitImage, CopiesAreIndependent) {
    TempDataDir dir;
    writeTestPng(dir.root() + "a.png", 4, 4, patternPixel);
    writeTestPng(dir.root() + "b.png", 2, 3, [](int, int) { return Rgba{9, 9, 9, 9}; });
    ofImage a;
    ASSERT_TRUE(a.loadImage("a.png"));
    ofImage copy(a);
    ofImage assigned;
    ASSERT_TRUE(assigned.loadImage("b.png"));
    assigned = a;
    for (ofImage* c : {&copy, &assigned}) {
        ASSERT_EQ(c->getWidth(), 4.0f);
        ASSERT_EQ(c->getHeight(), 4.0f);
        ASSERT_NE(c->getPixels(), a.getPixels());
        EXPECT_EQ(0, std::memcmp(c->getPixels(), a.getPixels(), 64));
        EXPECT_EQ(c->getTextureReference().getWidth(), 4.0f);
    }
    copy.getPixels()[0] = 77;
    EXPECT_NE(a.getPixels()[0], 77);
    a.clear();
    EXPECT_EQ(assigned.getWidth(), 4.0f);
    EXPECT_NE(assigned.getPixels(), nullptr);
    ofImage empty;
    assigned = empty;
    EXPECT_EQ(assigned.getPixels(), nullptr);
    EXPECT_EQ(assigned.getWidth(), 0.0f);
}
