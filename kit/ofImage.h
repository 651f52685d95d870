#pragma once
// A picture loaded from a file: its pixels and its texture.

#include <string>
#include <vector>

#include "ofPixels.h"
#include "ofTexture.h"

template <typename PixelType>
class ofImage_ {
public:
    ofImage_();
    // A copy is an independent picture; it shares its pixels and their
    // texture with the original until either is written. It is drawn only
    // if the original is; assigning a picture leaves that as it was.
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
    // Asking for the pixels, in either form, keeps them in main memory until
    // the next load, drawn only or not.
    PixelType* getPixels();
    ofPixels_<PixelType>& getPixelsRef();
    ofTexture& getTextureReference();

    // The owner's word that it only draws this picture: once its texture
    // holds the bytes, main memory lets them go. They come back (read from
    // the texture) when the pixels are asked for. Stays through loads.
    void setDrawnOnly(bool drawnOnly = true);
    bool isDrawnOnly() const;
    // False while the bytes are in the texture alone.
    bool pixelsInMemory() const;

    // The whole picture at (x, y), its own size.
    void draw(float x, float y);
    // The w x h part from (sx, sy) of the picture, unscaled at (x, y).
    void drawSubsection(float x, float y, float w, float h, float sx, float sy);

private:
    ofPixels_<PixelType> pixels_;
    ofTexture texture_;
};

typedef ofImage_<unsigned char> ofImage;

// For measurements: the files (full paths) whose last load's picture lives
// and shows their bytes unwritten, which later loads of them share.
std::vector<std::string> ofImageFilesShown();
