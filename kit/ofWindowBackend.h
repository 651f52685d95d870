#pragma once
// Inside the kit: what the frame loop needs of a desktop window. One backend
// (freeglut, ofAppGlutWindow.cpp) implements it.

struct ofWindowEvents {
    void (*keyPressed)(int key);
    void (*keyReleased)(int key);
    void (*resized)(int width, int height);
    void (*closed)();
};

// Opens the window with a current GL context. False (after one console line)
// when there is no display to open it on.
bool ofWindowOpen(int width, int height, bool fullscreen, const ofWindowEvents& events);
bool ofWindowIsOpen();
void ofWindowSetTitle(const char* title);
void ofWindowSetShape(int width, int height);
// Delivers the pending input and window events through the callbacks.
void ofWindowPollEvents();
void ofWindowSwapBuffers();
void ofWindowClose();
