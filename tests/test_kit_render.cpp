// Drawing offscreen and reading the pixels back: pictures, quads, blending,
// the camera and text land where and how the game expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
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

struct Px {
    int r, g, b, a;
};

class Render : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ofHeadlessBegin(kW, kH)) << "no offscreen OpenGL context";
        ofBackground(0, 0, 0, 255);
    }
    void TearDown() override {
        ofSetColor(255, 255, 255);
        ofDisableAlphaBlending();
        ofHeadlessEnd();
    }
    void grab() { frame_ = ofHeadlessGrabPixels(); }
    // Loads a w x h picture of one colour, written into the test's data folder.
    void loadFlat(ofImage& img, const std::string& name, int w, int h, Rgba colour) {
        writeTestPng(dir_.root() + name, w, h, [colour](int, int) { return colour; });
        ASSERT_TRUE(img.loadImage(name));
    }
    Px at(int x, int y) const {
        const unsigned char* p = frame_.getPixels() + (static_cast<size_t>(y) * frame_.getWidth() + x) * 4;
        return Px{p[0], p[1], p[2], p[3]};
    }
    void expectPx(int x, int y, Px want, int tolerance = 1) const {
        Px got = at(x, y);
        EXPECT_NEAR(got.r, want.r, tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(got.g, want.g, tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(got.b, want.b, tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(got.a, want.a, tolerance) << "at " << x << "," << y;
    }

    TempDataDir dir_;
    ofPixels frame_;
};

}  // namespace

TEST_F(Render, BackgroundClearsTheWholeTarget) {
    ofBackground(20, 30, 40, 255);
    grab();
    ASSERT_EQ(frame_.getWidth(), kW);
    ASSERT_EQ(frame_.getHeight(), kH);
    expectPx(0, 0, {20, 30, 40, 255}, 0);
    expectPx(kW - 1, kH - 1, {20, 30, 40, 255}, 0);
    EXPECT_EQ(ofGetCurrentViewport().width, kW);
}

namespace {

Rgba texel(int x, int y) {
    return Rgba{static_cast<unsigned char>(20 + x * 30), static_cast<unsigned char>(10 + y * 40),
                static_cast<unsigned char>(100 + x + y), static_cast<unsigned char>(255 - 20 * x)};
}

}  // namespace

TEST_F(Render, PictureThroughTheCameraLandsTexelForTexel) {
    writeTestPng(dir_.root() + "pic.png", 8, 6, texel);
    ofImage img;
    ASSERT_TRUE(img.loadImage("pic.png"));
    ofCamera cam;
    cam.setupPerspective(true, 60, 0, 0);
    // The view's centre moves with the camera: scene (300, 150) shows at window (100, 50).
    cam.setPosition(512 + 200, 384 + 100, cam.getPosition().z);
    cam.begin(ofGetCurrentViewport());
    img.draw(300, 150);
    cam.end();
    grab();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            Rgba t = texel(x, y);
            expectPx(100 + x, 50 + y, {t.r, t.g, t.b, t.a}, 0);
        }
    expectPx(99, 50, {0, 0, 0, 255}, 0);
    expectPx(108, 50, {0, 0, 0, 255}, 0);
    expectPx(100, 49, {0, 0, 0, 255}, 0);
    expectPx(100, 56, {0, 0, 0, 255}, 0);
}

TEST_F(Render, SpriteQuadBlendsTexelsByVertexAlpha) {
    writeTestPng(dir_.root() + "sheet.png", 16, 4, [](int x, int) {
        return x < 8 ? Rgba{200, 100, 0, 255} : Rgba{0, 0, 250, 255};
    });
    ofImage sheet;
    ASSERT_TRUE(sheet.loadImage("sheet.png"));
    ofBackground(0, 100, 0, 255);
    ofEnableAlphaBlending();
    ofVbo vbo;
    // The second 8x4 frame, at half opacity, moved by the matrix stack.
    vbo.setMesh(spriteQuadMesh(0, 0, 8, 4, 8, 0, 0.5f), GL_DYNAMIC_DRAW);
    ofCamera cam;
    cam.setupPerspective();
    cam.begin(ofGetCurrentViewport());
    glPushMatrix();
    glTranslatef(40, 30, 0);
    sheet.getTextureReference().bind();
    vbo.draw(GL_TRIANGLE_STRIP, 0, 4);
    sheet.getTextureReference().unbind();
    glPopMatrix();
    cam.end();
    grab();
    expectPx(40, 30, {0, 50, 125, 191}, 2);
    expectPx(47, 33, {0, 50, 125, 191}, 2);
    expectPx(48, 30, {0, 100, 0, 255}, 0);
    expectPx(39, 30, {0, 100, 0, 255}, 0);
}

