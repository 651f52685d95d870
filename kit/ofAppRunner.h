#pragma once
// The window and the frame loop.

#include "ofBaseApp.h"

// Key codes the kit delivers besides plain characters.
enum {
    OF_KEY_RETURN = 13,
    OF_KEY_ESC = 27,
    OF_KEY_LEFT = 356,
    OF_KEY_UP = 357,
    OF_KEY_RIGHT = 358,
    OF_KEY_DOWN = 359,
};

enum ofWindowMode { OF_WINDOW = 0, OF_FULLSCREEN = 1 };

// The desktop window (freeglut).
class ofAppGlutWindow {
public:
    ofAppGlutWindow();
};

// Opens the window with an OpenGL context. The window object is accepted
// and ignored: there is one window backend and one window.
void ofSetupOpenGL(ofAppGlutWindow* window, int width, int height, int screenMode);
// Takes ownership of the application: setup once, then update and draw every
// frame with key and window events between frames, until the program ends.
void ofRunApp(ofBaseApp* app);
void ofSetWindowTitle(const char* title);
void ofSetFrameRate(int framesPerSecond);
int ofGetWindowWidth();
int ofGetWindowHeight();
void ofSetWindowShape(int width, int height);
// Ends the program with the given status: the frame loop stops after the
// current callback, the application's exit runs, the application is destroyed,
// the window and then the sound device close, then the process exits. Called
// outside ofRunApp it exits at once. Escape or a window closed from outside
// end the loop too (the same way down), but there ofRunApp returns to its
// caller.
void ofExit(int status = 0);
