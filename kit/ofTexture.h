#pragma once
// A picture in OpenGL: a rectangle texture addressed in pixels.

#include <cstddef>
#include <deque>
#include <memory>

#include "ofPixels.h"

template <typename> class ofImage_;

class ofTexture {
public:
    ofTexture();
    ~ofTexture();
    // A copy shows the same pixels from the same GL texture, until either
    // is given other pixels.
    ofTexture(const ofTexture& other);
    ofTexture& operator=(const ofTexture& other);

    // Keeps the pixels to show; the texture is created or refreshed on the GL
    // side when it is next bound with a context current.
    void loadData(const ofPixels_<unsigned char>& pixels);
    void clear();
    bool isAllocated() const;
    float getWidth() const;
    float getHeight() const;

    // Binds the texture for the following drawing (texture coordinates in
    // pixels), making what is not made of it yet.
    void bind();
    void unbind();

    // Inside the kit (ofTexture.cpp): the GL side, shared by copies, and
    // what this texture shows.
    struct Object;
    struct Impl;
    // The picture behind `picture` lives and shows the bytes named `content`
    // unwritten (ofImage's loads of one file).
    static bool showsUnwritten(const std::weak_ptr<Impl>& picture, uint64_t content);

private:
    // A picture's texture shows the picture's own pixels rather than a copy of
    // them, and lets them go when the picture is drawn only (ofImage).
    template <typename> friend class ofImage_;
    friend class ofTextureUploads;

    void showPixelsOf(ofPixels_<unsigned char>* picturePixels);
    // The picture's copy shares its texture (and shows its own pixels).
    void showSameAs(const ofTexture& other, ofPixels_<unsigned char>* picturePixels);
    // The picture has new pixels: copies keep the texture of the old ones.
    void newPixels();
    void setDrawnOnly(bool drawnOnly);
    bool isDrawnOnly() const;
    // The picture's pixels are wanted: back from the texture if they were
    // let go, and kept from now on.
    void handPixelsOut();
    // What a picture's load leaves to watch, and a later load of the same
    // file (by that picture or another) taking its bytes and texture from it:
    // false when that picture is gone or has been written since (its pixels
    // handed out count as written).
    uint64_t shownContent() const;
    std::weak_ptr<Impl> watch() const { return impl_; }
    bool showSameAsUnwritten(const std::weak_ptr<Impl>& other, uint64_t content, ofPixels_<unsigned char>* picturePixels);

    std::shared_ptr<Impl> impl_;
};

// Textures made a budget's worth at a time, so that making a level's many
// spreads over frames rather than stalling one. They are made in the order
// added; one larger than the budget goes in bands of rows over several calls,
// and one drawn before its turn is made whole then.
class ofTextureUploads {
public:
    void add(ofTexture& texture);
    template <typename PixelType>
    void add(ofImage_<PixelType>& image) {
        add(image.getTextureReference());
    }
    // Makes up to about `bytes` bytes of the waiting textures, less what
    // drawing made since the last call (textures drawn before their turn).
    // A texture's storage counts whole in the call that makes its first
    // band, and is left to a later call when the budget has no room for it
    // after others; the first texture of a call gets at least a row. True
    // when none waits any more. Without a context it does nothing.
    bool upload(size_t bytes);
    bool empty() const;
    void clear();

private:
    std::deque<std::weak_ptr<ofTexture::Impl>> waiting_;
    size_t made_ = 0;
};
