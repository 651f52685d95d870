// Pictures in memory: loading PNGs, empty pictures, copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <png.h>
#include <zlib.h>

#include <functional>
#include <vector>

#include "TestData.h"
#include "TestPng.h"
#include "ofImage.h"
#include "ofPixels.h"

namespace {

// Derives each channel from the coordinates so the pixels of a small picture differ, e.g. (2, 1)
// is (80, 50, 197, 195); the casts wrap modulo 256, so larger pictures repeat values.
Rgba patternPixel(int x, int y) {
    return Rgba{static_cast<unsigned char>(x * 40), static_cast<unsigned char>(y * 50),
                static_cast<unsigned char>(200 - x - y), static_cast<unsigned char>(255 - 30 * x)};
}

// A well-formed PNG whose header says width x height, checksums right, with
// only a hundred bytes of image data after it.
std::string forgedPngHeader(unsigned width, unsigned height) {
    // Writes the low 32 bits of v as four bytes, most significant first, the way PNG stores
    // lengths, sizes and checksums.
    auto be32 = [](unsigned long v) {
        std::string s;
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
        return s;
    };
    // A chunk is its data length, its type, the data, then a CRC-32 over type and data only, so
    // the decoder takes the chunk as intact.
    auto chunk = [&](const char* type, const std::string& data) {
        std::string typed = std::string(type, 4) + data;
        unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
        return be32(data.size()) + typed + be32(crc);
    };
    // A hundred zero bytes compressed with zlib make a valid image stream that holds far less than
    // the header's size needs.
    const std::string rows(100, '\0');
    uLongf packedSize = compressBound(rows.size());
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
             rows.size());
    packed.resize(packedSize);
    // The IHDR data is width and height, then bit depth 8 and colour type 6 (RGBA), with
    // compression, filter and interlace method all 0.
    const std::string header = be32(width) + be32(height) + std::string("\x08\x06\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}


// Writes a PNG of any colour type and bit depth, with an optional palette and
// gamma chunk; rows are given as the file's raw samples.
struct RawPng {
    int colourType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    int width = 0, height = 0;
    // Rows hold raw samples packed at bitDepth, so a row is width × channels × bitDepth / 8 bytes
    // rounded up: three 4-bit grey samples fill 2 bytes.
    std::vector<std::vector<unsigned char>> rows;
    std::vector<png_color> palette;
    std::vector<unsigned char> paletteAlpha;
    int transparentGrey = -1;  // the grey sample tRNS makes clear; -1: none
    double gamma = 0;          // 0: no gAMA chunk
    bool interlaced = false;
};

// A failed fopen returns through ASSERT_NE, so callers wrap this in ASSERT_NO_FATAL_FAILURE to
// stop there too.
void writeRawPng(const std::string& path, const RawPng& png) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp w = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(w);
    png_init_io(w, f);
    png_set_IHDR(w, info, png.width, png.height, png.bitDepth, png.colourType,
                 png.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!png.palette.empty()) png_set_PLTE(w, info, png.palette.data(), static_cast<int>(png.palette.size()));
    if (!png.paletteAlpha.empty())
        png_set_tRNS(w, info, png.paletteAlpha.data(), static_cast<int>(png.paletteAlpha.size()), nullptr);
    // For grey files tRNS carries one key sample instead of alphas: pixels with exactly that value
    // become fully transparent.
    if (png.transparentGrey >= 0) {
        png_color_16 key{};
        key.gray = static_cast<png_uint_16>(png.transparentGrey);
        png_set_tRNS(w, info, nullptr, 0, &key);
    }
    if (png.gamma > 0) png_set_gAMA(w, info, png.gamma);
    png_write_info(w, info);
    // png_set_interlace_handling returns the pass count, 7 for Adam7; each pass is fed every full
    // row, and libpng picks out that pass's pixels.
    const int passes = png.interlaced ? png_set_interlace_handling(w) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (const auto& row : png.rows) png_write_row(w, row.data());
    png_write_end(w, info);
    png_destroy_write_struct(&w, &info);
    std::fclose(f);
}
}  // namespace

// Pixels have four channels by default, so 3 by 2 gives 3 × 2 × 4 = 24 bytes, all zeroed; a zero
// dimension releases the buffer and returns to the empty state.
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

// Rows come top first with channels in R, G, B, A order, so pixel (x, y) starts at (y × 5 + x) ×
// 4, e.g. (4, 2) at 56; a texture of the same width is made even with no context.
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

