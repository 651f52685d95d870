// The scene base: fields, setup steps, the background quad, fades and volumes.
// Everything here runs without a GL context or a sound device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetupSteps.h"
#include "TestData.h"
#include "TestPng.h"
#include "vQKEnvironment.h"

namespace {

// Background fill colour; only the image's 37 x 23 size is checked later, and the colour itself
// never is.
const Rgba kBackgroundColour = {200, 40, 10, 255};

// Writes a single-colour PNG under the data root. The empty write comes first so the folders
// exist, and writeTestPng then overwrites that file with the real image bytes.
void writeFlatPng(const TempDataDir& data, const std::string& relativePath, int width, int height,
                  Rgba colour) {
    data.write(relativePath, "");  // makes the folders
    // The generator ignores its coordinates, so every pixel gets the same colour.
    writeTestPng(data.root() + relativePath, width, height, [colour](int, int) { return colour; });
}

// A data folder with a 37 x 23 background, a 4 x 3 collision image and the font.
struct Scene {
    // Declared before env, so it is built first and destroyed last, and the files outlive anything
    // env still holds from them.
    TempDataDir data;
    vQKEnvironment env;

    // Builds the scene description from three lines: background, collision map and one NPC line.
    // The collision map is written with the same create-then-overwrite order as writeFlatPng.
    Scene() {
        writeFlatPng(data, "Maps/bg.png", 37, 23, kBackgroundColour);
        data.write("Maps/collision.png", "");
        writeTestPng(data.root() + "Maps/collision.png", 4, 3,
                     [](int x, int y) { return Rgba{static_cast<unsigned char>(x * 10 + y), 255, 0, 255}; });
        // The font finishSetUp loads both fonts from; MissingFontLeavesFontsUnloaded removes it to
        // show that setup still completes.
        data.copyFromBuiltData("Scripts/PalatinoLinotype.ttf");
        data.write("Maps/scene.vqk",
                   "environment:Maps/bg.png\n"
                   "collisionmap:Maps/collision.png\n"
                   "npc0:item\n");
    }

    // Runs every setup step in order for the named description; afterwards the tests expect
    // setupStep to be 4.
    void loadAll(const std::string& name = "scene.vqk") { runSetupSteps(env, name); }
};

// One call per game frame, so the fade and volume tests can count frames exactly.
void updateTimes(vQKEnvironment& env, int n) {
    for (int i = 0; i < n; ++i) env.update();
}

// Reads the alpha of the first vertex colour in the mesh uploaded to the quad VBO; -1 marks a quad
// that was never built, which is different from one built with alpha 0.
float quadAlpha(const vQKEnvironment& env) {
    const std::vector<ofFloatColor>& colours = env.quadVbo.getMesh().getColors();
    return colours.empty() ? -1.0f : colours[0].a;
}

}  // namespace

// Both players start at full volume, not silent; the options start off and no pointer or resource
// is set.
TEST(Environment, ConstructionValues) {
    vQKEnvironment env;
    EXPECT_FALSE(env.background.isAllocated());
    EXPECT_FALSE(env.collisionImage.isAllocated());
    EXPECT_EQ(env.playerStartingPoint, "");
    EXPECT_FALSE(env.scrolling);
    EXPECT_EQ(env.setupStep, 0);
    EXPECT_EQ(env.sceneWidth, 0);
    EXPECT_EQ(env.sceneHeight, 0);
    EXPECT_EQ(env.sceneAlpha, 0.0f);
    EXPECT_FALSE(env.musicPlayer.isLoaded());
    EXPECT_EQ(env.musicPlayer.getVolume(), 1.0f);
    EXPECT_FALSE(env.effectsPlayer.isLoaded());
    EXPECT_EQ(env.effectsPlayer.getVolume(), 1.0f);
    EXPECT_EQ(env.descriptionName, "");
    EXPECT_EQ(env.quadVbo.getUsage(), 0);
    EXPECT_EQ(env.quadMesh.getNumVertices(), 0u);
    EXPECT_FALSE(env.largeFont.isLoaded());
    EXPECT_FALSE(env.smallFont.isLoaded());
    EXPECT_EQ(env.collisionPixels, nullptr);
    EXPECT_FALSE(env.musicOn);
    EXPECT_FALSE(env.soundOn);
    EXPECT_EQ(env.pendingAction, PendingAction::None);
    EXPECT_EQ(env.actionArgument, "");
}

