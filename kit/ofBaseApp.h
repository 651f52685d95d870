/*
 * Declares the application base that ofRunApp drives. ofBaseApp also inherits both sound
 * interfaces, so a single object receives frames, key and window events and audio buffers. The
 * frame loop calls setup once, then update and draw each frame, and exit at the end; key and
 * resize events are delivered between frames. The virtual destructors let the runner delete an
 * application through an ofBaseApp pointer.
 */
#pragma once
// The application base: the kit calls these; each does nothing unless overridden.

#include "ofTypes.h"

class ofBaseSoundInput {
public:
    virtual ~ofBaseSoundInput() {}
    // Overloads of the same name are distinct virtuals: an override of this long form, with device
    // ID and tick count, does not replace the short one.
    virtual void audioIn(float* input, int bufferSize, int nChannels, int deviceID,
                         unsigned long long tickCount);
    virtual void audioIn(float* input, int bufferSize, int nChannels);
    virtual void audioReceived(float* input, int bufferSize, int nChannels);
};

class ofBaseSoundOutput {
public:
    virtual ~ofBaseSoundOutput() {}
    virtual void audioOut(float* output, int bufferSize, int nChannels, int deviceID,
                          unsigned long long tickCount);
    virtual void audioOut(float* output, int bufferSize, int nChannels);
    virtual void audioRequested(float* output, int bufferSize, int nChannels);
};

class ofBaseApp : public ofBaseSoundInput, public ofBaseSoundOutput {
public:
    ofBaseApp() {}
    // Declared override because both sound bases already have virtual destructors.
    ~ofBaseApp() override {}

    virtual void setup() {}
    virtual void update() {}
    virtual void draw() {}
    virtual void exit() {}

    virtual void windowResized(int w, int h);
    virtual void keyPressed(int key);
    virtual void keyReleased(int key);
    virtual void mouseMoved(int x, int y);
    virtual void mouseDragged(int x, int y, int button);
    virtual void mousePressed(int x, int y, int button);
    virtual void mouseReleased();
    virtual void mouseReleased(int x, int y, int button);
    virtual void dragEvent(ofDragInfo dragInfo);
    virtual void gotMessage(ofMessage msg);
    virtual void windowEntry(int state);
};
