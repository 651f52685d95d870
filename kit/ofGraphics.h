#pragma once
// Graphics state: blending, clearing, tint colour, the matrix stack, viewport.
// The game makes a few plain OpenGL calls itself (the matrix stack, the alpha
// test), so this header brings OpenGL's declarations along.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "ofTypes.h"

void ofEnableAlphaBlending();
void ofDisableAlphaBlending();
// Clears the current target to the colour (0..255 channels).
void ofBackground(int r, int g, int b, int a = 255);
// The tint of later pictures and text (0..255 channels).
void ofSetColor(int r, int g, int b, int a = 255);
void ofPushMatrix();
void ofPopMatrix();
void ofTranslate(float x, float y, float z = 0);
// The rectangle being drawn into: the window, or the offscreen target.
ofRectangle ofGetCurrentViewport();
