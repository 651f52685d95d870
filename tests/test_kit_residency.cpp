// Where a picture's bytes are: a picture its owner only draws keeps them in
// its texture alone, one whose pixels were asked for keeps them in memory,
// and textures made a budget's worth at a time show every texel all the same.
#include <gtest/gtest.h>

#include <malloc.h>
#ifdef QM_SANITIZE
// Not every compiler's sanitizer headers declare it; every runtime has it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <cstring>
#include <string>

#include "KitQuad.h"
#include "TestData.h"
#include "TestPng.h"
#include "ofGLContext.h"
#include "ofHeadless.h"
#include "ofMain.h"

namespace {

const int kW = 1024;
const int kH = 768;

Rgba pattern(int x, int y) {
    return Rgba{static_cast<unsigned char>(x * 7), static_cast<unsigned char>(y * 5),
                static_cast<unsigned char>(x ^ y), static_cast<unsigned char>(x % 3 == 0 ? 0 : 100 + y % 150)};
}

// Clear tiles among covered ones, to show a texture's tile coverage.
Rgba tiled(int x, int y) {
    const bool clear = ((x / 32) + (y / 32)) % 3 == 0;
    return Rgba{static_cast<unsigned char>(x), static_cast<unsigned char>(y), 200,
                static_cast<unsigned char>(clear ? 0 : 255)};
}

Rgba clearTexel(int, int) { return Rgba{0, 0, 0, 0}; }

// Bytes wrong against the pattern, of a w x h picture at p.
int wrongBytes(const unsigned char* p, int w, int h, Rgba (*want)(int, int)) {
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba c = want(x, y);
            const unsigned char* q = p + (static_cast<size_t>(y) * w + x) * 4;
            if (q[0] != c.r || q[1] != c.g || q[2] != c.b || q[3] != c.a) ++wrong;
        }
    return wrong;
}

unsigned boundName(ofImage& img) {
    img.getTextureReference().bind();
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &name);
    img.getTextureReference().unbind();
    return static_cast<unsigned>(name);
}

class Residency : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ofHeadlessBegin(kW, kH)) << "no offscreen OpenGL context";
        ofBackground(0, 0, 0, 255);
    }
    void TearDown() override {
        ofDisableAlphaBlending();
        ofHeadlessEnd();
    }
    // The picture drawn alone at the origin with blending off: the frame's
    // first w x h pixels are its texels.
    int wrongOnScreen(ofImage& img, Rgba (*want)(int, int)) {
        ofDisableAlphaBlending();
        ofBackground(0, 0, 0, 255);
        img.draw(0, 0);
        const ofPixels frame = ofHeadlessGrabPixels();
        const int w = static_cast<int>(img.getWidth()), h = static_cast<int>(img.getHeight());
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            const unsigned char* row = frame.getPixels() + static_cast<size_t>(y) * kW * 4;
            for (int x = 0; x < w; ++x) {
                const Rgba c = want(x, y);
                const unsigned char* q = row + static_cast<size_t>(x) * 4;
                if (q[0] != c.r || q[1] != c.g || q[2] != c.b || q[3] != c.a) ++wrong;
            }
        }
        return wrong;
    }
    TempDataDir dir_;
};

}  // namespace

TEST_F(Residency, DrawnOnlyPicturesLeaveTheirBytesToTheTextureAndGetThemBackWhole) {
    const int w = 40, h = 30;
    writeTestPng(dir_.root() + "p.png", w, h, pattern);
    ofImage a, kept;
    a.setDrawnOnly();
    ASSERT_TRUE(a.loadImage("p.png"));
    ASSERT_TRUE(kept.loadImage("p.png"));
    ofImage copy = a;  // before any texture: still one for both
    a.draw(0, 0);
    kept.draw(0, 0);
    EXPECT_FALSE(a.pixelsInMemory());
    EXPECT_TRUE(kept.pixelsInMemory()) << "a picture not said to be drawn only keeps its bytes";
    EXPECT_TRUE(copy.isDrawnOnly());
    EXPECT_EQ(boundName(copy), boundName(a)) << "a copy made a texture of its own";
    EXPECT_FALSE(copy.pixelsInMemory());
    // The picture is still all there to a reader, without its bytes.
    EXPECT_TRUE(a.isAllocated());
    EXPECT_EQ(a.getWidth(), w);
    EXPECT_EQ(a.getHeight(), h);
    EXPECT_EQ(wrongOnScreen(a, pattern), 0);

    // Asked for, the bytes come back as loaded, and stay through more drawing.
    const ofPixels& back = a.getPixelsRef();
    ASSERT_EQ(back.size(), static_cast<size_t>(w * h * 4));
    EXPECT_EQ(wrongBytes(back.getPixels(), w, h, pattern), 0);
    EXPECT_EQ(boundName(a), boundName(copy)) << "the bytes read back made a new texture";
    EXPECT_TRUE(a.pixelsInMemory());
    // The copy was not asked: it does without.
    EXPECT_FALSE(copy.pixelsInMemory());

    // A new load is drawn only again, and a picture assigned keeps its say.
    ASSERT_TRUE(a.loadImage("p.png"));
    a.draw(0, 0);
    EXPECT_FALSE(a.pixelsInMemory());
    kept = a;
    EXPECT_FALSE(kept.isDrawnOnly());
    EXPECT_EQ(wrongOnScreen(kept, pattern), 0);
}

