// kitdemo [picture.png]: opens the 1024x768 window and draws, through the
// level's kind of camera, a picture (the given PNG, or a checkerboard made in
// memory and drawn as a sprite quad) and a line of text. Escape quits; the
// exit status is 0 only when the application was destroyed on the way out.
#include <chrono>
#include <cstdio>
#include <string>

#include "ofMain.h"

namespace {

bool appDestroyed = false;

class DemoApp : public ofBaseApp {
public:
    explicit DemoApp(std::string picturePath) : picturePath_(std::move(picturePath)) {}
    ~DemoApp() override {
        std::printf("kitdemo: %d frames, %.1f frames a second\n", frames_, framesPerSecond());
        appDestroyed = true;
    }

    void setup() override {
        ofEnableAlphaBlending();
        ofSetFrameRate(60);
        if (!picturePath_.empty()) picture_.loadImage(picturePath_);
        if (!picture_.isAllocated()) makeCheckerboard();
        font_.loadFont("Scripts/PalatinoLinotype.ttf", 18, true, false, false, 0.3f, 0);
        camera_.setupPerspective(true, 60, 0, 0);
        started_ = std::chrono::steady_clock::now();
    }

    void update() override { ++frames_; }

    void draw() override {
        ofBackground(20, 20, 20, 255);
        camera_.begin(ofGetCurrentViewport());
        if (picture_.isAllocated()) {
            picture_.draw(384, 200);
        } else {
            checker_.bind();
            quad_.draw(GL_TRIANGLE_STRIP, 0, 4);
            checker_.unbind();
        }
        ofSetColor(255, 255, 0);
        font_.drawString("Quillmoor kit demo - Escape quits", 40, 700);
        ofSetColor(255, 255, 255);
        camera_.end();
    }

    void windowResized(int w, int h) override { std::printf("kitdemo: window %dx%d\n", w, h); }

private:
    double framesPerSecond() const {
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        return s > 0 ? frames_ / s : 0;
    }

    // A 256x256 board of 32-pixel cells, drawn as the game draws its sprites.
    void makeCheckerboard() {
        ofPixels px;
        px.allocate(256, 256);
        unsigned char* p = px.getPixels();
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x, p += 4) {
                bool odd = ((x / 32) + (y / 32)) % 2 == 1;
                p[0] = odd ? 230 : 40;
                p[1] = odd ? 120 : 170;
                p[2] = odd ? 30 : 160;
                p[3] = 255;
            }
        checker_.loadData(px);
        ofMesh mesh;
        const ofVec3f corner[4] = {{384, 200, 0}, {640, 200, 0}, {384, 456, 0}, {640, 456, 0}};
        const ofVec2f tex[4] = {{0, 0}, {256, 0}, {0, 256}, {256, 256}};
        for (int k = 0; k < 4; ++k) {
            mesh.addVertex(corner[k]);
            mesh.addIndex(static_cast<ofIndexType>(k));
            mesh.addColor(ofFloatColor(1, 1, 1, 1));
        }
        for (int k = 0; k < 4; ++k) mesh.addTexCoord(tex[k]);
        quad_.setMesh(mesh, GL_STATIC_DRAW);
    }

    std::string picturePath_;
    ofImage picture_;
    ofTexture checker_;
    ofVbo quad_;
    ofTrueTypeFont font_;
    ofCamera camera_;
    int frames_ = 0;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace

int main(int argc, char** argv) {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofSetWindowTitle("kit demo");
    ofRunApp(new DemoApp(argc > 1 ? argv[1] : ""));
    std::printf("kitdemo: %s\n", appDestroyed ? "ended cleanly" : "did not run");
    return appDestroyed ? 0 : 1;
}
