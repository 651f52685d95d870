#pragma once
// Inside the kit: which OpenGL context (if any) is current and what it draws
// into. The window and the offscreen target report here; drawing code asks
// here before touching GL, so nothing draws without a context.

#include <cstddef>
#include <memory>

// A context became current, drawing into a width x height target. Each call
// starts a new generation: GL objects made in an older one are gone.
void ofGLContextAttached(int width, int height);
// The current target changed size (window resized).
void ofGLContextResized(int width, int height);
// The context is about to go away. Pictures whose bytes only their textures
// hold get them back first, unless the application is going away with it.
void ofGLContextDetached(bool picturesOutliveIt = true);

// Called before a context is made. In a sanitizer build it keeps Mesa's
// libraries loaded for the rest of the process: the driver is unloaded with
// each context otherwise, and the leak report at exit could then not name
// the library that leaked, nor could the suppressions file match it.
// Elsewhere it does nothing.
void ofGLKeepDriversLoaded();

bool ofGLHasContext();
// Counts contexts made so far; GL names are valid only in the generation that made them.
unsigned ofGLContextGeneration();

// Compiles and links a GLSL program in the current context. 0 (after one
// console line naming the program and the first line of the driver's log)
// when a shader does not compile or the program does not link.
unsigned ofGLBuildProgram(const char* name, const char* vertexSource, const char* fragmentSource);

// Around a draw whose vertices carry colours: fixed-function GL would let the
// vertex colours replace the tint, so a small program multiplies them (and the
// bound rectangle texture, if any) by it.
void ofGLBeginTintedVertexColours(bool vertexColours);
void ofGLEndTintedVertexColours(bool vertexColours);

// What drawing knows of the texture bound for it (ofTexture::bind to
// unbind): its size and which of its tiles hold a visible texel. Null when
// none is bound.
struct ofPixelsCoverage;
void ofGLBindCoverage(std::shared_ptr<const ofPixelsCoverage> coverage);
const ofPixelsCoverage* ofGLBoundCoverage();

// The start of a window frame: the whole target, window pixels with the
// origin top left and y down, identity model-view.
void ofGLBeginFrame(int width, int height);

// Software GL keeps the record of the last frame it drew, and with it a hold
// on that frame's textures, until it starts the next one: textures deleted
// meanwhile are freed then, inside a frame's drawing. This starts one that
// draws nothing visible (the depth buffer is cleared, which nothing tests
// unless a caller turns the test on and clears it itself), so they go now.
void ofGLLetGoOfLastFrame();

// Before a context goes (ofTexture.cpp): every texture that may hold its
// picture's only bytes reads them back, as the next context will need them.
void ofGLBringPictureBytesBack();
// The bytes so read back (or made clear for a context that went without) and
// not yet let go: none once every such texture is made again.
size_t ofGLPictureBytesHeldBack();
// The bytes of texture storage made so far in this process: what a frame
// spends most of its texture making on.
size_t ofGLTextureStorageMade();
