#pragma once
// Picture bytes in memory: four channels R, G, B, A per pixel, rows top to bottom.

#include <cstddef>
#include <vector>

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

    // The first byte; null when nothing is allocated.
    PixelType* getPixels();
    const PixelType* getPixels() const;

private:
    std::vector<PixelType> data_;
    int width_;
    int height_;
};

typedef ofPixels_<unsigned char> ofPixels;
