#include "ofPixels.h"

template <typename PixelType>
ofPixels_<PixelType>::ofPixels_() : width_(0), height_(0) {}

template <typename PixelType>
void ofPixels_<PixelType>::allocate(int width, int height) {
    if (width <= 0 || height <= 0) {
        clear();
        return;
    }
    // assign() reuses the buffer's memory when it is big enough already.
    data_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, PixelType(0));
    width_ = width;
    height_ = height;
}

template <typename PixelType>
void ofPixels_<PixelType>::clear() {
    std::vector<PixelType>().swap(data_);
    width_ = 0;
    height_ = 0;
}

template <typename PixelType>
bool ofPixels_<PixelType>::isAllocated() const {
    return !data_.empty();
}

template <typename PixelType>
int ofPixels_<PixelType>::getWidth() const {
    return width_;
}

template <typename PixelType>
int ofPixels_<PixelType>::getHeight() const {
    return height_;
}

template <typename PixelType>
int ofPixels_<PixelType>::getNumChannels() const {
    return 4;
}

template <typename PixelType>
size_t ofPixels_<PixelType>::size() const {
    return data_.size() * sizeof(PixelType);
}

template <typename PixelType>
PixelType* ofPixels_<PixelType>::getPixels() {
    return data_.empty() ? nullptr : data_.data();
}

template <typename PixelType>
const PixelType* ofPixels_<PixelType>::getPixels() const {
    return data_.empty() ? nullptr : data_.data();
}

template class ofPixels_<unsigned char>;