TEST_F(Render, TintMultipliesPicturesAndVertexColours) {
    ofImage img;
    ASSERT_NO_FATAL_FAILURE(loadFlat(img, "grey.png", 4, 4, Rgba{200, 200, 200, 255}));
    ofVbo vbo;
    vbo.setMesh(spriteQuadMesh(20, 0, 4, 4, 0, 0, 1), GL_STATIC_DRAW);
    ofSetColor(255, 128, 0);
    img.draw(0, 0);
    img.getTextureReference().bind();
    vbo.draw(GL_TRIANGLE_STRIP, 0, 4);
    img.getTextureReference().unbind();
    ofSetColor(255, 255, 255);
    img.draw(40, 0);
    grab();
    expectPx(1, 1, {200, 100, 0, 255}, 1);
    expectPx(21, 1, {200, 100, 0, 255}, 1);
    expectPx(41, 1, {200, 200, 200, 255}, 0);
}

TEST_F(Render, DrawSubsectionShowsThatPartUnscaled) {
    writeTestPng(dir_.root() + "pic.png", 8, 6, texel);
    ofImage img;
    ASSERT_TRUE(img.loadImage("pic.png"));
    img.drawSubsection(10, 20, 3, 2, 4, 3);
    img.drawSubsection(30, 20, 5, 6, 0, 0);
    grab();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            Rgba t = texel(4 + x, 3 + y);
            expectPx(10 + x, 20 + y, {t.r, t.g, t.b, t.a}, 0);
        }
    expectPx(13, 20, {0, 0, 0, 255}, 0);
    expectPx(10, 22, {0, 0, 0, 255}, 0);
    Rgba corner = texel(4, 5);
    expectPx(34, 25, {corner.r, corner.g, corner.b, corner.a}, 0);
    expectPx(35, 25, {0, 0, 0, 255}, 0);
}

TEST_F(Render, DrawSubsectionShowsOnlyWhatLiesInsideThePicture) {
    writeTestPng(dir_.root() + "pic.png", 8, 6, texel);
    ofImage img;
    ASSERT_TRUE(img.loadImage("pic.png"));
    struct Case {
        const char* what;
        float w, h, sx, sy;
    };
    // A bar's width is health x 4.925 + 33: health -10 gives -16.25.
    const Case cases[] = {
        {"negative width", -16.25f, 6, 0, 0},
        {"negative height", 8, -3, 0, 0},
        {"wider and taller than the picture", 20, 10, 0, 0},
        {"corner left of and above the picture", 6, 5, -3, -2},
        {"corner past the right edge", 4, 6, 9, 0},
        {"corner below the picture", 4, 3, 0, 7},
        {"part reaching past the bottom right", 6, 6, 5, 4},
    };
    const int x = 100, y = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ofBackground(0, 0, 0, 255);
        img.drawSubsection(x, y, c.w, c.h, c.sx, c.sy);
        grab();
        for (int py = y - 12; py < y + 24; ++py)
            for (int px = x - 12; px < x + 32; ++px) {
                const float u = px - x + c.sx, v = py - y + c.sy;
                const bool inRect = px >= x && py >= y && px < x + c.w && py < y + c.h;
                const bool inPicture = u >= 0 && v >= 0 && u < 8 && v < 6;
                if (inRect && inPicture) {
                    Rgba t = texel(static_cast<int>(u), static_cast<int>(v));
                    expectPx(px, py, {t.r, t.g, t.b, t.a}, 0);
                } else {
                    expectPx(px, py, {0, 0, 0, 255}, 0);
                }
            }
    }
}

