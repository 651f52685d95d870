#include "ofAppRunner.h"

#include <memory>

ofAppGlutWindow::ofAppGlutWindow() {}

namespace {
int windowWidth = 1024;
int windowHeight = 768;
}

void ofSetupOpenGL(ofAppGlutWindow*, int width, int height, int) {
    windowWidth = width;
    windowHeight = height;
}

void ofRunApp(ofBaseApp* app) {
    std::unique_ptr<ofBaseApp> owned(app);
}

void ofSetWindowTitle(const char*) {}
void ofSetFrameRate(int) {}
int ofGetWindowWidth() { return windowWidth; }
int ofGetWindowHeight() { return windowHeight; }
void ofSetWindowShape(int width, int height) {
    windowWidth = width;
    windowHeight = height;
}
void ofExit(int) {}
