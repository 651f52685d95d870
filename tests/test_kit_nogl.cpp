// The kit with no GL context current: game logic runs this way in tests, so
// nothing may draw, crash or lose data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "TestData.h"
#include "TestPng.h"
#include "ofMain.h"

namespace {
// Builds a 10 by 20 quad with, per vertex, an index equal to its position, white at the given
// alpha, a texture coordinate equal to the corner's x and y, and a +z normal; e.g. vertex 2 is
// (10, 20, 0) and texture coordinate 1 is (10, 0).
ofMesh quadMesh(float alpha) {
    ofMesh m;
    const ofVec3f corners[4] = {{0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 0}};
    for (int i = 0; i < 4; ++i) {
        m.addVertex(corners[i]);
        m.addIndex(static_cast<ofIndexType>(i));
        m.addColor(ofFloatColor(1, 1, 1, alpha));
    }
    for (int i = 0; i < 4; ++i) m.addTexCoord(ofVec2f(corners[i].x, corners[i].y));
    for (int i = 0; i < 4; ++i) m.addNormal(ofVec3f(0, 0, 1));
    return m;
}
}  // namespace

// Entries must come back in the order they were added, and clear() must empty all five arrays, not
// just the vertices.
TEST(KitMesh, ArraysKeepCallOrderAndClear) {
    ofMesh m = quadMesh(0.5f);
    EXPECT_EQ(m.getNumVertices(), 4u);
    EXPECT_EQ(m.getVertices()[2], ofVec3f(10, 20, 0));
    EXPECT_EQ(m.getIndices()[3], 3u);
    EXPECT_EQ(m.getColors()[1], ofFloatColor(1, 1, 1, 0.5f));
    EXPECT_EQ(m.getTexCoords()[1], ofVec2f(10, 0));
    EXPECT_EQ(m.getNormals().size(), 4u);
    m.clear();
    EXPECT_EQ(m.getNumVertices(), 0u);
    EXPECT_TRUE(m.getIndices().empty());
    EXPECT_TRUE(m.getColors().empty());
    EXPECT_TRUE(m.getTexCoords().empty());
    EXPECT_TRUE(m.getNormals().empty());
}

TEST(KitVbo, SetMeshKeepsDataAndUsageWithoutContext) {
    ofVbo vbo;
    EXPECT_EQ(vbo.getUsage(), 0);
    EXPECT_EQ(vbo.getMesh().getNumVertices(), 0u);
    // With no context the buffer still keeps the mesh data and the usage it was given, which
    // getMesh and getUsage then report.
    vbo.setMesh(quadMesh(0.25f), GL_DYNAMIC_DRAW);
    EXPECT_EQ(vbo.getUsage(), GL_DYNAMIC_DRAW);
    EXPECT_EQ(vbo.getMesh().getColors()[3], ofFloatColor(1, 1, 1, 0.25f));
    // A second upload replaces everything, fewer vertices included.
    ofMesh small;
    small.addVertex(ofVec3f(1, 2, 3));
    vbo.setMesh(small, GL_STATIC_DRAW);
    EXPECT_EQ(vbo.getUsage(), GL_STATIC_DRAW);
    ASSERT_EQ(vbo.getMesh().getNumVertices(), 1u);
    // The one-vertex mesh has no colours, so nothing of the first upload may survive.
    EXPECT_TRUE(vbo.getMesh().getColors().empty());
    vbo.draw(GL_QUADS, 0, 4);  // nothing to draw into, and more than it holds
}

TEST(KitVbo, CopiesShareTheBufferAndOutliveTheSource) {
    ofVbo copy;
    ofVbo constructed;
    {
        ofVbo source;
        source.setMesh(quadMesh(1), GL_STATIC_DRAW);
        copy = source;
        ofVbo c2(source);
        // constructed is assigned from c2, which was itself copy-constructed from source, so both
        // copy paths must share the buffer.
        constructed = c2;
        source.setMesh(quadMesh(0.5f), GL_DYNAMIC_DRAW);  // seen through the copies
    }
    // source and c2 are gone by now, yet both survivors still see the second upload.
    for (ofVbo* v : {&copy, &constructed}) {
        EXPECT_EQ(v->getUsage(), GL_DYNAMIC_DRAW);
        ASSERT_EQ(v->getMesh().getNumVertices(), 4u);
        EXPECT_EQ(v->getMesh().getColors()[0].a, 0.5f);
    }
    copy = copy;
    EXPECT_EQ(copy.getMesh().getNumVertices(), 4u);
}

