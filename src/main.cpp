// The game's entry point: one 1024 x 768 window and the application in it.
#include "ofMain.h"
#include "testApp.h"

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofSetWindowTitle("Quillmoor");
    ofRunApp(new testApp());
    return 0;
}
