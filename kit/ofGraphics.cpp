/*
 * Keeps the kit's drawing state in file-level variables and applies it to OpenGL: whether a
 * context is current, its generation, the target size, the tint and the bound texture's coverage.
 * The window or offscreen backend reports through ofGLContextAttached, ofGLContextResized and
 * ofGLContextDetached. Each drawing call checks hasContext first and does nothing without one,
 * though ofSetColor still records the tint. Attaching bumps the generation, which makes
 * ensureTintProgram build the tint program again, once, in the new context. Vertex-coloured draws
 * go between ofGLBeginTintedVertexColours and ofGLEndTintedVertexColours, which switch to that
 * program only when the tint is not white.
 */
#include "ofGraphics.h"

#include <algorithm>
#ifdef QM_SANITIZE
#include <dlfcn.h>
#endif
#include <iostream>
#include <string>

#include "ofGLContext.h"
#include "ofPixels.h"

namespace {
bool hasContext = false;
unsigned generation = 0;
// With no window or offscreen target the game still lays out for its window.
int targetWidth = 1024;
int targetHeight = 768;
// Channels run 0..1, as given to glColor4f and to the tint uniform; each attach resets it to
// white.
ofColor_<float> tint(1, 1, 1, 1);
std::shared_ptr<const ofPixelsCoverage> boundCoverage;

// The tint program, made once per context.
GLuint tintProgram = 0;
GLint tintLocation = -1;
GLint useTextureLocation = -1;
// The generation the cached program and its locations were made in; a name from an older
// generation belongs to a context that is gone.
unsigned tintProgramGeneration = 0;

const char* kTintVertex =
    "#version 120\n"
    "void main() {\n"
    "  gl_FrontColor = gl_Color;\n"
    "  gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "}\n";
const char* kTintFragment =
    "#version 120\n"
    "#extension GL_ARB_texture_rectangle : enable\n"
    "uniform sampler2DRect picture;\n"
    "uniform vec4 tint;\n"
    "uniform bool useTexture;\n"
    "void main() {\n"
    "  vec4 c = gl_Color * tint;\n"
    "  if (useTexture) c *= texture2DRect(picture, gl_TexCoord[0].st);\n"
    "  gl_FragColor = c;\n"
    "}\n";

// The first line of a shader or program log, for the one console line.
std::string firstLogLine(GLuint object, bool program) {
    GLint length = 0;
    if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating NUL, so 1 or less means an empty log.
    if (length <= 1) return "no log";
    std::string log(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    if (program) glGetProgramInfoLog(object, length, &written, &log[0]);
    else glGetShaderInfoLog(object, length, &written, &log[0]);
    log.resize(static_cast<size_t>(written));
    // Keeps the text up to the first CR or LF; with neither, find_first_of gives npos and min
    // keeps the whole log. "error A\nerror B" becomes "error A".
    log.resize(std::min(log.size(), log.find_first_of("\r\n")));
    return log.empty() ? "no log" : log;
}

GLuint compile(GLenum kind, const char* source, const char* name) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint compiled = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &compiled);
    if (compiled) return s;
    std::cerr << "ofGraphics: the " << name << (kind == GL_VERTEX_SHADER ? " vertex" : " fragment")
              << " shader does not compile: " << firstLogLine(s, false) << "\n";
    glDeleteShader(s);
    return 0;
}

// A failed build is not tried again in the same context: one console line,
// not one a frame.
unsigned tintProgramFailedGeneration = 0;

bool ensureTintProgram() {
    // The cached program is reused only if it was made in the current generation.
    if (tintProgram != 0 && tintProgramGeneration == generation) return true;
    if (tintProgramFailedGeneration == generation) return false;
    tintProgram = 0;
    GLuint p = ofGLBuildProgram("tint", kTintVertex, kTintFragment);
    if (p == 0) {
        tintProgramFailedGeneration = generation;
        return false;
    }
    tintProgram = p;
    tintProgramGeneration = generation;
    tintLocation = glGetUniformLocation(p, "tint");
    useTextureLocation = glGetUniformLocation(p, "useTexture");
    // glUniform needs the program in use, so it is bound just long enough to point the sampler at
    // texture unit 0, where the rectangle texture is bound.
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "picture"), 0);
    glUseProgram(0);
    return true;
}

bool tintIsWhite() { return tint.r == 1 && tint.g == 1 && tint.b == 1 && tint.a == 1; }
}  // namespace

