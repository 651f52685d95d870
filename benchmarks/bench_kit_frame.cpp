// What a level frame costs offscreen, and what loading and copying big
// pictures cost. Run by hand: build/benchmarks/bench_kit_frame
#include <benchmark/benchmark.h>

#include <png.h>

#include <memory>
#include <string>
#include <vector>

#include "KitQuad.h"
#include "TestData.h"
#include "TestPng.h"
#include "ofHeadless.h"
#include "ofMain.h"

namespace {

// Width and height of the full-scene pictures. The full-scene quads and the big picture share this
// size.
const int kSceneW = 3000, kSceneH = 2000;


// The pictures of a level, written once into a data folder of their own.
struct Level {
    // Files are written under dir.root() but loaded by bare name, so the loads below rely on the
    // data path pointing at this folder. Being declared first, dir is built before the pictures
    // and destroyed after them.
    TempDataDir dir;
    ofImage background, upperLayer, sheet, subBar, health, stamina, icon, textBox;
    ofVbo backgroundQuad, upperQuad, textBoxQuad;
    std::vector<ofVbo> sprites;
    ofTrueTypeFont largeFont, smallFont;
    ofCamera camera;
    // Stays false if the offscreen context fails or any picture or font fails to load. Both
    // benchmarks that use Level skip on it.
    bool ok = false;

    Level() {
        // Without a context nothing is written or loaded. The destructor still calls
        // ofHeadlessEnd.
        if (!ofHeadlessBegin(1024, 768)) return;
        const std::string r = dir.root();
        writeTestPng(r + "bg.png", kSceneW, kSceneH, [](int x, int y) {
            // The casts wrap values above 255. For example, x=40 gives 280 for red, which becomes
            // 24.
            return Rgba{static_cast<unsigned char>(x * 7), static_cast<unsigned char>(y * 5),
                        static_cast<unsigned char>((x ^ y) & 0xff), 255};
        });
        writeTestPng(r + "upper.png", kSceneW, kSceneH, [](int x, int y) {
            // Cells are 200 by 150 pixels, and one cell value in five is opaque roof. At x=0,y=0
            // the sum is 0, so the pixel is opaque; at x=200,y=0 the sum is 1, so it is fully
            // transparent.
            bool roof = ((x / 200) + (y / 150)) % 5 == 0;
            return Rgba{90, 60, 30, static_cast<unsigned char>(roof ? 255 : 0)};
        });
        writeSheetPng(r + "sheet.png", 8, 8, 256, 256);
        // Builds a generator that returns the same colour for every pixel.
        auto flat = [](Rgba c) { return [c](int, int) { return c; }; };
        writeTestPng(r + "subbar.png", 800, 48, flat({60, 60, 60, 230}));
        writeTestPng(r + "health.png", 230, 23, flat({200, 30, 30, 255}));
        writeTestPng(r + "stamina.png", 230, 24, flat({30, 200, 30, 255}));
        writeTestPng(r + "icon.png", 40, 40, flat({200, 200, 40, 255}));
        writeTestPng(r + "textbox.png", 1024, 140, flat({0, 0, 40, 200}));
        dir.copyFromBuiltData("Scripts/PalatinoLinotype.ttf");
        // The && chain stops at the first failure, leaving later pictures and fonts unloaded. The
        // quads below are built either way.
        ok = background.loadImage("bg.png") && upperLayer.loadImage("upper.png") && sheet.loadImage("sheet.png") &&
             subBar.loadImage("subbar.png") && health.loadImage("health.png") && stamina.loadImage("stamina.png") &&
             icon.loadImage("icon.png") && textBox.loadImage("textbox.png") &&
             largeFont.loadFont("Scripts/PalatinoLinotype.ttf", 18, true, false, false, 0.3f, 0) &&
             smallFont.loadFont("Scripts/PalatinoLinotype.ttf", 13, true, false, false, 0.3f, 0);
        backgroundQuad.setMesh(spriteQuadMesh(0, 0, kSceneW, kSceneH, 0, 0, 1), GL_STATIC_DRAW);
        upperQuad.setMesh(spriteQuadMesh(0, 0, kSceneW, kSceneH, 0, 0, 1), GL_STATIC_DRAW);
        textBoxQuad.setMesh(spriteQuadMesh(0, 0, 1024, 140, 0, 0, 0.9f), GL_DYNAMIC_DRAW);
        for (int i = 0; i < 30; ++i)
            sprites.push_back([&] {
                ofVbo v;
                // Tile offsets step by 256. For example, i=13 gives column 5 and row 1, so (1280,
                // 256). The last argument is 0.6 for i=0,3,6… and 1 otherwise.
                v.setMesh(spriteQuadMesh(0, 0, 256, 256, 256.0f * (i % 8), 256.0f * (i / 8 % 8), i % 3 ? 1.0f : 0.6f),
                          GL_DYNAMIC_DRAW);
                return v;
            }());
        ofEnableAlphaBlending();
        glEnable(GL_ALPHA_TEST);
        camera.setupPerspective(true, 60, 0, 0);
    }
    // Runs even when ofHeadlessBegin failed in the constructor.
    ~Level() { ofHeadlessEnd(); }