TEST_F(Render, VertexBufferDrawsWhatItsMeshHeld) {
    ofVbo vbo;
    ofMesh m;
    const ofVec3f pos[4] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    for (int k = 0; k < 4; ++k) {
        m.addVertex(pos[k]);
        m.addColor(ofFloatColor(1, 0, 0, 1));
    }
    // A second quad in the same arrays, to check first and count.
    for (int k = 0; k < 4; ++k) {
        m.addVertex(ofVec3f(pos[k].x + 20, pos[k].y, 0));
        m.addColor(ofFloatColor(0, 0, 1, 1));
    }
    vbo.setMesh(m, GL_STATIC_DRAW);
    vbo.draw(GL_TRIANGLE_STRIP, 4, 4);
    grab();
    expectPx(25, 5, {0, 0, 255, 255}, 0);
    expectPx(5, 5, {0, 0, 0, 255}, 0);

    // Replacing the data in place: same size, new colours and places.
    ofBackground(0, 0, 0, 255);
    ofMesh moved;
    for (int k = 0; k < 8; ++k) {
        moved.addVertex(ofVec3f(m.getVertices()[k].x + 100, m.getVertices()[k].y + 100, 0));
        moved.addColor(ofFloatColor(0, 1, 0, 1));
    }
    vbo.setMesh(moved, GL_STATIC_DRAW);
    ofVbo copy = vbo;
    vbo = ofVbo();
    copy.draw(GL_TRIANGLE_STRIP, 0, 8);
    grab();
    expectPx(105, 105, {0, 255, 0, 255}, 0);
    expectPx(125, 105, {0, 255, 0, 255}, 0);
    expectPx(5, 5, {0, 0, 0, 255}, 0);
}

TEST_F(Render, CopyKeepsItsPixelsWhenTheOriginalReloads) {
    ofImage a, b;
    ASSERT_NO_FATAL_FAILURE(loadFlat(a, "a.png", 4, 4, Rgba{255, 0, 0, 255}));
    ASSERT_NO_FATAL_FAILURE(loadFlat(b, "b.png", 4, 4, Rgba{0, 0, 255, 255}));
    b.draw(0, 0);  // b's texture now exists on the GL side
    b = a;         // and must show a's pixels from now on
    ASSERT_TRUE(a.loadImage("b.png"));
    b.draw(10, 0);
    a.draw(20, 0);
    grab();
    expectPx(11, 1, {255, 0, 0, 255}, 0);
    expectPx(21, 1, {0, 0, 255, 255}, 0);
}

namespace {
Rgba patternAt(int x, int y) {
    return Rgba{static_cast<unsigned char>(x * 6), static_cast<unsigned char>(y * 8),
                static_cast<unsigned char>(x + y), static_cast<unsigned char>(x % 3 == 0 ? 0 : 200 + y)};
}

unsigned boundName(ofImage& img) {
    img.getTextureReference().bind();
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &name);
    img.getTextureReference().unbind();
    return static_cast<unsigned>(name);
}
}  // namespace

// Drawn pictures keep their bytes in their texture only, and copies share it:
// what a reader asks for must still be every byte as loaded.
TEST_F(Render, PictureBytesInTheTextureComeBackWholeAndCopiesShareIt) {
    const int w = 40, h = 30;
    writeTestPng(dir_.root() + "p.png", w, h, patternAt);
    ofImage a, held;
    ASSERT_TRUE(a.loadImage("p.png"));
    ASSERT_TRUE(held.loadImage("p.png"));
    const unsigned char* early = held.getPixels();  // handed out: must stay valid
    a.draw(0, 0);
    held.draw(50, 0);
    ofImage b = a;
    EXPECT_EQ(boundName(a), boundName(b)) << "a copy made a texture of its own";

    const ofPixels& back = a.getPixelsRef();
    ASSERT_TRUE(back.isAllocated());
    ASSERT_EQ(back.size(), static_cast<size_t>(w * h * 4));
    int wrong = 0, wrongHeld = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba want = patternAt(x, y);
            const unsigned char* p = back.getPixels() + (y * w + x) * 4;
            const unsigned char* q = early + (y * w + x) * 4;
            if (p[0] != want.r || p[1] != want.g || p[2] != want.b || p[3] != want.a) ++wrong;
            if (q[0] != want.r || q[1] != want.g || q[2] != want.b || q[3] != want.a) ++wrongHeld;
        }
    EXPECT_EQ(wrong, 0) << "bytes read back from the texture";
    EXPECT_EQ(wrongHeld, 0) << "bytes behind a pointer handed out before drawing";

    // Writing a copy gives it bytes and a texture of its own; the original stays.
    unsigned char* bytes = b.getPixels();
    bytes[0] = 255, bytes[1] = 255, bytes[2] = 255, bytes[3] = 255;
    EXPECT_NE(boundName(a), boundName(b));
    ofEnableAlphaBlending();
    ofBackground(0, 0, 0, 255);
    a.draw(0, 0);
    b.draw(100, 0);
    grab();
    expectPx(0, 0, {0, 0, 0, 255}, 0);  // clear in a
    expectPx(100, 0, {255, 255, 255, 255}, 0);
    // a's own texel at alpha 200 over black, in both (the target keeps blended alpha)
    expectPx(101, 0, {5, 0, 1, 212}, 1);
    expectPx(1, 0, {5, 0, 1, 212}, 1);
}

