#include "ofTexture.h"

#include <malloc.h>

#include <algorithm>
#include <set>
#include <vector>

#include "ofGLContext.h"
#include "ofGraphics.h"

using Pixels = ofPixels_<unsigned char>;

namespace {
const Pixels* boundPicture = nullptr;
const size_t kLevelsWorth = 16u << 20;
}

const Pixels* ofGLBoundPicture() { return boundPicture; }

// The texture of a picture's bytes lives with the bytes (ofPixels), so every
// copy of a picture draws from one texture. Bytes no one was handed are let go
// once their texture holds them, and read back when asked for.
struct ofPixelsResidency {
    using Storage = Pixels::Storage;

    // Bytes that only their texture holds. Never destroyed: pictures held in
    // statics still tell it they go at exit.
    static std::set<const Storage*>& onlyInTexture() {
        static auto* s = new std::set<const Storage*>;
        return *s;
    }
    // Pictures loaded since the last bind: their textures are made then, at a
    // frame the level expects to be slow, rather than at their first use.
    static std::vector<std::weak_ptr<Storage>>& waiting() {
        static auto* w = new std::vector<std::weak_ptr<Storage>>;
        return *w;
    }

    static bool live(const Storage& s) {
        return s.textureName != 0 && s.textureGeneration == ofGLContextGeneration() && ofGLHasContext();
    }

    // Makes or refreshes the texture of the bytes and leaves it bound.
    static void upload(const Storage& s) {
        if (s.textureName != 0 && s.textureGeneration != ofGLContextGeneration()) {
            // Made in a context that is gone; bytes that were only there come
            // back as clear (with a line), not as whatever new memory holds.
            s.bringBytesBack();
            s.textureName = 0;
            s.textureCurrent = false;
        }
        if (s.textureName == 0) {
            glGenTextures(1, &s.textureName);
            s.textureGeneration = ofGLContextGeneration();
            s.textureWidth = s.textureHeight = 0;
            s.textureCurrent = false;
        }
        glBindTexture(GL_TEXTURE_RECTANGLE, s.textureName);
        if (s.textureCurrent) return;
        const int w = s.width, h = s.height;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (w == s.textureWidth && h == s.textureHeight) {
            glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, s.data.data());
        } else {
            glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, s.data.data());
            s.textureWidth = w;
            s.textureHeight = h;
        }
        s.textureCurrent = true;
    }

    // The texture holds the bytes now: main memory need not, unless someone
    // was given a pointer to them.
    static void letBytesGo(const std::shared_ptr<Storage>& storage, int width, int height) {
        const Storage& s = *storage;
        if (s.handedOut || s.onlyInTexture || !s.textureCurrent || !live(s)) return;
        // What drawing needs to know of the bytes, while they are here.
        Pixels view;
        view.storage_ = storage;
        view.width_ = width;
        view.height_ = height;
        view.getCoverage();
        std::vector<unsigned char>().swap(const_cast<std::vector<unsigned char>&>(s.data));
        s.onlyInTexture = true;
        onlyInTexture().insert(&s);
    }

    static void bind(const Pixels& p) {
        makeWaiting();
        upload(*p.storage_);
        letBytesGo(p.storage_, p.width_, p.height_);
    }

    static void makeWaiting() {
        auto& w = waiting();
        if (w.empty()) return;
        std::vector<std::weak_ptr<Storage>> now;
        now.swap(w);
        GLint before = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &before);
        size_t bytes = 0;
        for (const auto& weak : now) {
            std::shared_ptr<Storage> s = weak.lock();
            if (!s || s->handedOut || s->onlyInTexture || s->data.empty() || live(*s)) continue;
            bytes += s->data.size();
            upload(*s);
            letBytesGo(s, s->width, s->height);
        }
        glBindTexture(GL_TEXTURE_RECTANGLE, static_cast<GLuint>(before));
        // After a level's worth of pictures (the last level's are gone by
        // now) the holes their loading left in the allocator's heaps go back
        // to the system, or they add up from one level to the next.
        if (bytes >= kLevelsWorth) malloc_trim(0);
    }

    static void loaded(const Pixels& p) {
        if (!p.storage_) return;
        // The decoder's pointer is gone with the decoder.
        p.storage_->handedOut = false;
        auto& w = waiting();
        // Without a context nothing binds: pictures gone meanwhile leave the list.
        if (w.size() >= 64) w.erase(std::remove_if(w.begin(), w.end(), [](const auto& e) { return e.expired(); }), w.end());
        w.push_back(p.storage_);
    }

    // Writes made through a pointer handed out earlier reach the texture.
    static void refreshFromHandedOut(const Pixels& p) {
        if (p.storage_ && p.storage_->handedOut) p.storage_->textureCurrent = false;
    }
};

