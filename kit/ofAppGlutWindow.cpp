// The desktop window on freeglut and X11.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <iostream>

#include "ofAppRunner.h"
#include "ofGLContext.h"
#include "ofWindowBackend.h"

ofAppGlutWindow::ofAppGlutWindow() {}

namespace {
ofWindowEvents handlers{};
int windowId = 0;
bool glutStarted = false;

// Special keys arrive as GLUT codes; the kit's codes are those plus 256
// (left arrow 100 becomes 356).
void onSpecialDown(int key, int, int) { handlers.keyPressed(key + 256); }
void onSpecialUp(int key, int, int) { handlers.keyReleased(key + 256); }
void onKeyDown(unsigned char key, int, int) { handlers.keyPressed(key); }
void onKeyUp(unsigned char key, int, int) { handlers.keyReleased(key); }
void onReshape(int w, int h) { handlers.resized(w, h); }
void onDisplay() {}  // the frame loop draws; freeglut insists on a display callback
void onClose() {
    windowId = 0;  // freeglut destroys the window itself
    handlers.closed();
}

// freeglut quits the whole process when it cannot reach a display, so look first.
bool displayAvailable() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XCloseDisplay(d);
    return true;
}
}  // namespace

bool ofWindowOpen(int width, int height, bool fullscreen, const ofWindowEvents& events) {
    if (windowId != 0) ofWindowClose();
    if (!displayAvailable()) {
        std::cerr << "ofAppGlutWindow: no display to open a window on\n";
        return false;
    }
    handlers = events;
    ofGLKeepDriversLoaded();
    if (!glutStarted) {
        int argc = 1;
        char name[] = "kit";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutStarted = true;
    }
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_ALPHA);
    glutInitWindowSize(width, height);
    glutInitWindowPosition(0, 0);  // unset, freeglut leaves it at (-1, -1) when no window manager places it
    windowId = glutCreateWindow("");
    if (windowId <= 0) {
        windowId = 0;
        std::cerr << "ofAppGlutWindow: cannot create the window\n";
        return false;
    }
    if (fullscreen) glutFullScreen();
    glutDisplayFunc(onDisplay);
    glutReshapeFunc(onReshape);
    glutKeyboardFunc(onKeyDown);
    glutKeyboardUpFunc(onKeyUp);
    glutSpecialFunc(onSpecialDown);
    glutSpecialUpFunc(onSpecialUp);
    glutCloseFunc(onClose);
    glutIgnoreKeyRepeat(0);
    // A held key must come as repeated presses and one release at key-up; X's
    // default auto-repeat would bring a release before every repeated press.
    if (Display* d = glXGetCurrentDisplay()) {
        Bool supported = False;
        XkbSetDetectableAutoRepeat(d, True, &supported);
    }
    return true;
}

bool ofWindowIsOpen() { return windowId != 0; }

void ofWindowSetTitle(const char* title) {
    if (windowId != 0) glutSetWindowTitle(title);
}

void ofWindowSetShape(int width, int height) {
    if (windowId != 0) glutReshapeWindow(width, height);
}

void ofWindowPollEvents() {
    if (windowId != 0) glutMainLoopEvent();
}

void ofWindowSwapBuffers() {
    if (windowId != 0) glutSwapBuffers();
}

void ofWindowClose() {
    if (windowId != 0) {
        glutDestroyWindow(windowId);
        windowId = 0;
        glutMainLoopEvent();  // lets freeglut finish tearing the window down
    }
    if (!glutStarted) return;
    // Lets go of the X connection too: the next window starts afresh, and the
    // end of the X server later cannot take this process with it.
    glutExit();
    glutStarted = false;
}
