#include "ofTexture.h"

#include "ofGLContext.h"
#include "ofGraphics.h"

namespace {
const ofPixels_<unsigned char>* boundPicture = nullptr;
}

const ofPixels_<unsigned char>* ofGLBoundPicture() { return boundPicture; }

struct ofTexture::Impl {
    ofPixels_<unsigned char> own;
    // What the texture shows: its own pixels, or its picture's.
    const ofPixels_<unsigned char>* source = &own;
    bool dirty = false;
    // The GL side: a name valid in one context generation, and the size it holds.
    GLuint name = 0;
    unsigned generation = 0;
    int glWidth = 0;
    int glHeight = 0;

    bool ownsLiveName() const { return name != 0 && generation == ofGLContextGeneration() && ofGLHasContext(); }

    void release() {
        if (ownsLiveName()) glDeleteTextures(1, &name);
        name = 0;
        glWidth = glHeight = 0;
    }

    // Creates the GL texture, or refreshes it in place when only the pixels changed.
    void upload() {
        if (name != 0 && generation != ofGLContextGeneration()) {
            name = 0;  // made in a context that is gone
            glWidth = glHeight = 0;
        }
        if (name == 0) {
            glGenTextures(1, &name);
            generation = ofGLContextGeneration();
            dirty = true;
        }
        glBindTexture(GL_TEXTURE_RECTANGLE, name);
        if (!dirty) return;
        const ofPixels_<unsigned char>& pixels = *source;
        int w = pixels.getWidth(), h = pixels.getHeight();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (w == glWidth && h == glHeight) {
            glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.getPixels());
        } else {
            glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.getPixels());
            glWidth = w;
            glHeight = h;
        }
        dirty = false;
    }
};

ofTexture::ofTexture() : impl_(new Impl) {}

ofTexture::~ofTexture() {
    if (boundPicture == impl_->source) boundPicture = nullptr;
    impl_->release();
}

ofTexture::ofTexture(const ofTexture& other) : impl_(new Impl) { loadData(*other.impl_->source); }

ofTexture& ofTexture::operator=(const ofTexture& other) {
    // Keeps this texture's GL name: same size means a refresh in place.
    if (this != &other) loadData(*other.impl_->source);
    return *this;
}

void ofTexture::loadData(const ofPixels_<unsigned char>& pixels) {
    if (&pixels != &impl_->own) impl_->own = pixels;
    impl_->source = &impl_->own;
    impl_->dirty = impl_->own.isAllocated();
}

void ofTexture::showPixelsOf(const ofPixels_<unsigned char>* picturePixels) {
    impl_->own.clear();
    impl_->source = picturePixels;
    impl_->dirty = picturePixels->isAllocated();
}

void ofTexture::clear() {
    impl_->release();
    impl_->own.clear();
    impl_->source = &impl_->own;
    impl_->dirty = false;
}

bool ofTexture::isAllocated() const { return impl_->source->isAllocated(); }

float ofTexture::getWidth() const { return static_cast<float>(impl_->source->getWidth()); }

float ofTexture::getHeight() const { return static_cast<float>(impl_->source->getHeight()); }

void ofTexture::bind() {
    if (!ofGLHasContext() || !impl_->source->isAllocated()) return;
    impl_->upload();
    glEnable(GL_TEXTURE_RECTANGLE);
    glBindTexture(GL_TEXTURE_RECTANGLE, impl_->name);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    boundPicture = impl_->source;
}

void ofTexture::unbind() {
    boundPicture = nullptr;
    if (!ofGLHasContext()) return;
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    glDisable(GL_TEXTURE_RECTANGLE);
}