void ofGLPictureTextureGone(unsigned name, unsigned generation, const void* storage) {
    ofPixelsResidency::onlyInTexture().erase(static_cast<const ofPixelsResidency::Storage*>(storage));
    if (name != 0 && generation == ofGLContextGeneration() && ofGLHasContext()) glDeleteTextures(1, &name);
}

bool ofGLReadPictureTexture(unsigned name, unsigned generation, int width, int height, unsigned char* out,
                            const void* storage) {
    ofPixelsResidency::onlyInTexture().erase(static_cast<const ofPixelsResidency::Storage*>(storage));
    if (name == 0 || generation != ofGLContextGeneration() || !ofGLHasContext() || width <= 0 || height <= 0)
        return false;
    GLint before = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &before);
    glBindTexture(GL_TEXTURE_RECTANGLE, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, GL_UNSIGNED_BYTE, out);
    glBindTexture(GL_TEXTURE_RECTANGLE, static_cast<GLuint>(before));
    return true;
}

void ofGLPictureBytesBack(const void* storage) {
    ofPixelsResidency::onlyInTexture().erase(static_cast<const ofPixelsResidency::Storage*>(storage));
}

void ofGLBringPictureBytesBack() {
    const std::set<const ofPixelsResidency::Storage*> all = ofPixelsResidency::onlyInTexture();
    for (const ofPixelsResidency::Storage* s : all) s->bringBytesBack();
    ofPixelsResidency::waiting().clear();
}

struct ofTexture::Impl {
    Pixels own;
    // What the texture shows: its own pixels, or its picture's.
    const Pixels* source = &own;
};

ofTexture::ofTexture() : impl_(new Impl) {}

ofTexture::~ofTexture() {
    if (boundPicture == impl_->source) boundPicture = nullptr;
}

ofTexture::ofTexture(const ofTexture& other) : impl_(new Impl) { loadData(*other.impl_->source); }

ofTexture& ofTexture::operator=(const ofTexture& other) {
    if (this != &other) loadData(*other.impl_->source);
    return *this;
}

void ofTexture::loadData(const Pixels& pixels) {
    if (&pixels != &impl_->own) impl_->own = pixels;
    impl_->source = &impl_->own;
    ofPixelsResidency::refreshFromHandedOut(impl_->own);
}

void ofTexture::showPixelsOf(const Pixels* picturePixels) {
    impl_->own.clear();
    impl_->source = picturePixels;
    ofPixelsResidency::refreshFromHandedOut(*picturePixels);
}

void ofTexture::madeFromFile() { ofPixelsResidency::loaded(*impl_->source); }

void ofTexture::clear() {
    impl_->own.clear();
    impl_->source = &impl_->own;
}

bool ofTexture::isAllocated() const { return impl_->source->isAllocated(); }

float ofTexture::getWidth() const { return static_cast<float>(impl_->source->getWidth()); }

float ofTexture::getHeight() const { return static_cast<float>(impl_->source->getHeight()); }

void ofTexture::bind() {
    if (!ofGLHasContext() || !impl_->source->isAllocated()) return;
    ofPixelsResidency::bind(*impl_->source);
    glEnable(GL_TEXTURE_RECTANGLE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    boundPicture = impl_->source;
}

void ofTexture::unbind() {
    boundPicture = nullptr;
    if (!ofGLHasContext()) return;
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    glDisable(GL_TEXTURE_RECTANGLE);
}