unsigned ofGLBuildProgram(const char* name, const char* vertexSource, const char* fragmentSource) {
    if (!hasContext) return 0;
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, name);
    if (vs == 0) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, name);
    if (fs == 0) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // The shaders are already attached, so deleting them here only flags them; they go with the
    // program on both the linked and the failed path.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    if (!linked) {
        std::cerr << "ofGraphics: the " << name << " program does not link: " << firstLogLine(p, true) << "\n";
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void ofGLBeginTintedVertexColours(bool vertexColours) {
    // Multiplying by a white tint changes nothing, so plain fixed-function drawing is kept, and
    // End only restores the current colour.
    if (!hasContext || !vertexColours || tintIsWhite() || !ensureTintProgram()) return;
    glUseProgram(tintProgram);
    glUniform4f(tintLocation, tint.r, tint.g, tint.b, tint.a);
    // The picture is sampled only when a rectangle texture is enabled at the time of the draw.
    glUniform1i(useTextureLocation, glIsEnabled(GL_TEXTURE_RECTANGLE) ? 1 : 0);
}

void ofGLEndTintedVertexColours(bool vertexColours) {
    if (!hasContext || !vertexColours) return;
    glUseProgram(0);
    // A colour array leaves the current colour undefined.
    glColor4f(tint.r, tint.g, tint.b, tint.a);
}

void ofGLContextAttached(int width, int height) {
    hasContext = true;
    // A new generation, so programs and textures of the previous context are made again rather
    // than reused.
    ++generation;
    targetWidth = width;
    targetHeight = height;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    // Byte-aligned rows, so uploads and reads of any width need no row padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Any tint set before this context is dropped here, and the GL current colour is made to match
    // it.
    tint = ofColor_<float>(1, 1, 1, 1);
    glColor4f(1, 1, 1, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Until a camera says otherwise: pixels, origin top left, y down.
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ofGLContextResized(int width, int height) {
    targetWidth = width;
    targetHeight = height;
    // Without a context only the size is recorded, which ofGetCurrentViewport reports.
    if (!hasContext) return;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
}

void ofGLBeginFrame(int width, int height) {
    if (!hasContext) return;
    // The resize leaves model-view as the current matrix, so the identity load below resets
    // model-view, not the projection.
    ofGLContextResized(width, height);
    glLoadIdentity();
}

void ofGLContextDetached(bool picturesOutliveIt) {
    // Picture bytes are read back while the context is still current, before the flag is cleared.
    if (hasContext && picturesOutliveIt) ofGLBringPictureBytesBack();
    hasContext = false;
    boundCoverage.reset();
    targetWidth = 1024;
    targetHeight = 768;
}

void ofGLKeepDriversLoaded() {
#ifdef QM_SANITIZE
    static bool kept = false;
    if (kept) return;
    kept = true;
    const char* libraries[] = {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0",
                               "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                               "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"};
    // RTLD_NODELETE keeps each library mapped after the context that used it is gone; a library
    // that does not open is passed over.
    for (const char* library : libraries) dlopen(library, RTLD_NOW | RTLD_NODELETE);
#endif
}

bool ofGLHasContext() { return hasContext; }

void ofGLBindCoverage(std::shared_ptr<const ofPixelsCoverage> coverage) { boundCoverage = std::move(coverage); }
const ofPixelsCoverage* ofGLBoundCoverage() { return boundCoverage.get(); }
unsigned ofGLContextGeneration() { return generation; }

void ofGLLetGoOfLastFrame() {
    if (!hasContext) return;
    // Only the depth buffer is cleared, so the visible picture is untouched; the flush hands this
    // frame to the GL.
    glClear(GL_DEPTH_BUFFER_BIT);
    glFlush();
}

void ofEnableAlphaBlending() {
    if (!hasContext) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void ofDisableAlphaBlending() {
    if (!hasContext) return;
    glDisable(GL_BLEND);
}

void ofBackground(int r, int g, int b, int a) {
    if (!hasContext) return;
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    // Nothing is depth-tested unless someone turns the test on; clearing the
    // depth buffer anyway costs llvmpipe about a millisecond a frame.
    glClear(glIsEnabled(GL_DEPTH_TEST) ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
}

void ofSetColor(int r, int g, int b, int a) {
    // Each channel is clamped to 0..255 before scaling: 300 gives 1.0, -5 gives 0.
    auto channel = [](int v) { return (v < 0 ? 0 : v > 255 ? 255 : v) / 255.0f; };
    tint = ofColor_<float>(channel(r), channel(g), channel(b), channel(a));
    // The tint is kept even without a context, for ofGLBeginTintedVertexColours, but the next
    // attach resets it to white.
    if (!hasContext) return;
    glColor4f(tint.r, tint.g, tint.b, tint.a);
}

void ofPushMatrix() {
    if (!hasContext) return;
    // The mode is set every time, so the push applies to model-view whichever matrix was left
    // current.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void ofPopMatrix() {
    if (!hasContext) return;
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void ofTranslate(float x, float y, float z) {
    if (!hasContext) return;
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(x, y, z);
}

ofRectangle ofGetCurrentViewport() {
    // The size last given by an attach or a resize, or 1024 x 768 after a detach; the origin is
    // always 0, 0.
    return ofRectangle(0, 0, static_cast<float>(targetWidth), static_cast<float>(targetHeight));
}
