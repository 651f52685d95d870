#pragma once
// A picture in OpenGL: a rectangle texture addressed in pixels.

#include <memory>

#include "ofPixels.h"

class ofTexture {
public:
    ofTexture();
    ~ofTexture();
    // A copy shows the same pixels; copies of pixels share one GL texture
    // until one of them is written.
    ofTexture(const ofTexture& other);
    ofTexture& operator=(const ofTexture& other);

    // Keeps the pixels to show; the texture is created or refreshed on the GL
    // side when it is next bound with a context current.
    void loadData(const ofPixels_<unsigned char>& pixels);
    void clear();
    bool isAllocated() const;
    float getWidth() const;
    float getHeight() const;

    // Binds the texture for the following drawing (texture coordinates in pixels).
    void bind();
    void unbind();

private:
    // A picture's texture shows the picture's own pixels rather than a copy of
    // them: sheets are large, and the hero copies whole ones.
    template <typename> friend class ofImage_;
    void showPixelsOf(const ofPixels_<unsigned char>* picturePixels);
    // The picture was just read from a file: its texture is made at the next
    // bind of any texture, rather than when it is first drawn.
    void madeFromFile();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};