// The action codes are pinned as numbers; BackToMenu is 99, not the next value in the sequence.
TEST(Environment, PendingActionCodes) {
    EXPECT_EQ(PendingAction::None, 0);
    EXPECT_EQ(PendingAction::NewGame, 1);
    EXPECT_EQ(PendingAction::LoadGame, 2);
    EXPECT_EQ(PendingAction::ReloadSlot, 3);
    EXPECT_EQ(PendingAction::BackToMenu, 99);
}

// Only loadEnvironment, setUpTeleports, setUpNPCs and finishSetUp advance setupStep. The scene
// size is known once teleports are set up, but the collision bytes are bound only in the last
// step.
TEST(Environment, SetupStepsCountAndLoadTheScene) {
    Scene s;
    s.env.loadEnvironment("scene.vqk");
    EXPECT_EQ(s.env.setupStep, 1);
    s.env.setUpEnemies();
    EXPECT_EQ(s.env.setupStep, 1);
    s.env.setUpTeleports();
    EXPECT_EQ(s.env.setupStep, 2);
    EXPECT_EQ(s.env.sceneWidth, 37);
    EXPECT_EQ(s.env.sceneHeight, 23);
    s.env.setUpEvents();
    EXPECT_EQ(s.env.setupStep, 2);
    s.env.setUpNPCs();
    EXPECT_EQ(s.env.setupStep, 3);
    EXPECT_EQ(s.env.collisionPixels, nullptr);
    s.env.finishSetUp();
    EXPECT_EQ(s.env.setupStep, 4);
    EXPECT_TRUE(s.env.largeFont.isLoaded());
    EXPECT_TRUE(s.env.smallFont.isLoaded());
    ASSERT_NE(s.env.collisionPixels, nullptr);
    EXPECT_EQ(s.env.collisionPixels, s.env.collisionImage.getPixels());
    // Pixel (3, 2): RGBA bytes, rows top to bottom.
    const unsigned char* p = s.env.collisionPixels + (2 * 4 + 3) * 4;
    // Red is 3 * 10 + 2 = 32 and green is the generator's constant 255, which confirms the byte
    // order and the row-major layout.
    EXPECT_EQ(p[0], 32);
    EXPECT_EQ(p[1], 255);
    EXPECT_FALSE(s.env.musicPlayer.isLoaded());  // no music named
    // Loading does not start the fade; only update raises sceneAlpha.
    EXPECT_EQ(s.env.sceneAlpha, 0.0f);
}

// clear resets only the per-scene fields. Images, fonts, options, the quad and the collision
// pointer all survive for the next load.
TEST(Environment, ClearKeepsPicturesFontsPlayersOptionsAndQuad) {
    Scene s;
    s.loadAll();
    s.env.setup(true, true);
    s.env.pendingAction = PendingAction::BackToMenu;
    s.env.actionArgument = "3";
    s.env.sceneAlpha = 0.5f;
    unsigned char* pixels = s.env.collisionPixels;
    // Records the vertex count before clear, to show the quad is neither emptied nor resized.
    const size_t quadVertices = s.env.quadVbo.getMesh().getNumVertices();

    s.env.clear();
    EXPECT_EQ(s.env.setupStep, 0);
    EXPECT_EQ(s.env.sceneWidth, 0);
    EXPECT_EQ(s.env.sceneHeight, 0);
    EXPECT_EQ(s.env.sceneAlpha, 0.0f);
    EXPECT_EQ(s.env.environmentPath, "");
    EXPECT_EQ(s.env.npcLines[0], "");
    EXPECT_EQ(s.env.pendingAction, PendingAction::None);
    EXPECT_EQ(s.env.actionArgument, "");

    EXPECT_EQ(s.env.background.getWidth(), 37.0f);
    EXPECT_EQ(s.env.collisionImage.getWidth(), 4.0f);
    EXPECT_EQ(s.env.collisionPixels, pixels);
    EXPECT_TRUE(s.env.largeFont.isLoaded());
    EXPECT_TRUE(s.env.smallFont.isLoaded());
    EXPECT_TRUE(s.env.musicOn);
    EXPECT_TRUE(s.env.soundOn);
    EXPECT_EQ(s.env.quadVbo.getMesh().getNumVertices(), quadVertices);
    EXPECT_EQ(s.env.quadMesh.getNumVertices(), quadVertices);
}