TEST_F(Render, PicturesAndBuffersSurviveANewContext) {
    ofImage img;
    ASSERT_NO_FATAL_FAILURE(loadFlat(img, "a.png", 4, 4, Rgba{255, 0, 0, 255}));
    ofVbo vbo;
    vbo.setMesh(spriteQuadMesh(10, 0, 4, 4, 0, 0, 1), GL_STATIC_DRAW);
    img.draw(0, 0);
    vbo.draw(GL_TRIANGLE_STRIP, 0, 4);
    ofHeadlessEnd();
    img.draw(0, 0);  // no context: nothing happens
    ASSERT_TRUE(ofHeadlessBegin(64, 32));
    EXPECT_EQ(ofGetCurrentViewport().width, 64);
    ofBackground(0, 0, 0, 255);
    img.draw(20, 0);
    img.getTextureReference().bind();
    vbo.draw(GL_TRIANGLE_STRIP, 0, 4);
    img.getTextureReference().unbind();
    grab();
    ASSERT_EQ(frame_.getWidth(), 64);
    expectPx(21, 1, {255, 0, 0, 255}, 0);
    expectPx(11, 1, {255, 0, 0, 255}, 0);
    expectPx(1, 1, {0, 0, 0, 255}, 0);
}

namespace {
// The bounding box of pixels that differ from black, and the brightest pixel.
struct Ink {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    int count = 0;
    Px brightest{0, 0, 0, 0};
};

Ink inkOf(const ofPixels& frame) {
    Ink ink;
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x) {
            const unsigned char* p = frame.getPixels() + (static_cast<size_t>(y) * frame.getWidth() + x) * 4;
            if (p[0] + p[1] + p[2] == 0) continue;
            ++ink.count;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
            if (p[0] + p[1] + p[2] > ink.brightest.r + ink.brightest.g + ink.brightest.b)
                ink.brightest = Px{p[0], p[1], p[2], p[3]};
        }
    return ink;
}
}  // namespace

TEST_F(Render, TextSitsOnItsBaselineInTheCurrentColour) {
    dir_.copyFromBuiltData("Scripts/PalatinoLinotype.ttf");
    ofTrueTypeFont font;
    ASSERT_TRUE(font.loadFont("Scripts/PalatinoLinotype.ttf", 18, true, false, false, 0.3f, 0));
    ASSERT_TRUE(font.isLoaded());
    ofEnableAlphaBlending();
    ofSetColor(255, 255, 0);
    font.drawString("HIH", 50, 100);
    grab();
    Ink ink = inkOf(frame_);
    ASSERT_GT(ink.count, 50);
    // Capitals stand on the baseline: the last row with ink is just above y.
    EXPECT_GE(ink.maxY, 98);
    EXPECT_LE(ink.maxY, 100);
    // 18 points at 96 dpi is a 24-pixel em; a capital is roughly two thirds of it.
    EXPECT_GE(100 - ink.minY, 13);
    EXPECT_LE(100 - ink.minY, 20);
    EXPECT_GE(ink.minX, 50);
    EXPECT_LE(ink.minX, 54);
    EXPECT_EQ(ink.brightest.r, 255);
    EXPECT_EQ(ink.brightest.g, 255);
    EXPECT_EQ(ink.brightest.b, 0);

    // A descender reaches below the baseline; a second string moves nothing of the first.
    ofBackground(0, 0, 0, 255);
    ofSetColor(0, 125, 255);
    font.drawString("g", 300, 100);
    grab();
    Ink g = inkOf(frame_);
    EXPECT_GT(g.maxY, 102);
    EXPECT_LT(g.minY, 100);
    EXPECT_EQ(g.brightest.r, 0);
    EXPECT_NEAR(g.brightest.g, 125, 1);
    EXPECT_EQ(g.brightest.b, 255);
}

