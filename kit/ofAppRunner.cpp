#include "ofAppRunner.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#include "ofGLContext.h"
#include "ofGraphics.h"
#include "ofSoundDevice.h"
#include "ofWindowBackend.h"

namespace {
ofBaseApp* runningApp = nullptr;
bool exitRequested = false;
// Set by ofExit: the status the program ends with once the loop has wound down.
bool exitStatusGiven = false;
int exitStatus = 0;
int windowWidth = 1024;
int windowHeight = 768;
std::chrono::nanoseconds framePeriod(0);

void onKeyPressed(int key) {
    if (!runningApp || exitRequested) return;
    runningApp->keyPressed(key);
    if (key == OF_KEY_ESC) exitRequested = true;
}

void onKeyReleased(int key) {
    if (runningApp && !exitRequested) runningApp->keyReleased(key);
}

void onResized(int width, int height) {
    windowWidth = width;
    windowHeight = height;
    ofGLContextResized(width, height);
    if (runningApp && !exitRequested) runningApp->windowResized(width, height);
}

// The window (and its context) is gone: what the application frees on the way
// out must not reach for GL.
void onClosed() {
    exitRequested = true;
    // Reading every texture back would only hold up the way out.
    ofGLContextDetached(false);
}
}  // namespace

void ofSetupOpenGL(ofAppGlutWindow*, int width, int height, int screenMode) {
    windowWidth = width;
    windowHeight = height;
    if (!ofWindowOpen(width, height, screenMode == OF_FULLSCREEN,
                      ofWindowEvents{onKeyPressed, onKeyReleased, onResized, onClosed}))
        return;
    ofGLContextAttached(width, height);
}

void ofRunApp(ofBaseApp* app) {
    std::unique_ptr<ofBaseApp> owned(app);
    if (!owned) return;
    if (!ofWindowIsOpen()) {
        std::cerr << "ofRunApp: no window to run in\n";
        owned.reset();
        ofSoundCloseDevice();
        return;
    }
    runningApp = app;
    exitRequested = false;
    exitStatusGiven = false;
    app->setup();
    using clock = std::chrono::steady_clock;
    clock::time_point deadline = clock::now();
    while (!exitRequested && ofWindowIsOpen()) {
        ofWindowPollEvents();
        if (exitRequested || !ofWindowIsOpen()) break;
        app->update();
        if (exitRequested) break;
        ofGLBeginFrame(windowWidth, windowHeight);
        app->draw();
        ofWindowSwapBuffers();
        if (framePeriod.count() > 0) {
            // Paced against a deadline so sleeping late does not add up; after
            // a long stall the deadline restarts rather than rushing frames.
            deadline += framePeriod;
            clock::time_point now = clock::now();
            if (deadline < now - framePeriod) deadline = now;
            std::this_thread::sleep_until(deadline);
        }
    }
    app->exit();
    // The application goes while its context still exists, so its GL objects go with it.
    owned.reset();
    runningApp = nullptr;
    ofGLContextDetached();
    ofWindowClose();
    // After the application, whose players let go of their sounds as they go.
    ofSoundCloseDevice();
    if (exitStatusGiven) std::exit(exitStatus);
}

void ofSetWindowTitle(const char* title) { ofWindowSetTitle(title); }

void ofSetFrameRate(int framesPerSecond) {
    framePeriod = framesPerSecond > 0 ? std::chrono::nanoseconds(1000000000LL / framesPerSecond)
                                      : std::chrono::nanoseconds(0);
}

int ofGetWindowWidth() { return windowWidth; }
int ofGetWindowHeight() { return windowHeight; }

void ofSetWindowShape(int width, int height) {
    if (width <= 0 || height <= 0) return;
    windowWidth = width;
    windowHeight = height;
    ofWindowSetShape(width, height);
}

void ofExit(int status) {
    // Outside the frame loop there is nothing to wind down.
    if (!runningApp) std::exit(status);
    exitRequested = true;
    exitStatusGiven = true;
    exitStatus = status;
}