// Each bad file must fail, print exactly one stderr line naming it, and leave the picture empty,
// texture included.
TEST(KitImage, UnreadableFilesLeaveAnEmptyPictureAndSayWhichFile) {
    TempDataDir dir;
    dir.write("broken.png", "\x89PNG\r\n\x1a\nthis is not a picture at all, not even close");
    dir.write("text.png", "hello");
    dir.write("huge.png", forgedPngHeader(200000, 200000));
    dir.write("zero.png", forgedPngHeader(0, 10));
    // Within the size limit, but far more than a file this short can hold:
    // refused before the decoder allocates a gigabyte for it.
    dir.write("claims-more.png", forgedPngHeader(16000, 16000));
    dir.write("empty.png", "");
    // Writing a file inside folder.png makes folder.png a directory, which is then loaded as if it
    // were a picture.
    dir.write("folder.png/inside.png", "");
    writeTestPng(dir.root() + "good.png", 2, 2, patternPixel);
    writeTestPng(dir.root() + "whole.png", 64, 64, patternPixel);
    std::string whole = dir.read("whole.png");
    // The first half of a valid 64 by 64 file, so it ends inside the image data.
    dir.write("cut.png", whole.substr(0, whole.size() / 2));
    for (const char* name : {"missing.png", "broken.png", "text.png", "huge.png", "zero.png", "claims-more.png",
                             "empty.png", "folder.png", "cut.png"}) {
        ofImage img;
        ASSERT_TRUE(img.loadImage("good.png"));  // a failed load also empties a loaded picture
        testing::internal::CaptureStderr();
        EXPECT_FALSE(img.loadImage(name)) << name;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(name), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // claims-more.png needs 16000 × 16000 × 4 = 1,024,000,000 bytes but holds only a hundred,
        // and the message must say the file is too short.
        if (std::string(name) == "claims-more.png") {
            EXPECT_NE(err.find("too short"), std::string::npos) << err;
        }
        EXPECT_EQ(img.getWidth(), 0.0f) << name;
        EXPECT_EQ(img.getHeight(), 0.0f) << name;
        EXPECT_EQ(img.getPixels(), nullptr) << name;
        EXPECT_FALSE(img.isAllocated()) << name;
        EXPECT_FALSE(img.getTextureReference().isAllocated()) << name;
    }
}

