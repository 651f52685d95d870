/*
 * Gives the sound and input virtuals declared in ofBaseApp.h out-of-line bodies that ignore their
 * arguments and return, so the runner can call any of them on any application.
 */
#include "ofBaseApp.h"

// Every slot does nothing unless the application overrides it.
void ofBaseSoundInput::audioIn(float*, int, int, int, unsigned long long) {}
void ofBaseSoundInput::audioIn(float*, int, int) {}
void ofBaseSoundInput::audioReceived(float*, int, int) {}
void ofBaseSoundOutput::audioOut(float*, int, int, int, unsigned long long) {}
void ofBaseSoundOutput::audioOut(float*, int, int) {}
void ofBaseSoundOutput::audioRequested(float*, int, int) {}

void ofBaseApp::windowResized(int, int) {}
void ofBaseApp::keyPressed(int) {}
void ofBaseApp::keyReleased(int) {}
void ofBaseApp::mouseMoved(int, int) {}
void ofBaseApp::mouseDragged(int, int, int) {}
void ofBaseApp::mousePressed(int, int, int) {}
// A separate virtual from the three-argument form, so overriding one leaves the other empty.
void ofBaseApp::mouseReleased() {}
void ofBaseApp::mouseReleased(int, int, int) {}
void ofBaseApp::dragEvent(ofDragInfo) {}
void ofBaseApp::gotMessage(ofMessage) {}
void ofBaseApp::windowEntry(int) {}
