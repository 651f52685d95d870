#pragma once
// The quad the game builds for a sprite (vQKAddQuad), for kit tests and benchmarks.

#include "ofMesh.h"

// A w x h quad at (x, y) as a four-corner triangle strip, showing the w x h
// pixels from (sx, sy) of its texture, with white vertex colours of the alpha.
ofMesh spriteQuadMesh(float x, float y, float w, float h, float sx, float sy, float alpha);