// Copy construction and assignment must both copy the pixels: separate buffers holding the same 4
// × 4 × 4 = 64 bytes, and a texture of the same width.
TEST(KitImage, CopiesAreIndependent) {
    TempDataDir dir;
    writeTestPng(dir.root() + "a.png", 4, 4, patternPixel);
    writeTestPng(dir.root() + "b.png", 2, 3, [](int, int) { return Rgba{9, 9, 9, 9}; });
    ofImage a;
    ASSERT_TRUE(a.loadImage("a.png"));
    ofImage copy(a);
    ofImage assigned;
    // assigned first holds the 2 by 3 picture, so the assignment must replace content of another
    // size.
    ASSERT_TRUE(assigned.loadImage("b.png"));
    assigned = a;
    for (ofImage* c : {&copy, &assigned}) {
        ASSERT_EQ(c->getWidth(), 4.0f);
        ASSERT_EQ(c->getHeight(), 4.0f);
        ASSERT_NE(c->getPixels(), a.getPixels());
        EXPECT_EQ(0, std::memcmp(c->getPixels(), a.getPixels(), 64));
        EXPECT_EQ(c->getTextureReference().getWidth(), 4.0f);
    }
    // Writing to one copy and clearing the source must leave the others unchanged; assigning an
    // empty picture empties the target.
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

// Every case must load as 8-bit RGBA: grey fills r, g and b, missing alpha becomes 255, and the
// gamma chunk must not change the samples.
TEST(KitImage, EveryPngColourTypeComesAsRgbaUntouchedByGamma) {
    TempDataDir dir;
    struct Case {
        const char* name;
        RawPng png;
        std::vector<Rgba> want;  // row by row
    };
    std::vector<Case> cases;
    {
        Case c{"grey.png", {}, {}};
        c.png.colourType = PNG_COLOR_TYPE_GRAY;
        c.png.width = 3, c.png.height = 1;
        c.png.rows = {{0, 128, 255}};
        c.want = {{0, 0, 0, 255}, {128, 128, 128, 255}, {255, 255, 255, 255}};
        cases.push_back(c);
    }
    {
        Case c{"grey-alpha.png", {}, {}};
        c.png.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
        c.png.width = 2, c.png.height = 1;
        c.png.rows = {{10, 0, 200, 99}};
        c.want = {{10, 10, 10, 0}, {200, 200, 200, 99}};
        cases.push_back(c);
    }
    {
        Case c{"rgb.png", {}, {}};
        c.png.colourType = PNG_COLOR_TYPE_RGB;
        c.png.width = 2, c.png.height = 2;
        c.png.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 250, 251, 252}};
        c.want = {{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, {250, 251, 252, 255}};
        cases.push_back(c);
    }
    {
        // Indices 2, 0, 1 pick palette entries and their tRNS alphas: index 2 gives (10, 20, 30)
        // with alpha 128.
        Case c{"palette.png", {}, {}};
        c.png.colourType = PNG_COLOR_TYPE_PALETTE;
        c.png.width = 3, c.png.height = 1;
        c.png.palette = {{255, 0, 0}, {0, 255, 0}, {10, 20, 30}};
        c.png.paletteAlpha = {255, 0, 128};
        c.png.rows = {{2, 0, 1}};
        c.want = {{10, 20, 30, 128}, {255, 0, 0, 255}, {0, 255, 0, 0}};
        cases.push_back(c);
    }
    {
        Case c{"rgba16.png", {}, {}};
        c.png.colourType = PNG_COLOR_TYPE_RGBA;
        c.png.bitDepth = 16;
        c.png.width = 1, c.png.height = 2;
        // 16-bit samples are two bytes, high byte first; here both bytes are equal, so keeping the
        // high byte and rounding agree, unlike in rgb16.png.
        c.png.rows = {{0x12, 0x12, 0x80, 0x80, 0xfe, 0xfe, 0x40, 0x40}, {0, 0, 0xff, 0xff, 0x01, 0x01, 0xff, 0xff}};
        c.want = {{0x12, 0x80, 0xfe, 0x40}, {0, 0xff, 0x01, 0xff}};
        cases.push_back(c);
    }
    {
        // Of 16 bits the high byte is kept, not rounded: 0x12ff is 0x12.
        Case c{"rgb16.png", {}, {}};
        c.png.colourType = PNG_COLOR_TYPE_RGB;
        c.png.bitDepth = 16;
        c.png.width = 2, c.png.height = 1;
        c.png.rows = {{0x12, 0xff, 0x80, 0x01, 0xfe, 0x80, 0x00, 0xff, 0xff, 0x00, 0x7f, 0xc0}};
        c.want = {{0x12, 0x80, 0xfe, 255}, {0x00, 0xff, 0x7f, 255}};
        cases.push_back(c);
    }
    {
        Case c{"grey16.png", {}, {}};
        c.png.colourType = PNG_COLOR_TYPE_GRAY;
        c.png.bitDepth = 16;
        c.png.width = 2, c.png.height = 1;
        c.png.rows = {{0x40, 0xff, 0xff, 0x00}};
        c.want = {{0x40, 0x40, 0x40, 255}, {255, 255, 255, 255}};
        cases.push_back(c);
    }
    {
        // Packed grey samples with one made transparent: 5 and 10 of 15.
        Case c{"grey4-key.png", {}, {}};
        // Bytes 0x5a, 0x50 hold samples 5, 10 and 5 plus a padding nibble; 4-bit values scale by
        // 17, so 5 becomes 85 and 10 becomes 170, and both 5s match the key and get alpha 0.
        c.png.colourType = PNG_COLOR_TYPE_GRAY;
        c.png.bitDepth = 4;
        c.png.transparentGrey = 5;
        c.png.width = 3, c.png.height = 1;
        c.png.rows = {{0x5a, 0x50}};
        c.want = {{85, 85, 85, 0}, {170, 170, 170, 255}, {85, 85, 85, 0}};
        cases.push_back(c);
    }
    {
        // Big enough for every pass to hold pixels, odd so the last ones are short.
        Case c{"interlaced.png", {}, {}};
        c.png.interlaced = true;
        c.png.width = 11, c.png.height = 9;
        for (int y = 0; y < c.png.height; ++y) {
            std::vector<unsigned char> row;
            for (int x = 0; x < c.png.width; ++x) {
                // x % 6 keeps red at most 200, while subtracting x from alpha keeps every column
                // of a row distinct.
                const Rgba p = patternPixel(x % 6, y);
                row.insert(row.end(), {p.r, p.g, p.b, static_cast<unsigned char>(p.a - x)});
                c.want.push_back({p.r, p.g, p.b, static_cast<unsigned char>(p.a - x)});
            }
            c.png.rows.push_back(row);
        }
        cases.push_back(c);
    }
    {
        Case c{"gamma.png", {}, {}};
        c.png.width = 2, c.png.height = 1;
        // A gamma of 0.8 is recorded, yet the expected pixels equal the raw samples, so the loader
        // must not correct for it.
        c.png.gamma = 0.8;
        c.png.rows = {{100, 150, 200, 255, 30, 60, 90, 120}};
        c.want = {{100, 150, 200, 255}, {30, 60, 90, 120}};
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(writeRawPng(dir.root() + c.name, c.png));
        ofImage img;
        ASSERT_TRUE(img.loadImage(c.name)) << c.name;
        ASSERT_EQ(img.getWidth(), static_cast<float>(c.png.width)) << c.name;
        ASSERT_EQ(img.getHeight(), static_cast<float>(c.png.height)) << c.name;
        for (size_t i = 0; i < c.want.size(); ++i) {
            const unsigned char* p = img.getPixels() + i * 4;
            EXPECT_EQ(p[0], c.want[i].r) << c.name << " pixel " << i;
            EXPECT_EQ(p[1], c.want[i].g) << c.name << " pixel " << i;
            EXPECT_EQ(p[2], c.want[i].b) << c.name << " pixel " << i;
            EXPECT_EQ(p[3], c.want[i].a) << c.name << " pixel " << i;
        }
    }
}