TEST(Environment, ReloadReplacesOnlyWhatTheNewDescriptionNames) {
    Scene s;
    s.loadAll();
    unsigned char* pixels = s.env.collisionPixels;
    ASSERT_NE(pixels, nullptr);

    // No collision map named: the earlier image and its bytes stay.
    s.data.write("Maps/second.vqk", "environment:Maps/bg.png\n");
    // second.vqk names no collision map, so the earlier image and its pixel pointer carry over
    // unchanged.
    s.loadAll("second.vqk");
    EXPECT_EQ(s.env.collisionPixels, pixels);
    EXPECT_EQ(s.env.collisionImage.getWidth(), 4.0f);
    EXPECT_EQ(s.env.sceneWidth, 37);

    // A background that cannot be loaded leaves the scene 0 by 0.
    s.data.write("Maps/third.vqk", "environment:NONE\ncollisionmap:Maps/missing.png\n");
    // NONE is not a loadable image, and the collision map names a missing file; both the
    // background and the collision pointer end up cleared.
    s.loadAll("third.vqk");
    EXPECT_EQ(s.env.sceneWidth, 0);
    EXPECT_EQ(s.env.sceneHeight, 0);
    EXPECT_FALSE(s.env.background.isAllocated());
    EXPECT_EQ(s.env.collisionPixels, nullptr);

    // An empty environment path too.
    s.loadAll("scene.vqk");
    s.data.write("Maps/fourth.vqk", "environment:\n");
    s.loadAll("fourth.vqk");
    EXPECT_EQ(s.env.sceneWidth, 0);
    EXPECT_FALSE(s.env.background.isAllocated());
}

// A missing font is not fatal: all four steps still count and the fonts simply stay unloaded.
TEST(Environment, MissingFontLeavesFontsUnloaded) {
    Scene s;
    s.data.remove("Scripts/PalatinoLinotype.ttf");
    s.loadAll();
    EXPECT_EQ(s.env.setupStep, 4);
    EXPECT_FALSE(s.env.largeFont.isLoaded());
    EXPECT_FALSE(s.env.smallFont.isLoaded());
}

// The quad is laid out in pixel units of the 37 x 23 scene as a four-vertex strip in the order
// top-left, top-right, bottom-left, bottom-right. Its texture coordinates are pixel values, not
// 0..1, and the test pins the normals equal to the corners.
TEST(Environment, BackgroundQuadIsRebuiltStatic) {
    Scene s;
    s.loadAll();
    s.env.setup(false, false);
    EXPECT_EQ(s.env.quadVbo.getUsage(), GL_STATIC_DRAW);
    const ofMesh& m = s.env.quadVbo.getMesh();
    const std::vector<ofVec3f> corners = {{0, 0, 0}, {37, 0, 0}, {0, 23, 0}, {37, 23, 0}};
    EXPECT_EQ(m.getVertices(), corners);
    EXPECT_EQ(m.getIndices(), (std::vector<ofIndexType>{0, 1, 2, 3}));
    // White with alpha 0, because sceneAlpha is still 0 when setup builds the quad.
    EXPECT_EQ(m.getColors(), std::vector<ofFloatColor>(4, ofFloatColor(1, 1, 1, 0)));
    EXPECT_EQ(m.getTexCoords(), (std::vector<ofVec2f>{{0, 0}, {37, 0}, {0, 23}, {37, 23}}));
    EXPECT_EQ(m.getNormals(), corners);

    // Rebuilding replaces the data, it does not append.
    s.env.setAlpha(0.25f);
    s.env.setAlpha(0.5f);
    // If the data were appended, two setAlpha calls would leave 12 vertices; four shows each
    // rebuild replaces the mesh.
    EXPECT_EQ(s.env.quadVbo.getMesh().getNumVertices(), 4u);
    EXPECT_EQ(s.env.quadVbo.getMesh().getColors(), std::vector<ofFloatColor>(4, ofFloatColor(1, 1, 1, 0.5f)));
    EXPECT_EQ(s.env.quadVbo.getUsage(), GL_STATIC_DRAW);
}