    // The texture is bound only around the 4-vertex strip, so later drawing is untextured unless
    // it binds its own.
    void drawTextured(ofImage& img, ofVbo& vbo) {
        img.getTextureReference().bind();
        vbo.draw(GL_TRIANGLE_STRIP, 0, 4);
        img.getTextureReference().unbind();
    }

    // Draws back to front: background, then sprites, then the upper layer over them, then HUD,
    // text box and text. glFinish at the end makes the timed frame include the GPU's work.
    void drawFrame() {
        const float camX = 1400, camY = 900;
        ofBackground(20, 20, 20, 255);
        camera.begin(ofGetCurrentViewport());
        camera.setPosition(camX, camY, camera.getPosition().z);
        drawTextured(background, backgroundQuad);
        for (size_t i = 0; i < sprites.size(); ++i) {
            glPushMatrix();
            // Sprites sit in rows of ten, 60 apart and 250 between rows. For example, i=23 lands
            // at (1180, 1000).
            glTranslatef(1000.0f + 60.0f * static_cast<float>(i % 10), 500.0f + 250.0f * static_cast<float>(i / 10), 0);
            drawTextured(sheet, sprites[i]);
            glPopMatrix();
        }
        glPushMatrix();
        drawTextured(upperLayer, upperQuad);
        glPopMatrix();
        ofPushMatrix();
        // Moves to the top-left of a 1024x768 view centred on the camera, so the HUD uses screen
        // coordinates. The sub-bar at (112,720) lands at (1000,1236).
        ofTranslate(camX - 512, camY - 384, 0);
        subBar.draw(112, 720);
        ofSetColor(255, 255, 0);
        largeFont.drawString("0", 360, 755);
        ofSetColor(255, 255, 255);
        icon.draw(625, 737);
        ofSetColor(0, 125, 255);
        largeFont.drawString(">", 622, 757);
        ofSetColor(255, 255, 255);
        // Draws only 131.5 of the health picture's 230 pixels, a part-filled bar.
        health.drawSubsection(112, 721, 131.5f, 23, 0, 0);
        stamina.drawSubsection(112, 743, 230, 24, 0, 0);
        ofPopMatrix();
        glPushMatrix();
        glTranslatef(camX - 512, camY - 384 + 570, 0);
        drawTextured(textBox, textBoxQuad);
        glPopMatrix();
        static const char* lines[5] = {"The slime came up through the drains last night.",
                                       "Take the practice sword from the rack by the door,",
                                       "and mind the pits near the old boiler.",
                                       "If the valves hiss, step back and wait.",
                                       "Return or Space to go on."};
        // Lines are 25 apart, starting 589 below the view's top. The fifth line sits at 689.
        for (int k = 0; k < 5; ++k) smallFont.drawString(lines[k], camX - 512 + 20, camY - 384 + 589 + 25.0f * k);
        camera.end();
        glFinish();
    }
};

// Built once on the first call and shared by BM_LevelFrame and BM_CopySheetAndDraw, so the
// pictures are written and loaded only once per run.
Level& level() {
    static Level l;
    return l;
}

void BM_LevelFrame(benchmark::State& state) {
    Level& l = level();
    if (!l.ok) {
        state.SkipWithError("no offscreen context or level pictures");
        return;
    }
    l.drawFrame();  // the first frame uploads the textures
    for (auto _ : state) l.drawFrame();
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 3000x2000 PNG for the loading and copying figures.
struct BigPicture {
    TempDataDir dir;
    std::string path;
    // path is initialised from dir.root(). This works because dir is declared first and so
    // constructed before it.
    BigPicture() : path(dir.root() + "big.png") {
        writeTestPng(path, kSceneW, kSceneH, [](int x, int y) {
            return Rgba{static_cast<unsigned char>(x * 3), static_cast<unsigned char>(y),
                        static_cast<unsigned char>(x + y), static_cast<unsigned char>(255 - (x & 63))};
        });
    }
};

// One file, written once, serves all three benchmarks that use it.
BigPicture& bigPicture() {
    static BigPicture b;
    return b;
}

// Arg 1: into the same picture each time (its memory reused); 0: a fresh picture.
void BM_LoadImage3000x2000(benchmark::State& state) {
    // Called only so the file exists before loadImage looks it up by bare name.
    bigPicture();
    ofImage kept;
    for (auto _ : state) {
        if (state.range(0)) {
            benchmark::DoNotOptimize(kept.loadImage("big.png"));
        } else {
            // A fresh picture per iteration, so its allocation and destruction are timed too.
            ofImage fresh;
            benchmark::DoNotOptimize(fresh.loadImage("big.png"));
        }
    }
}
BENCHMARK(BM_LoadImage3000x2000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file decoded by libpng alone into RGBA (arg as above).
void BM_LibpngDecode3000x2000(benchmark::State& state) {
    const std::string path = bigPicture().path;
    std::vector<unsigned char> kept;
    for (auto _ : state) {
        png_image image{};
        // The struct is zeroed and the version set before reading, as libpng's simplified API
        // expects.
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) {
            state.SkipWithError("libpng cannot read the file");
            return;
        }
        // The format must be set before PNG_IMAGE_SIZE, which depends on it. For RGBA the size is
        // 3000×2000×4 = 24,000,000 bytes.
        image.format = PNG_FORMAT_RGBA;
        std::vector<unsigned char> fresh;
        // With arg 1, kept keeps its size after the first pass, so the resize does not allocate
        // again.
        std::vector<unsigned char>& out = state.range(0) ? kept : fresh;
        out.resize(PNG_IMAGE_SIZE(image));
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_LibpngDecode3000x2000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// operator= of a 3000x2000 picture: into one of the same size (arg 1) or an empty one (0).
void BM_CopyImage3000x2000(benchmark::State& state) {
    bigPicture();
    ofImage source;
    source.loadImage("big.png");
    // kept starts as a copy of the same size, so arg 1 assigns into a matching allocation.
    ofImage kept = source;
    for (auto _ : state) {
        if (state.range(0)) {
            kept = source;
            benchmark::DoNotOptimize(kept.getPixels());
        } else {
            ofImage fresh;
            fresh = source;
            benchmark::DoNotOptimize(fresh.getPixels());
        }
    }
}
BENCHMARK(BM_CopyImage3000x2000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The hero's change of state: a 2048x2048 sheet of 256-pixel frames copied over
// the one in use and drawn, so its texture is refreshed.
void BM_CopySheetAndDraw(benchmark::State& state) {
    Level& l = level();
    if (!l.ok) {
        state.SkipWithError("no offscreen context");
        return;
    }
    // Two copies let the loop alternate the source it copies from.
    ofImage other = l.sheet, current = l.sheet;
    // Drawing before timing uploads the texture once.
    current.draw(0, 0);
    bool flip = false;
    for (auto _ : state) {
        // Alternates sources: other on odd passes, l.sheet on even ones.
        current = flip ? l.sheet : other;
        flip = !flip;
        current.drawSubsection(0, 0, 256, 256, 0, 0);
        // Waits for the GPU, so each timing includes the texture refresh.
        glFinish();
    }
}
BENCHMARK(BM_CopySheetAndDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
