#include "ofPixels.h"

#include <malloc.h>

#include <iostream>

#include "ofGLContext.h"

namespace {
// Pictures are large and come and go with the levels, some decoded on other
// threads: each block of a megabyte or more is mapped on its own and given
// back to the system when it goes, instead of lingering in the allocator's
// heaps, whose adaptive sizes left the resident set wandering by tens of
// megabytes from one level load to the next. The price is a page fault per
// fresh page, paid mostly on the workers that decode the pictures.
const bool largeBlocksMapped = mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1;
}  // namespace

template <typename PixelType>
ofPixels_<PixelType>::Storage::~Storage() {
    if (textureName != 0 || onlyInTexture) ofGLPictureTextureGone(textureName, textureGeneration, this);
}

template <typename PixelType>
void ofPixels_<PixelType>::Storage::bringBytesBack() const {
    if (!onlyInTexture) return;
    auto& bytes = const_cast<std::vector<PixelType>&>(data);
    bytes.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, PixelType(0));
    if (!ofGLReadPictureTexture(textureName, textureGeneration, width, height, bytes.data(), this))
        std::cerr << "ofPixels: a picture's texture is gone with its context; its pixels read as clear\n";
    onlyInTexture = false;
}

template <typename PixelType>
const std::vector<PixelType>& ofPixels_<PixelType>::bytes() const {
    storage_->bringBytesBack();
    return storage_->data;
}

template <typename PixelType>
ofPixels_<PixelType>::ofPixels_() : width_(0), height_(0) {}

template <typename PixelType>
void ofPixels_<PixelType>::allocate(int width, int height) {
    if (width <= 0 || height <= 0) {
        clear();
        return;
    }
    // Bytes shared with a copy stay the copy's; bytes of our own are reused
    // (assign keeps the memory when it is big enough already).
    if (!storage_ || storage_.use_count() > 1) storage_ = std::make_shared<Storage>();
    if (storage_->onlyInTexture) ofGLPictureBytesBack(storage_.get());
    storage_->onlyInTexture = false;
    storage_->data.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, PixelType(0));
    storage_->coverage.reset();
    storage_->width = width;
    storage_->height = height;
    storage_->textureCurrent = false;
    width_ = width;
    height_ = height;
}

template <typename PixelType>
void ofPixels_<PixelType>::clear() {
    storage_.reset();
    width_ = 0;
    height_ = 0;
}

template <typename PixelType>
bool ofPixels_<PixelType>::isAllocated() const {
    return storage_ && (!storage_->data.empty() || storage_->onlyInTexture);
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
    return isAllocated() ? static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4 * sizeof(PixelType) : 0;
}

template <typename PixelType>
PixelType* ofPixels_<PixelType>::getPixels() {
    if (!isAllocated()) return nullptr;
    if (storage_.use_count() > 1) {
        auto own = std::make_shared<Storage>();
        own->data = bytes();
        own->width = width_;
        own->height = height_;
        storage_ = std::move(own);
    }
    storage_->bringBytesBack();
    // The caller may write: what is known of the bytes no longer holds.
    storage_->coverage.reset();
    storage_->textureCurrent = false;
    storage_->handedOut = true;
    return storage_->data.data();
}

template <typename PixelType>
const PixelType* ofPixels_<PixelType>::getPixels() const {
    if (!isAllocated()) return nullptr;
    const PixelType* p = bytes().data();
    storage_->handedOut = true;
    return p;
}

template <typename PixelType>
const ofPixelsCoverage& ofPixels_<PixelType>::getCoverage() const {
    static const ofPixelsCoverage none;
    if (!isAllocated()) return none;
    if (storage_->coverage) return *storage_->coverage;
    auto c = std::make_shared<ofPixelsCoverage>();
    const int side = ofPixelsCoverage::tileSide;
    c->columns = (width_ + side - 1) / side;
    c->rows = (height_ + side - 1) / side;
    c->covered.assign(static_cast<size_t>(c->columns) * static_cast<size_t>(c->rows), 0);
    const PixelType* p = bytes().data();
    for (int y = 0; y < height_; ++y) {
        unsigned char* tiles = &c->covered[static_cast<size_t>(y / side) * static_cast<size_t>(c->columns)];
        const PixelType* row = p + static_cast<size_t>(y) * static_cast<size_t>(width_) * 4;
        for (int x = 0; x < width_; ++x) {
            if (row[static_cast<size_t>(x) * 4 + 3] != PixelType(0)) tiles[x / side] = 1;
        }
    }
    storage_->coverage = c;
    return *c;
}

template class ofPixels_<unsigned char>;
