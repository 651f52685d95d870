#pragma once
// Picture bytes in memory: four channels R, G, B, A per pixel, rows top to bottom.

#include <cstddef>
#include <memory>
#include <vector>

// Which square tiles of a picture hold any texel that is not fully
// transparent. Drawing skips the others: under alpha blending a clear texel
// leaves the target as it was.
struct ofPixelsCoverage {
    static constexpr int tileSide = 32;
    int columns = 0;
    int rows = 0;
    std::vector<unsigned char> covered;  // rows x columns; 1 where some texel has alpha above 0
};

struct ofPixelsResidency;

template <typename PixelType>
class ofPixels_ {
public:
    ofPixels_();

    // Allocates width x height pixels of 4 channels, all zero.
    void allocate(int width, int height);
    void clear();
    bool isAllocated() const;

    int getWidth() const;
    int getHeight() const;
    int getNumChannels() const;  // 4
    size_t size() const;         // bytes (for unsigned char)

    // The first byte; null when nothing is allocated. The writable form makes
    // this picture's bytes its own first (see below).
    PixelType* getPixels();
    const PixelType* getPixels() const;

    // Worked out once for the bytes as they are, and again after any writable access.
    const ofPixelsCoverage& getCoverage() const;

private:
    // Copies share their bytes until one of them asks to write: the hero copies
    // whole sheets at every change of state, and a level's upper layer is
    // passed on by value twice on its way to the sprite.
    //
    // Copies also share the texture made of those bytes (see ofTexture.cpp),
    // so a change of sheet binds a texture that already exists. Once bytes no
    // one has asked for are in their texture they leave main memory, where the
    // driver's copy would double them; asking for them reads them back.
    struct Storage {
        std::vector<PixelType> data;
        mutable std::shared_ptr<const ofPixelsCoverage> coverage;
        int width = 0;
        int height = 0;
        // The GL side, valid in one context generation.
        mutable unsigned textureName = 0;
        mutable unsigned textureGeneration = 0;
        mutable int textureWidth = 0;
        mutable int textureHeight = 0;
        mutable bool textureCurrent = false;  // holds the bytes as they are now
        mutable bool handedOut = false;       // a pointer to the bytes was given: they stay
        mutable bool onlyInTexture = false;   // data is empty; the texture holds the bytes
        Storage() = default;
        Storage(const Storage&) = delete;
        Storage& operator=(const Storage&) = delete;
        ~Storage();
        void bringBytesBack() const;
    };
    friend struct ofPixelsResidency;
    // The bytes, back in memory if they were only in their texture.
    const std::vector<PixelType>& bytes() const;
    std::shared_ptr<Storage> storage_;
    int width_;
    int height_;
};

typedef ofPixels_<unsigned char> ofPixels;