TEST(KitImage, AFailedLoadLeavesCopiesOfThePictureAlone) {
    // The decoder writes into the picture's own bytes as it goes: a file cut
    // inside its image data must not reach a copy sharing them.
    TempDataDir dir;
    writeTestPng(dir.root() + "whole.png", 64, 64, patternPixel);
    writeTestPng(dir.root() + "other.png", 64, 64,
                 [](int x, int y) { return Rgba{1, 2, 3, static_cast<unsigned char>(x + y)}; });
    const std::string other = dir.read("other.png");
    // Three quarters of the other file ends inside its image data, so decoding gets partway before
    // it fails.
    dir.write("cut.png", other.substr(0, other.size() * 3 / 4));
    ofImage reference;
    ASSERT_TRUE(reference.loadImage("whole.png"));
    ofImage picture;
    ASSERT_TRUE(picture.loadImage("whole.png"));
    ofImage copy(picture);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(picture.loadImage("cut.png"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(picture.isAllocated());
    ASSERT_EQ(copy.getWidth(), 64.0f);
    // 64 × 64 × 4 = 16384 bytes: the whole copy must still match a picture that never saw the cut
    // file.
    EXPECT_EQ(0, std::memcmp(copy.getPixels(), reference.getPixels(), 64 * 64 * 4));
}

TEST(KitImage, DamageOutsideThePictureLoadsWithoutAWord) {
    // A text chunk with a wrong checksum is dropped; the picture is whole and
    // the decoder's own warning stays off the console.
    TempDataDir dir;
    writeTestPng(dir.root() + "good.png", 3, 2, patternPixel);
    std::string png = dir.read("good.png");
    // The 8 signature bytes plus the IHDR chunk's 25 (4 length, 4 type, 13 data and 4 CRC) put the
    // text chunk right after the header.
    const size_t afterHeader = 8 + 25;
    // Length 0x0d = 13 covers "Comment", its zero separator and "hello"; with the length, the type
    // and the four zero CRC bytes the chunk is 25 bytes, and that CRC does not match.
    png.insert(afterHeader, std::string("\0\0\0\x0d" "tEXt" "Comment\0hello" "\0\0\0\0", 25));
    dir.write("noted.png", png);
    testing::internal::CaptureStderr();
    ofImage img;
    const bool loaded = img.loadImage("noted.png");
    // The capture is read before the ASSERT below, so the capture ends even when the load fails.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(img.getWidth(), 3.0f);
    const Rgba want = patternPixel(2, 1);
    // Pixel (2, 1) of a 3-wide picture starts at (1 × 3 + 2) × 4 = 20.
    const unsigned char* p = img.getPixels() + (1 * 3 + 2) * 4;
    EXPECT_EQ(p[0], want.r);
    EXPECT_EQ(p[1], want.g);
    EXPECT_EQ(p[2], want.b);
    EXPECT_EQ(p[3], want.a);
}