// Before a context goes the textures holding a picture's only bytes read
// them back, and the next context makes its texture of them, whole or a
// budget's worth at a time, and lets them go again; a context that goes
// without leaves a clear picture, with a line.
TEST_F(Residency, DrawnOnlyPicturesOutliveTheirContext) {
    const int w = 100, h = 70;
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    const size_t tenRows = static_cast<size_t>(w) * 4 * 10;
    writeTestPng(dir_.root() + "p.png", w, h, pattern);
    struct Case {
        const char* how;
        size_t budget;
        int callsBeforeDraw;  // to upload in the new context; 0: until none waits
        bool handedBack;
        int calls;  // made to upload before the draw
    };
    const Case cases[] = {
        {"made whole", SIZE_MAX, 0, true, 1},
        {"made in bands", tenRows, 0, true, 7},
        {"drawn after its first band", tenRows, 1, true, 1},
        {"made in bands after a context that went without", tenRows, 0, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ofImage img;
        img.setDrawnOnly();
        ASSERT_TRUE(img.loadImage("p.png"));
        ofTextureUploads uploads;
        auto upload = [&](int upTo) {
            uploads.add(img);
            int calls = 1;
            while (!uploads.upload(c.budget) && calls != upTo && calls < 100) ++calls;
            return calls;
        };
        upload(0);
        ASSERT_FALSE(img.pixelsInMemory());
        if (!c.handedBack) ofGLContextDetached(false);  // as when the player closes the window
        ofHeadlessEnd();
        ASSERT_TRUE(ofHeadlessBegin(kW, kH));
        EXPECT_EQ(ofGLPictureBytesHeldBack(), c.handedBack ? bytes : 0);

        testing::internal::CaptureStderr();
        EXPECT_EQ(upload(c.callsBeforeDraw), c.calls);
        Rgba (*const want)(int, int) = c.handedBack ? pattern : clearTexel;
        EXPECT_EQ(wrongOnScreen(img, want), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("read as clear") != std::string::npos, !c.handedBack) << err;
        EXPECT_TRUE(uploads.upload(c.budget)) << "made when drawn, it still waits";
        EXPECT_EQ(ofGLPictureBytesHeldBack(), 0u) << "the bytes read back stayed after the new texture held them";
        EXPECT_FALSE(img.pixelsInMemory());
        EXPECT_EQ(wrongBytes(img.getPixels(), w, h, want), 0);
    }

    // Asked for before any new texture is made, the picture reads as clear.
    ofImage lost;
    lost.setDrawnOnly();
    ASSERT_TRUE(lost.loadImage("p.png"));
    lost.draw(0, 0);
    ofGLContextDetached(false);
    ofHeadlessEnd();
    ASSERT_TRUE(ofHeadlessBegin(kW, kH));
    testing::internal::CaptureStderr();
    const unsigned char* p = lost.getPixels();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("read as clear"), std::string::npos) << err;
    ASSERT_NE(p, nullptr);
    for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(p[i], 0) << "byte " << i;
}