// Each update adds 0.05: after 19 frames alpha is about 0.95, and after 20 it is about 1 within
// float error. The 21st update then stores exactly 1.
TEST(Environment, FadeInTakesTwentyFramesThenHoldsExactlyOne) {
    Scene s;
    s.loadAll();
    s.env.setup(true, true);
    s.env.update();
    EXPECT_EQ(s.env.sceneAlpha, 0.05f);
    EXPECT_EQ(quadAlpha(s.env), 0.05f);
    updateTimes(s.env, 18);
    EXPECT_LT(s.env.sceneAlpha, 1.0f);  // 19 frames are not enough
    s.env.update();
    EXPECT_NEAR(s.env.sceneAlpha, 1.0f, 1e-5f);
    // Saved so the test can show the quad still carries the inexact twentieth value.
    const float twentieth = s.env.sceneAlpha;
    s.env.update();
    EXPECT_EQ(s.env.sceneAlpha, 1.0f);
    // Setting exactly 1 does not rebuild the quad.
    EXPECT_EQ(quadAlpha(s.env), twentieth);
}

// ReloadSlot and BackToMenu hold the fade, while None, NewGame and LoadGame let it run. Music
// still ramps by 0.05, and effects go to 0 because setup(true, false) leaves sound off.
TEST(Environment, FadeInIsHeldWhileAReloadOrReturnIsPending) {
    const std::vector<std::pair<int32_t, bool>> cases = {
        {PendingAction::None, true},        {PendingAction::NewGame, true},
        {PendingAction::LoadGame, true},    {PendingAction::ReloadSlot, false},
        {PendingAction::BackToMenu, false},
    };
    for (const auto& [action, fades] : cases) {
        vQKEnvironment env;
        env.setup(true, false);
        env.setAlpha(0.5f);
        env.pendingAction = action;
        env.musicPlayer.setVolume(0.5f);
        env.effectsPlayer.setVolume(0.5f);
        env.update();
        EXPECT_EQ(env.sceneAlpha, fades ? 0.55f : 0.5f) << action;
        // The ramp and the muting run either way.
        EXPECT_EQ(env.musicPlayer.getVolume(), 0.5f + 0.05f) << action;
        EXPECT_EQ(env.effectsPlayer.getVolume(), 0.0f) << action;
    }

    // A fade-out through setAlpha goes on undisturbed while the reload is pending.
    vQKEnvironment env;
    env.setup(true, true);
    env.setAlpha(1.0f);
    env.pendingAction = PendingAction::ReloadSlot;
    float alpha = 1.0f;
    for (int i = 0; i < 5; ++i) {
        alpha -= 0.1f;
        env.setAlpha(alpha);
        env.update();
        EXPECT_EQ(env.sceneAlpha, alpha);
        EXPECT_EQ(quadAlpha(env), alpha);
    }
}