TEST_F(Render, FontThatCannotLoadSaysSoOnceAndDrawsNothing) {
    dir_.write("Scripts/bad.ttf", "not a font at all");
    for (const char* name : {"Scripts/bad.ttf", "Scripts/missing.ttf"}) {
        ofTrueTypeFont font;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(font.loadFont(name, 13, true, false, false, 0.3f, 0));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(name), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(font.isLoaded());
        ofSetColor(255, 255, 255);
        font.drawString("nothing", 10, 50);
        grab();
        EXPECT_EQ(inkOf(frame_).count, 0);
    }
}

namespace {
// What a stray GL call would change in the context the kit no longer owns.
struct GLTrace {
    GLint viewport[4], program, texture, projectionDepth, modelviewDepth, attribDepth;
    GLfloat colour[4], projection[16], modelview[16];
    GLint blend, blendSource, blendDestination, textureRect, objects, error;  // all four bytes wide: no padding

    static GLTrace now() {
        GLTrace t{};
        glGetIntegerv(GL_VIEWPORT, t.viewport);
        glGetIntegerv(GL_CURRENT_PROGRAM, &t.program);
        glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &t.texture);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &t.projectionDepth);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &t.modelviewDepth);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &t.attribDepth);
        glGetFloatv(GL_CURRENT_COLOR, t.colour);
        glGetFloatv(GL_PROJECTION_MATRIX, t.projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, t.modelview);
        t.blend = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_BLEND_SRC_RGB, &t.blendSource);
        glGetIntegerv(GL_BLEND_DST_RGB, &t.blendDestination);
        t.textureRect = glIsEnabled(GL_TEXTURE_RECTANGLE);
        // Textures, buffers and programs come with small names first.
        for (GLuint name = 1; name <= 32; ++name)
            t.objects += glIsTexture(name) + glIsBuffer(name) + glIsProgram(name);
        t.error = static_cast<GLint>(glGetError());
        return t;
    }
    bool operator==(const GLTrace& o) const { return std::memcmp(this, &o, sizeof(GLTrace)) == 0; }
};
}  // namespace