// With no window the viewport is 1024 by 768. The camera is centred on it and backed off by
// (height / 2) / tan(fov / 2), here 384 / tan(30°) ≈ 665.1, the distance at which one unit spans
// one pixel.
TEST(KitCamera, SetupPlacesTheCameraForOnePixelPerUnit) {
    EXPECT_EQ(ofGetCurrentViewport().width, 1024.0f);
    EXPECT_EQ(ofGetCurrentViewport().height, 768.0f);
    ofCamera cam;
    cam.setupPerspective(true, 60, 0, 0);
    ofVec3f p = cam.getPosition();
    EXPECT_FLOAT_EQ(p.x, 512);
    EXPECT_FLOAT_EQ(p.y, 384);
    EXPECT_NEAR(p.z, 384 / std::tan(3.14159265358979 / 6), 0.01);
    EXPECT_NEAR(p.z, 665.1, 0.05);
    cam.setPosition(100, 200, 300);
    EXPECT_EQ(cam.getPosition(), ofVec3f(100, 200, 300));
    cam.setPosition(ofVec3f(1, 2, 3));
    EXPECT_EQ(cam.getPosition(), ofVec3f(1, 2, 3));
    ofNode n;
    EXPECT_EQ(n.getPosition(), ofVec3f(0, 0, 0));
}

// Passes if none of these calls crashes with no context, and if the picture's pixels and the mesh
// come through unchanged.
TEST(KitNoContext, DrawingCallsDoNothing) {
    TempDataDir dir;
    writeTestPng(dir.root() + "a.png", 4, 4, [](int, int) { return Rgba{1, 2, 3, 4}; });
    ofImage img;
    ASSERT_TRUE(img.loadImage("a.png"));
    ofEnableAlphaBlending();
    ofBackground(10, 20, 30, 255);
    ofSetColor(255, 0, 0);
    ofPushMatrix();
    ofTranslate(5, 6, 7);
    ofPopMatrix();
    ofCamera cam;
    cam.setupPerspective();
    cam.begin(ofGetCurrentViewport());
    img.draw(0, 0);
    img.drawSubsection(0, 0, 2, 2, 1, 1);
    img.getTextureReference().bind();
    img.getTextureReference().unbind();
    ofVbo vbo;
    vbo.setMesh(quadMesh(1), GL_STATIC_DRAW);
    vbo.draw(GL_QUADS, 0, 4);
    cam.end();
    ofDisableAlphaBlending();
    ofTrueTypeFont font;
    font.drawString("nothing loaded", 10, 10);
    EXPECT_EQ(img.getPixels()[0], 1);  // the picture is untouched
    EXPECT_EQ(vbo.getMesh().getNumVertices(), 4u);
    // Restores white so the red set above does not carry into later tests in the same process.
    ofSetColor(255, 255, 255);
}

// The unchanged buffer afterwards shows that the default audio handlers neither write nor clear
// the samples.
TEST(KitBaseApp, DefaultSlotsDoNothing) {
    ofBaseApp app;
    app.setup();
    app.update();
    app.draw();
    app.keyPressed(OF_KEY_LEFT);
    app.keyReleased('x');
    app.windowResized(800, 600);
    app.mouseMoved(1, 2);
    app.mouseDragged(1, 2, 0);
    app.mousePressed(1, 2, 0);
    app.mouseReleased();
    app.mouseReleased(1, 2, 0);
    app.dragEvent(ofDragInfo());
    app.gotMessage(ofMessage());
    app.windowEntry(1);
    float buf[4] = {1, 2, 3, 4};
    app.audioIn(buf, 2, 2);
    app.audioOut(buf, 2, 2);
    app.audioRequested(buf, 2, 2);
    app.audioReceived(buf, 2, 2);
    app.exit();
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[3], 4);
}

// With DISPLAY unset, ofRunApp must report an error naming the display, never call setup, still
// delete the app, and keep the requested window size.
TEST(KitRunner, WithoutADisplayNothingRunsAndTheAppIsDestroyed) {
    struct App : ofBaseApp {
        bool* ran;
        bool* destroyed;
        void setup() override { *ran = true; }
        ~App() override { *destroyed = true; }
    };
    // getenv gives null when DISPLAY is unset; that case is kept as an empty string, and the
    // restore below is skipped.
    std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    bool ran = false, destroyed = false;
    // Made with new because ofRunApp is expected to delete it; the destructor sets the flag
    // checked below.
    App* app = new App;
    app->ran = &ran;
    app->destroyed = &destroyed;
    testing::internal::CaptureStderr();
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofSetWindowTitle("nowhere");
    ofRunApp(app);
    std::string err = testing::internal::GetCapturedStderr();
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(destroyed);
    EXPECT_NE(err.find("display"), std::string::npos) << err;
    EXPECT_EQ(ofGetWindowWidth(), 1024);
    EXPECT_EQ(ofGetWindowHeight(), 768);
}

// EXPECT_EXIT runs each call in a child process; the threadsafe style re-runs the test binary
// there rather than only forking.
TEST(KitRunner, ExitOutsideTheFrameLoopEndsTheProgramWithItsStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ofExit(7), testing::ExitedWithCode(7), "");
    EXPECT_EXIT(ofExit(), testing::ExitedWithCode(0), "");
}