// From 0, each update adds 0.05 and 20 updates reach about 1. The steps below show the ramp adds
// while the volume is under 0.99 and never clamps: 0.98 becomes 1.03, while 1.5 and 0.99 stay as
// they are.
TEST(Environment, MusicRampsUpAndIsMutedByTheOption) {
    vQKEnvironment env;
    env.setup(true, true);
    env.musicPlayer.setVolume(0.0f);
    env.update();
    EXPECT_EQ(env.musicPlayer.getVolume(), 0.05f);
    updateTimes(env, 19);
    const float top = env.musicPlayer.getVolume();
    EXPECT_NEAR(top, 1.0f, 1e-5f);
    env.update();
    EXPECT_EQ(env.musicPlayer.getVolume(), top);  // stops at 0.99 or more

    // The ramp's threshold, in single precision.
    const std::vector<std::pair<float, float>> steps = {
        {0.99f, 0.99f}, {0.98f, 0.98f + 0.05f}, {1.5f, 1.5f}, {-0.5f, -0.5f + 0.05f}};
    for (const auto& [before, after] : steps) {
        env.musicPlayer.setVolume(before);
        env.update();
        EXPECT_EQ(env.musicPlayer.getVolume(), after) << before;
    }

    // With musicOn false every update forces the volume to 0; once it is back on, the ramp
    // restarts from 0.
    env.musicOn = false;
    env.musicPlayer.setVolume(0.5f);
    for (int i = 0; i < 30; ++i) {
        env.update();
        EXPECT_EQ(env.musicPlayer.getVolume(), 0.0f);
    }
    env.musicOn = true;
    env.update();
    EXPECT_EQ(env.musicPlayer.getVolume(), 0.05f);
    env.update();
    EXPECT_EQ(env.musicPlayer.getVolume(), 0.05f + 0.05f);
}

// Each update sets the effects volume from soundOn alone, to 1 or 0; setup itself leaves it
// untouched.
TEST(Environment, EffectsAreAudibleAgainOnceTheSoundOptionIsBackOn) {
    vQKEnvironment env;
    env.setup(true, false);
    EXPECT_EQ(env.effectsPlayer.getVolume(), 1.0f);  // setup leaves it alone
    env.update();
    EXPECT_EQ(env.effectsPlayer.getVolume(), 0.0f);
    env.update();
    EXPECT_EQ(env.effectsPlayer.getVolume(), 0.0f);
    env.soundOn = true;
    env.update();
    EXPECT_EQ(env.effectsPlayer.getVolume(), 1.0f);
    env.soundOn = false;
    env.update();
    EXPECT_EQ(env.effectsPlayer.getVolume(), 0.0f);
}

// fadeOutMusic subtracts 0.1 only while the volume is above 0.1: 0.11 drops to about 0.01, and
// 0.1, 0.05, 0 or negative values stay put.
TEST(Environment, FadeOutMusicStepsByATenthDownToATenth) {
    const std::vector<std::pair<float, float>> steps = {
        {1.0f, 1.0f - 0.1f}, {0.5f, 0.5f - 0.1f}, {0.11f, 0.11f - 0.1f},
        {0.1f, 0.1f},        {0.05f, 0.05f},      {0.0f, 0.0f}, {-1.0f, -1.0f},
    };
    for (const auto& [before, after] : steps) {
        vQKEnvironment env;
        env.musicPlayer.setVolume(before);
        env.fadeOutMusic();
        EXPECT_EQ(env.musicPlayer.getVolume(), after) << before;
    }

    // From the top of the ramp it reaches about 0 in ten calls and stops.
    vQKEnvironment env;
    env.setup(true, true);
    env.musicPlayer.setVolume(0.0f);
    updateTimes(env, 20);
    // From about 1, ten steps leave the volume near 0, which is under 0.1, so an eleventh call
    // changes nothing.
    for (int i = 0; i < 10; ++i) env.fadeOutMusic();
    const float bottom = env.musicPlayer.getVolume();
    EXPECT_NEAR(bottom, 0.0f, 1e-5f);
    env.fadeOutMusic();
    EXPECT_EQ(env.musicPlayer.getVolume(), bottom);
}

TEST(Environment, SetAlphaStoresAnyValueAndTheFadeInBringsItBack) {
    const std::vector<std::pair<float, float>> cases = {
        {1.5f, 1.0f}, {1.0f, 1.0f}, {-0.3f, -0.3f + 0.05f}, {0.0f, 0.05f}};
    for (const auto& [set, afterUpdate] : cases) {
        vQKEnvironment env;
        env.setup(false, false);
        env.setAlpha(set);
        EXPECT_EQ(env.sceneAlpha, set);
        EXPECT_EQ(quadAlpha(env), set);
        env.update();
        EXPECT_EQ(env.sceneAlpha, afterUpdate) << set;
    }
}