// A window closed from outside takes its context while the application still
// draws: the kit is told there is none and must make no GL call at all. Here
// the offscreen context stays current behind the kit's back, so any call that
// slips through shows in its state or its pixels.
TEST_F(Render, WithoutAContextTheKitLeavesGLAlone) {
    ofImage img;
    ASSERT_NO_FATAL_FAILURE(loadFlat(img, "red.png", 8, 8, Rgba{255, 0, 0, 255}));
    dir_.copyFromBuiltData("Scripts/PalatinoLinotype.ttf");
    ofTrueTypeFont font;
    ASSERT_TRUE(font.loadFont("Scripts/PalatinoLinotype.ttf", 18));
    ofVbo vbo;
    vbo.setMesh(spriteQuadMesh(0, 0, 8, 8, 0, 0, 1), GL_STATIC_DRAW);
    // Drawn once while the kit had the context: the GL side of the picture,
    // the buffer and the tint program exist, ready for a stray call to use
    // or delete.
    auto doomedPicture = std::make_unique<ofImage>(img);
    auto doomedBuffer = std::make_unique<ofVbo>();
    doomedBuffer->setMesh(spriteQuadMesh(0, 0, 8, 8, 0, 0, 1), GL_STATIC_DRAW);
    ofSetColor(128, 128, 128);
    doomedPicture->getTextureReference().bind();
    doomedBuffer->draw(GL_TRIANGLE_STRIP, 0, 4);
    vbo.draw(GL_TRIANGLE_STRIP, 0, 4);
    doomedPicture->getTextureReference().unbind();
    ofBackground(0, 0, 0, 255);
    // The context is left mid-draw, as a closing window may leave it: a
    // picture of its own bound, blending on with another function, a matrix
    // pushed and moved, so that a stray unbind, enable, disable, pop or reset
    // shows too.
    GLuint own = 0;
    glGenTextures(1, &own);
    glBindTexture(GL_TEXTURE_RECTANGLE, own);
    glEnable(GL_TEXTURE_RECTANGLE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(3, 4, 0);
    glFinish();

    ofGLContextDetached();
    const GLTrace before = GLTrace::now();
    EXPECT_GE(before.objects, 4);
    EXPECT_EQ(before.error, GL_NO_ERROR);
    auto untouched = [&](const char* after) { EXPECT_TRUE(GLTrace::now() == before) << "after " << after; };

    ofEnableAlphaBlending();
    untouched("ofEnableAlphaBlending");
    ofBackground(10, 20, 30, 255);
    untouched("ofBackground");
    ofSetColor(0, 255, 0, 128);
    untouched("ofSetColor");
    ofPushMatrix();
    untouched("ofPushMatrix");
    ofTranslate(5, 6, 7);
    untouched("ofTranslate");
    ofPopMatrix();
    untouched("ofPopMatrix");
    ofGLContextResized(32, 16);
    untouched("a resize");
    ofGLBeginFrame(32, 16);
    untouched("the start of a frame");
    ofCamera cam;
    cam.setupPerspective();
    cam.begin(ofGetCurrentViewport());
    untouched("ofCamera::begin");
    img.draw(0, 0);
    untouched("ofImage::draw");
    img.drawSubsection(0, 0, 4, 4, 2, 2);
    untouched("ofImage::drawSubsection");
    img.getTextureReference().bind();
    untouched("ofTexture::bind");
    vbo.draw(GL_TRIANGLE_STRIP, 0, 4);
    untouched("ofVbo::draw");
    img.getTextureReference().unbind();
    untouched("ofTexture::unbind");
    ofGLBeginTintedVertexColours(true);
    untouched("the start of a tinted draw");
    ofGLEndTintedVertexColours(true);
    untouched("the end of a tinted draw");
    font.drawString("nothing shows", 10, 40);
    untouched("ofTrueTypeFont::drawString");
    cam.end();
    untouched("ofCamera::end");
    EXPECT_EQ(ofGLBuildProgram("stray", "void main() { gl_Position = ftransform(); }",
                               "void main() { gl_FragColor = vec4(1.0); }"),
              0u);
    untouched("ofGLBuildProgram");
    ofDisableAlphaBlending();
    untouched("ofDisableAlphaBlending");
    doomedPicture.reset();
    untouched("destroying a picture");
    doomedBuffer.reset();
    untouched("destroying a vertex buffer");
    ofSetColor(255, 255, 255);

    grab();
    EXPECT_EQ(inkOf(frame_).count, 0);
    EXPECT_EQ(img.getPixels()[0], 255);  // the picture is untouched
    EXPECT_EQ(vbo.getMesh().getNumVertices(), 4u);
}

TEST_F(Render, ShaderThatDoesNotBuildSaysSoOnce) {
    const char* vertex = "#version 120\nvoid main() { gl_Position = ftransform(); }\n";
    const char* fragment = "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        const char* says;
    };
    const Case cases[] = {
        {"vertex", "#version 120\nvoid main() { gl_Position = nonsense; }\n", fragment, "does not compile"},
        {"fragment", vertex, "#version 120\nvoid main() { gl_FragColor = 1.0 +; }\n", "does not compile"},
        // Compiles, but reads what the vertex shader never writes.
        {"linking", vertex, "#version 120\nvarying vec4 never;\nvoid main() { gl_FragColor = never; }\n",
         "does not link"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(ofGLBuildProgram(c.name, c.vertex, c.fragment), 0u) << c.name;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_NE(err.find(c.name), std::string::npos) << err;
    }
    testing::internal::CaptureStderr();
    const unsigned good = ofGLBuildProgram("good", vertex, fragment);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(good, 0u);
    EXPECT_TRUE(glIsProgram(good));
    glDeleteProgram(good);
}

TEST_F(Render, CameraOnAViewportWithNoHeightKeepsAFiniteProjection) {
    for (float height : {0.0f, -5.0f}) {
        ofCamera cam;
        cam.begin(ofRectangle(0, 0, 100, height));
        GLfloat m[16];
        glGetFloatv(GL_PROJECTION_MATRIX, m);
        cam.end();
        for (GLfloat v : m) EXPECT_TRUE(std::isfinite(v)) << "height " << height;
    }
}
