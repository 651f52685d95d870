// The offscreen backend: an EGL context on Mesa's surfaceless platform,
// drawing into a framebuffer object.
#include "ofHeadless.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "ofGLContext.h"
#include "ofGraphics.h"

namespace {
// State for one offscreen context at a time; EGL_NO_CONTEXT means none is open.
EGLDisplay display = EGL_NO_DISPLAY;
EGLContext context = EGL_NO_CONTEXT;
GLuint framebuffer = 0;
GLuint colourBuffer = 0;
GLuint depthBuffer = 0;
// The target's size, which ofHeadlessGrabPixels reads back.
int targetWidth = 0;
int targetHeight = 0;

void releaseAll() {
    // The GL objects are deleted before the context is released and destroyed, since their names
    // belong to it.
    if (context != EGL_NO_CONTEXT) {
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (colourBuffer) glDeleteRenderbuffers(1, &colourBuffer);
        if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
    }
    if (display != EGL_NO_DISPLAY) eglTerminate(display);
    framebuffer = colourBuffer = depthBuffer = 0;
    context = EGL_NO_CONTEXT;
    display = EGL_NO_DISPLAY;
}
}  // namespace

bool ofHeadlessBegin(int width, int height) {
    // Example: 0 x 600 or 20000 x 10 is refused before any EGL call.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    // A second Begin first ends the open target, which also detaches it from the kit.
    if (context != EGL_NO_CONTEXT) ofHeadlessEnd();
    ofGLKeepDriversLoaded();
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return false;
    // A surfaceless display has no window, config or surface, so the framebuffer object made below
    // is the only target.
    display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        // A display that failed to initialise is dropped without eglTerminate.
        display = EGL_NO_DISPLAY;
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        releaseAll();
        return false;
    }
    context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        releaseAll();
        return false;
    }
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &colourBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    // An incomplete framebuffer undoes everything, leaving each handle at its empty value.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        releaseAll();
        return false;
    }
    targetWidth = width;
    targetHeight = height;
    // The kit learns of the context only once the target is complete, so its viewport and
    // projection match the target.
    ofGLContextAttached(width, height);
    glClearColor(0, 0, 0, 0);
    // The target starts transparent black, with its depth cleared.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

ofPixels ofHeadlessGrabPixels() {
    ofPixels out;
    if (context == EGL_NO_CONTEXT) return out;
    out.allocate(targetWidth, targetHeight);
    glFinish();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const size_t row = static_cast<size_t>(targetWidth) * 4;
    unsigned char* p = out.getPixels();
    // GL reads bottom row first; the picture's rows run top to bottom.
    for (int y = 0; y < targetHeight; ++y)
        glReadPixels(0, targetHeight - 1 - y, targetWidth, 1, GL_RGBA, GL_UNSIGNED_BYTE, p + y * row);
    return out;
}

void ofHeadlessEnd() {
    if (context == EGL_NO_CONTEXT) return;
    // Detached while the context is still current, so textures can read their picture bytes back
    // before it goes.
    ofGLContextDetached();
    releaseAll();
}
