#include "ofPixels.h"

#include <malloc.h>

#include <atomic>
#include <cstring>

namespace {
// Pictures are large and come and go with the levels, some decoded on other
// threads: each block of a megabyte or more is mapped on its own and given
// back to the system when it goes, instead of lingering in the allocator's
// heaps, whose adaptive sizes left the resident set wandering by tens of
// megabytes from one level load to the next. The price is a page fault per
// fresh page, paid mostly on the workers that decode the pictures.
const bool largeBlocksMapped = mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1;

// Pictures are decoded on other threads too.
std::atomic<uint64_t> lastContentId{0};
uint64_t newContentId() { return ++lastContentId; }
}  // namespace

void ofPixelsCoverage::reset(int w, int h) {
    width = w;
    height = h;
    columns = (w + tileSide - 1) / tileSide;
    rows = (h + tileSide - 1) / tileSide;
    covered.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
}

void ofPixelsCoverage::addRows(const unsigned char* rgba, int y0, int y1) {
    const size_t stride = static_cast<size_t>(width) * 4;
    // Whole texels at a time, the alpha byte picked out at the end: a clear
    // upper layer is looked at texel by texel.
    static const uint32_t alphaMask = [] {
        const unsigned char bytes[4] = {0, 0, 0, 0xff};
        uint32_t m;
        std::memcpy(&m, bytes, 4);
        return m;
    }();
    for (int y = y0; y < y1; ++y) {
        unsigned char* tiles = &covered[static_cast<size_t>(y / tileSide) * static_cast<size_t>(columns)];
        const unsigned char* row = rgba + static_cast<size_t>(y) * stride;
        for (int c = 0; c < columns; ++c) {
            // A tile once covered needs no more looking: most of an opaque
            // picture is known from the first row of each band of tiles.
            if (tiles[c]) continue;
            const int x0 = c * tileSide, x1 = x0 + tileSide < width ? x0 + tileSide : width;
            uint32_t any = 0;
            for (int x = x0; x < x1; ++x) {
                uint32_t texel;
                std::memcpy(&texel, row + static_cast<size_t>(x) * 4, 4);
                any |= texel;
            }
            tiles[c] = (any & alphaMask) != 0;
        }
    }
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
    storage_->data.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, PixelType(0));
    storage_->contentId = newContentId();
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
    return storage_ && !storage_->data.empty();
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
    return isAllocated() ? storage_->data.size() * sizeof(PixelType) : 0;
}

template <typename PixelType>
PixelType* ofPixels_<PixelType>::getPixels() {
    if (!isAllocated()) return nullptr;
    if (storage_.use_count() > 1) storage_ = std::make_shared<Storage>(*storage_);
    // The caller may write: the bytes are not the ones named before.
    storage_->contentId = newContentId();
    return storage_->data.data();
}

template <typename PixelType>
const PixelType* ofPixels_<PixelType>::getPixels() const {
    return isAllocated() ? storage_->data.data() : nullptr;
}

template <typename PixelType>
uint64_t ofPixels_<PixelType>::contentId() const {
    return isAllocated() ? storage_->contentId : 0;
}

template <typename PixelType>
void ofPixels_<PixelType>::setContentId(uint64_t id) {
    if (isAllocated()) storage_->contentId = id;
}

template <typename PixelType>
ofPixelsCoverage ofPixels_<PixelType>::getCoverage() const {
    ofPixelsCoverage c;
    if (!isAllocated()) return c;
    c.reset(width_, height_);
    c.addRows(reinterpret_cast<const unsigned char*>(storage_->data.data()), 0, height_);
    return c;
}

template <typename PixelType>
std::shared_ptr<const ofPixelsCoverage> ofPixels_<PixelType>::coverage() const {
    if (!isAllocated()) return std::make_shared<const ofPixelsCoverage>();
    if (!coverageKnown()) {
        storage_->coverage = std::make_shared<const ofPixelsCoverage>(getCoverage());
        storage_->coverageOf = storage_->contentId;
    }
    return storage_->coverage;
}

template <typename PixelType>
bool ofPixels_<PixelType>::coverageKnown() const {
    return isAllocated() && storage_->coverage && storage_->coverageOf == storage_->contentId;
}

template class ofPixels_<unsigned char>;