// A pointer to a picture's pixels stays valid through its upload, drawn
// only or not. The picture is larger than the kit's threshold for blocks
// of their own, so bytes freed behind the pointer are unmapped: reading them
// fails the test here, not only under a sanitizer.
TEST_F(Residency, PixelsHandedOutStayThroughTheUpload) {
    const int w = 1024, h = 300;
    writeTestPng(dir_.root() + "big.png", w, h, pattern);
    struct Case {
        const char* how;
        const unsigned char* (*handOut)(ofImage&);
    };
    const Case cases[] = {
        {"getPixels", [](ofImage& i) -> const unsigned char* { return i.getPixels(); }},
        {"getPixelsRef", [](ofImage& i) { return static_cast<const ofPixels&>(i.getPixelsRef()).getPixels(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ofImage img;
        img.setDrawnOnly();
        ASSERT_TRUE(img.loadImage("big.png"));
        const unsigned char* p = c.handOut(img);
        img.draw(0, 0);
        ASSERT_TRUE(img.pixelsInMemory()) << "bytes let go behind a pointer handed out";
        EXPECT_EQ(wrongBytes(p, w, h, pattern), 0);
        EXPECT_EQ(p, static_cast<const ofPixels&>(img.getPixelsRef()).getPixels());
    }
}

TEST_F(Residency, TexturesMadeABudgetAtATimeShowEveryTexel) {
    const int w = 100, h = 70;
    // A file each: pictures loaded from one file share one texture.
    for (const char* name : {"small.png", "later.png"}) writeTestPng(dir_.root() + name, 10, 10, pattern);
    for (const char* name : {"big.png", "whole.png", "first.png", "second.png"})
        writeTestPng(dir_.root() + name, w, h, tiled);
    ofImage small, big, later, whole;
    for (ofImage* img : {&small, &big, &later}) img->setDrawnOnly();
    ASSERT_TRUE(small.loadImage("small.png"));
    ASSERT_TRUE(big.loadImage("big.png"));
    ASSERT_TRUE(later.loadImage("later.png"));
    ASSERT_TRUE(whole.loadImage("whole.png"));
    ofTextureUploads uploads;
    EXPECT_TRUE(uploads.upload(1 << 20)) << "nothing waits";
    uploads.add(small);
    uploads.add(big);
    uploads.add(later);

    // A budget of ten rows of the big picture: the small one whole and alone
    // (the big one's storage counts whole and has no room beside it), then
    // bands of the big one.
    const size_t budget = 10 * w * 4;
    EXPECT_FALSE(uploads.upload(budget));
    EXPECT_FALSE(small.pixelsInMemory());
    EXPECT_TRUE(big.pixelsInMemory());
    EXPECT_TRUE(later.pixelsInMemory());
    int calls = 1;
    do {
        ++calls;
    } while (!uploads.upload(budget) && calls < 100);
    // Ten rows of the big one in each of seven calls, the other in a call of its own.
    EXPECT_EQ(calls, 9);
    EXPECT_FALSE(big.pixelsInMemory());
    EXPECT_FALSE(later.pixelsInMemory());
    EXPECT_EQ(wrongOnScreen(big, tiled), 0);
    EXPECT_EQ(wrongOnScreen(later, pattern), 0);

    // A texture made in bands knows its clear tiles as one made whole: a
    // sprite quad of each, blended, gives the same frame.
    auto blended = [&](ofImage& img) {
        ofBackground(30, 60, 90, 255);
        ofEnableAlphaBlending();
        ofVbo vbo;
        vbo.setMesh(spriteQuadMesh(0, 0, w, h, 0, 0, 1), GL_DYNAMIC_DRAW);
        img.getTextureReference().bind();
        vbo.draw(GL_TRIANGLE_STRIP, 0, 4);
        img.getTextureReference().unbind();
        return ofHeadlessGrabPixels();
    };
    const ofPixels banded = blended(big), made = blended(whole);
    EXPECT_EQ(0, std::memcmp(banded.getPixels(), made.getPixels(), banded.size()));

    // Drawn before its turn, a texture is made whole then; loaded anew while
    // waiting, it shows the new pixels.
    ofImage first, second;
    first.setDrawnOnly();
    ASSERT_TRUE(first.loadImage("first.png"));
    ASSERT_TRUE(second.loadImage("second.png"));
    uploads.add(first);
    uploads.add(second);
    EXPECT_FALSE(uploads.upload(budget));
    EXPECT_EQ(wrongOnScreen(first, tiled), 0);
    EXPECT_FALSE(first.pixelsInMemory());
    ASSERT_TRUE(second.loadImage("small.png"));
    while (!uploads.upload(budget)) {
    }
    EXPECT_EQ(wrongOnScreen(second, pattern), 0);

    // What drawing made since the last call comes out of the next call's budget.
    writeTestPng(dir_.root() + "drawn.png", w, h, tiled);
    writeTestPng(dir_.root() + "queued.png", 10, 10, pattern);
    ofImage drawn, queued;
    for (ofImage* img : {&drawn, &queued}) img->setDrawnOnly();
    ASSERT_TRUE(drawn.loadImage("drawn.png"));
    ASSERT_TRUE(queued.loadImage("queued.png"));
    uploads.add(queued);
    EXPECT_EQ(wrongOnScreen(drawn, tiled), 0);
    EXPECT_FALSE(uploads.upload(budget)) << "a frame that drew seven calls' worth made more";
    EXPECT_TRUE(queued.pixelsInMemory());
    EXPECT_TRUE(uploads.upload(budget));
    EXPECT_FALSE(queued.pixelsInMemory());
}

// A file loaded again while a picture of it lives, unwritten, is decoded and
// made once for both; a written picture, a rewritten file or a picture gone
// leaves the next load to read the file.
TEST_F(Residency, PicturesLoadedFromOneFileShareOneTexture) {
    const int w = 40, h = 30;
    writeTestPng(dir_.root() + "p.png", w, h, pattern);
    ofImage a, b;
    for (ofImage* img : {&a, &b}) img->setDrawnOnly();
    ASSERT_TRUE(a.loadImage("p.png"));
    ASSERT_TRUE(b.loadImage("p.png"));
    ofTextureUploads uploads;
    uploads.add(a);
    uploads.add(b);
    EXPECT_TRUE(uploads.upload(static_cast<size_t>(w) * h * 4)) << "one picture's bytes made two";
    EXPECT_FALSE(b.pixelsInMemory());
    EXPECT_EQ(boundName(a), boundName(b));
    EXPECT_EQ(wrongOnScreen(b, pattern), 0);
    // Loaded again by the same picture, the file needs nothing new either.
    const unsigned name = boundName(a);
    ASSERT_TRUE(a.loadImage("p.png"));
    uploads.add(a);
    EXPECT_TRUE(uploads.upload(1));
    EXPECT_EQ(boundName(a), name);
    EXPECT_EQ(wrongOnScreen(a, pattern), 0);

    // Asked for its pixels, a picture of a let-go texture gets the file's bytes back.
    ofImage kept;
    ASSERT_TRUE(kept.loadImage("p.png"));
    EXPECT_EQ(wrongBytes(kept.getPixelsRef().getPixels(), w, h, pattern), 0);

    // Written, and its pixels handed out: neither is the file's any more.
    unsigned char* written = kept.getPixels();
    std::memset(written, 255, 4);
    ofImage next;
    ASSERT_TRUE(next.loadImage("p.png"));
    written[4] = 255;  // still writable, and not into the next load's bytes
    EXPECT_EQ(wrongBytes(next.getPixelsRef().getPixels(), w, h, pattern), 0);
    EXPECT_EQ(wrongOnScreen(next, pattern), 0);
    EXPECT_EQ(wrongBytes(kept.getPixels(), w, h, pattern), 2);

    // A rewritten file is read again (of another size, whatever the clock's grain).
    writeTestPng(dir_.root() + "p.png", w, h + 1, tiled);
    ofImage rewritten;
    rewritten.setDrawnOnly();
    ASSERT_TRUE(rewritten.loadImage("p.png"));
    EXPECT_EQ(rewritten.getHeight(), h + 1);
    EXPECT_EQ(wrongOnScreen(rewritten, tiled), 0);
    EXPECT_EQ(wrongOnScreen(a, pattern), 0) << "the older pictures keep what they loaded";

    // With the last load of it gone, the file is read again.
    rewritten.clear();
    ofImage again;
    ASSERT_TRUE(again.loadImage("p.png"));
    EXPECT_EQ(wrongBytes(again.getPixelsRef().getPixels(), w, h + 1, tiled), 0);
}

// Software GL keeps a hold on the textures of the last frame it drew until it
// starts the next one. A new scene's upload queue lets those of the pictures
// it replaced go then, in the loading, rather than in the next frame's drawing.
TEST_F(Residency, ANewUploadQueueFreesTheTexturesOfReplacedPictures) {
    const int side = 2048;  // 16 MB of texture storage
    const size_t storage = static_cast<size_t>(side) * side * 4;
    writeTestPng(dir_.root() + "big.png", side, side, tiled);
    writeTestPng(dir_.root() + "small.png", 10, 10, pattern);
    ofImage big, small;
    big.setDrawnOnly();
    ASSERT_TRUE(big.loadImage("big.png"));
    ASSERT_TRUE(small.loadImage("small.png"));
    // A frame that draws the big picture among others.
    big.draw(0, 0);
    small.draw(0, 0);
    glFinish();
    ASSERT_FALSE(big.pixelsInMemory());
    // The sanitizer's allocator stands in for the system's and keeps its own count.
    auto heapInUse = []() -> size_t {
#ifdef QM_SANITIZE
        return __sanitizer_get_current_allocated_bytes();
#else
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
#endif
    };
    ofTextureUploads uploads;
    big.clear();
    const size_t replaced = heapInUse();
    uploads.clear();
    const size_t freed = replaced - std::min(replaced, heapInUse());
    EXPECT_GE(freed, storage - storage / 16) << freed << " bytes freed";
    // The next frame draws as ever.
    EXPECT_EQ(wrongOnScreen(small, pattern), 0);
}
