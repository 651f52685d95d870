// A scene description with a background, loaded and drawn to an offscreen
// frame while it fades in.
#include <gtest/gtest.h>

#include <string>

#include "SetupSteps.h"
#include "TestData.h"
#include "TestPng.h"
#include "ofHeadless.h"
#include "vQKEnvironment.h"

namespace {

const int kWidth = 160;
const int kHeight = 120;
// The background: four flat quarters, so a flipped or shifted quad shows.
const Rgba kTopLeft = {200, 0, 0, 255};
const Rgba kTopRight = {0, 200, 0, 255};
const Rgba kBottomLeft = {0, 0, 200, 255};
const Rgba kBottomRight = {200, 200, 200, 255};

Rgba pixelAt(const ofPixels& p, int x, int y) {
    const unsigned char* c = p.getPixels() + (static_cast<size_t>(y) * p.getWidth() + x) * 4;
    return {c[0], c[1], c[2], c[3]};
}

// The colour over black at the given opacity, within one step of rounding.
void expectFaded(const Rgba& drawn, const Rgba& picture, float alpha, const char* where) {
    EXPECT_NEAR(drawn.r, picture.r * alpha, 1.5) << where;
    EXPECT_NEAR(drawn.g, picture.g * alpha, 1.5) << where;
    EXPECT_NEAR(drawn.b, picture.b * alpha, 1.5) << where;
}

}  // namespace

TEST(SceneBackground, LoadsAndDrawsWithItsFadeIn) {
    ASSERT_TRUE(ofHeadlessBegin(kWidth, kHeight)) << "no offscreen GL context";
    ofEnableAlphaBlending();
    {
        TempDataDir data;
        data.write("Maps/room.png", "");
        writeTestPng(data.root() + "Maps/room.png", 100, 80, [](int x, int y) {
            if (y < 40) return x < 50 ? kTopLeft : kTopRight;
            return x < 50 ? kBottomLeft : kBottomRight;
        });
        data.copyFromBuiltData("Scripts/PalatinoLinotype.ttf");
        data.write("Maps/room.vqk", "humanreadable:Room\r\nenvironment:Maps/room.png\r\n");

        vQKEnvironment env;
        runSetupSteps(env, "room.vqk");
        env.setup(true, true);
        ASSERT_EQ(env.sceneWidth, 100);
        ASSERT_EQ(env.sceneHeight, 80);

        auto drawFrame = [&env] {
            ofBackground(0, 0, 0);
            env.draw();
            return ofHeadlessGrabPixels();
        };

        // Invisible until the first update.
        ofPixels frame = drawFrame();
        expectFaded(pixelAt(frame, 25, 20), kTopLeft, 0.0f, "before the fade-in");

        env.update();
        frame = drawFrame();
        expectFaded(pixelAt(frame, 25, 20), kTopLeft, 0.05f, "first frame");

        for (int i = 0; i < 9; ++i) env.update();
        frame = drawFrame();
        expectFaded(pixelAt(frame, 25, 20), kTopLeft, 0.5f, "tenth frame");

        for (int i = 0; i < 11; ++i) env.update();
        ASSERT_EQ(env.sceneAlpha, 1.0f);
        frame = drawFrame();
        expectFaded(pixelAt(frame, 25, 20), kTopLeft, 1.0f, "top left");
        expectFaded(pixelAt(frame, 75, 20), kTopRight, 1.0f, "top right");
        expectFaded(pixelAt(frame, 25, 60), kBottomLeft, 1.0f, "bottom left");
        expectFaded(pixelAt(frame, 75, 60), kBottomRight, 1.0f, "bottom right");
        // The quad's edges: the picture's last pixel and nothing beyond.
        expectFaded(pixelAt(frame, 99, 79), kBottomRight, 1.0f, "last pixel");
        expectFaded(pixelAt(frame, 100, 20), kTopRight, 0.0f, "right of the scene");
        expectFaded(pixelAt(frame, 25, 80), kBottomLeft, 0.0f, "below the scene");

        // A scene whose background cannot be loaded covers nothing.
        data.write("Maps/bare.vqk", "environment:Maps/missing.png\n");
        runSetupSteps(env, "bare.vqk");
        env.setup(true, true);
        for (int i = 0; i < 21; ++i) env.update();
        frame = drawFrame();
        expectFaded(pixelAt(frame, 25, 20), kTopLeft, 0.0f, "no background");
    }
    ofHeadlessEnd();
}
