#pragma once
// Drawing with no display: an OpenGL context of its own (EGL, surfaceless) and
// an offscreen target. For tests and benchmarks; the game never calls it.

#include "ofPixels.h"

// Makes an offscreen context and a width x height target current; the
// viewport and ofGetCurrentViewport are the target's. False when no context
// can be had.
bool ofHeadlessBegin(int width, int height);
// The target's pixels, RGBA with rows top to bottom.
ofPixels ofHeadlessGrabPixels();
// Releases the target and the context.
void ofHeadlessEnd();
