#pragma once
// A picture loaded from a file: its pixels and its texture.

#include <string>

#include "ofPixels.h"
#include "ofTexture.h"

template <typename PixelType>
class ofImage_ {
public:
    ofImage_();
    // A copy is an independent picture; it shares its pixels and their
    // texture with the original until either is written.
    ofImage_(const ofImage_& other);
    ofImage_& operator=(const ofImage_& other);

    // Loads a PNG (any colour type, brought to four channels, no gamma
    // correction) from a path relative to the data folder. A file that cannot
    // be read leaves the picture empty and prints one console line.
    bool loadImage(const std::string& path);
    void clear();
    bool isAllocated() const;

    float getWidth() const;   // 0 when empty
    float getHeight() const;  // 0 when empty
    // The first pixel byte (RGBA, rows top to bottom); null when empty.
    PixelType* getPixels();
    ofPixels_<PixelType>& getPixelsRef();
    ofTexture& getTextureReference();

    // The whole picture at (x, y), its own size.
    void draw(float x, float y);
    // The w x h part from (sx, sy) of the picture, unscaled at (x, y).
    void drawSubsection(float x, float y, float w, float h, float sx, float sy);

private:
    ofPixels_<PixelType> pixels_;
    ofTexture texture_;
};

typedef ofImage_<unsigned char> ofImage;
