#pragma once
// Picture bytes in memory: four channels R, G, B, A per pixel, rows top to bottom.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Which square tiles of a picture hold any texel that is not fully
// transparent. Drawing skips the others: under alpha blending a clear texel
// leaves the target as it was.
struct ofPixelsCoverage {
    static constexpr int tileSide = 32;
    int width = 0;  // of the picture, in pixels
    int height = 0;
    int columns = 0;
    int rows = 0;
    std::vector<unsigned char> covered;  // rows x columns; 1 where some texel has alpha above 0

    // Sized for a width x height picture with nothing covered yet.
    void reset(int width, int height);
    // Marks the tiles of rows [y0, y1) of the RGBA bytes, the first at rgba.
    void addRows(const unsigned char* rgba, int y0, int y1);
};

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

    // Names the bytes as they are: copies sharing them have the same name,
    // and every writable access gives a new one. A texture made of the bytes
    // is still current while the name is unchanged. 0 when empty.
    uint64_t contentId() const;

    // Says the bytes are the ones named id: bytes read back from a texture
    // are those it was made of.
    void setContentId(uint64_t id);

    // Worked out afresh from the bytes as they are.
    ofPixelsCoverage getCoverage() const;
    // The same, worked out once for these bytes and kept with them: a worker
    // that decodes a picture works it out there, off the drawing thread.
    std::shared_ptr<const ofPixelsCoverage> coverage() const;
    bool coverageKnown() const;

private:
    // Copies share their bytes until one of them asks to write: the hero copies
    // whole sheets at every change of state, and a level's upper layer is
    // passed on by value twice on its way to the sprite.
    struct Storage {
        std::vector<PixelType> data;
        uint64_t contentId = 0;
        std::shared_ptr<const ofPixelsCoverage> coverage;
        uint64_t coverageOf = 0;  // the content it was worked out for
    };
    std::shared_ptr<Storage> storage_;
    int width_;
    int height_;
};

typedef ofPixels_<unsigned char> ofPixels;
