#include "ofImage.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <new>
#include <vector>

#include "ofGLContext.h"
#include "ofGraphics.h"
#include "ofReadAhead.h"
#include "ofUtils.h"

#include <memory>
#include <mutex>

namespace {

// Larger than any texture the GL can hold; refusing here keeps a forged
// header from making the decoder allocate gigabytes.
const unsigned kMaxSide = 16384;

// Reads the PNG signature and the size from the header chunk. False when the
// file is not a PNG, or its size is zero or absurd.
bool pngHeaderLooksSane(const std::string& path, std::string& why) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        why = "cannot open the file";
        return false;
    }
    unsigned char head[24];
    size_t got = std::fread(head, 1, sizeof head, f);
    const long fileSize = got == sizeof head && std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
    std::fclose(f);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (got < sizeof head || std::memcmp(head, signature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) {
        why = "not a PNG file";
        return false;
    }
    auto be32 = [&](int at) {
        return (unsigned(head[at]) << 24) | (unsigned(head[at + 1]) << 16) | (unsigned(head[at + 2]) << 8) |
               unsigned(head[at + 3]);
    };
    unsigned w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
        why = "unsupported size " + std::to_string(w) + "x" + std::to_string(h);
        return false;
    }
    // Deflate packs at most 1032 bytes into one, and a row holds at least a
    // filter byte and a bit a pixel: a header claiming more than that is cut
    // or forged, and decoding it would allocate for the whole claimed size.
    const unsigned long long leastBytes = static_cast<unsigned long long>(h) * (1 + (w + 7) / 8);
    if (fileSize < 0 || leastBytes > 1032ull * static_cast<unsigned long long>(fileSize)) {
        why = "the file is too short for a " + std::to_string(w) + "x" + std::to_string(h) + " picture";
        return false;
    }
    return true;
}

// One read: what libpng needs and what an error leaves behind. Freed by the
// destructor, so a longjmp out of libpng leaks nothing.
struct PngRead {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
    char error[128] = "";  // libpng's reason; no allocation on the way to the longjmp

    ~PngRead() {
        if (png) png_destroy_read_struct(&png, &info, nullptr);
        if (file) std::fclose(file);
    }
};

[[noreturn]] void pngError(png_structp png, png_const_charp message) {
    PngRead* read = static_cast<PngRead*>(png_get_error_ptr(png));
    std::snprintf(read->error, sizeof read->error, "%s", message ? message : "");
    png_longjmp(png, 1);
}

// A bad file says so in the one line its load prints, not in libpng's own.
void pngWarning(png_structp, png_const_charp) {}

// Everything libpng may jump out of, in a frame of its own with nothing to
// destroy: the C++ objects live in read and pixels, outside it.
bool readPngRows(PngRead& read, ofPixels_<unsigned char>& pixels) {
    if (setjmp(png_jmpbuf(read.png))) return false;
    png_init_io(read.png, read.file);
    // The header was checked already; this holds if the file changed since.
    png_set_user_limits(read.png, kMaxSide, kMaxSide);
    png_read_info(read.png, read.info);
    const png_uint_32 w = png_get_image_width(read.png, read.info);
    const png_uint_32 h = png_get_image_height(read.png, read.info);
    // Every colour type as 8-bit RGBA, the colours as stored: a gAMA chunk
    // changes nothing, and of 16 bits the high byte is kept.
    png_set_expand(read.png);
    png_set_strip_16(read.png);
    png_set_gray_to_rgb(read.png);
    png_set_add_alpha(read.png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(read.png);
    png_read_update_info(read.png, read.info);
    if (png_get_rowbytes(read.png, read.info) != static_cast<size_t>(w) * 4)
        png_error(read.png, "not RGBA after expansion");
    // The rows go straight into the picture's own bytes: no second full-size
    // copy, and an interlaced picture has all its rows at hand.
    pixels.allocate(static_cast<int>(w), static_cast<int>(h));
    unsigned char* out = pixels.getPixels();
    read.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) read.rows[y] = out + static_cast<size_t>(y) * w * 4;
    png_read_image(read.png, read.rows.data());
    png_read_end(read.png, nullptr);
    return true;
}

// Decodes into pixels (RGBA, rows top to bottom). False on any failure, with
// pixels empty.
bool decodePng(const std::string& path, ofPixels_<unsigned char>& pixels, std::string& why) {
    auto fail = [&](const std::string& reason) {
        pixels.clear();
        why = reason;
        return false;
    };
    if (!pngHeaderLooksSane(path, why)) return fail(why);
    PngRead read;
    read.file = std::fopen(path.c_str(), "rb");
    if (!read.file) return fail("cannot open the file");
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, pngError, pngWarning);
    if (read.png) read.info = png_create_info_struct(read.png);
    if (!read.info) return fail("out of memory");
    try {
        if (readPngRows(read, pixels)) return true;
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
    return fail(std::string("cannot decode the picture (") + read.error + ")");
}

// Pictures read ahead (ofReadAhead) until a load takes them.
struct DecodedPicture {
    ofPixels_<unsigned char> pixels;
    bool ok = false;
    std::string why;
};

ofReadAheadCache<DecodedPicture>& aheadPictures() {
    static ofReadAheadCache<DecodedPicture> cache(
        [](const std::string& full, DecodedPicture& into) {
            into.ok = decodePng(full, into.pixels, into.why);
            // Here rather than on the drawing thread, when its texture is made.
            if (into.ok) into.pixels.coverage();
        });
    return cache;
}

// Decodes the picture, or takes it as read ahead when the file is unchanged.
bool decodeOrTake(const std::string& full, ofPixels_<unsigned char>& pixels, std::string& why) {
    std::shared_ptr<DecodedPicture> ahead = aheadPictures().take(full);
    if (!ahead) return decodePng(full, pixels, why);
    why = ahead->why;
    if (ahead->ok) pixels = std::move(ahead->pixels);
    return ahead->ok;
}

// The last load of each file: a load of a file that a live picture loaded and
// has not written since takes that picture's bytes and texture. A level's
// slimes are one sheet, decoded once and made once.
struct Loaded {
    std::weak_ptr<ofTexture::Impl> texture;
    uint64_t content = 0;
    ofReadAheadStamp stamp;
};

std::map<std::string, Loaded>& lastLoads() {
    static auto* loads = new std::map<std::string, Loaded>;
    return *loads;
}

// Draws the texture's sw x sh texels from (sx, sy) as a quad at (x, y).
void drawTexturedQuad(ofTexture& texture, float x, float y, float w, float h, float sx, float sy) {
    if (!ofGLHasContext() || !texture.isAllocated()) return;
    texture.bind();
    glBegin(GL_QUADS);
    glTexCoord2f(sx, sy);
    glVertex2f(x, y);
    glTexCoord2f(sx + w, sy);
    glVertex2f(x + w, y);
    glTexCoord2f(sx + w, sy + h);
    glVertex2f(x + w, y + h);
    glTexCoord2f(sx, sy + h);
    glVertex2f(x, y + h);
    glEnd();
    texture.unbind();
}

}  // namespace

template <typename PixelType>
ofImage_<PixelType>::ofImage_() {
    texture_.showPixelsOf(&pixels_);
}

template <typename PixelType>
ofImage_<PixelType>::ofImage_(const ofImage_& other) : pixels_(other.pixels_) {
    texture_.showSameAs(other.texture_, &pixels_);
    texture_.setDrawnOnly(other.isDrawnOnly());
}

template <typename PixelType>
ofImage_<PixelType>& ofImage_<PixelType>::operator=(const ofImage_& other) {
    if (this == &other) return *this;
    // Shares the other's bytes and texture; the texture this picture had
    // goes with its last user.
    pixels_ = other.pixels_;
    texture_.showSameAs(other.texture_, &pixels_);
    return *this;
}

template <typename PixelType>
bool ofImage_<PixelType>::loadImage(const std::string& path) {
    std::string full = ofToDataPath(path);
    // Before the reading, so that a file rewritten during it is read afresh next time.
    const ofReadAheadStamp stamp = ofReadAheadStampOf(full);
    auto last = lastLoads().find(full);
    if (last != lastLoads().end()) {
        if (stamp.size >= 0 && last->second.stamp == stamp &&
            texture_.showSameAsUnwritten(last->second.texture, last->second.content, &pixels_)) {
            aheadPictures().forget(full);
            // The newest load is watched: the one before may show other pixels soon
            // (the hero's picture is given each sheet in turn).
            last->second.texture = texture_.watch();
            return true;
        }
        lastLoads().erase(last);
    }
    std::string why;
    if (!decodeOrTake(full, pixels_, why)) {
        clear();
        std::cerr << "ofImage: cannot load \"" << path << "\": " << why << "\n";
        return false;
    }
    texture_.newPixels();
    if (stamp.size >= 0) lastLoads()[full] = Loaded{texture_.watch(), texture_.shownContent(), stamp};
    return true;
}

template <typename PixelType>
void ofImage_<PixelType>::clear() {
    pixels_.clear();
    texture_.clear();
    texture_.showPixelsOf(&pixels_);
}

template <typename PixelType>
bool ofImage_<PixelType>::isAllocated() const {
    return texture_.isAllocated();
}

template <typename PixelType>
float ofImage_<PixelType>::getWidth() const {
    return texture_.getWidth();
}

template <typename PixelType>
float ofImage_<PixelType>::getHeight() const {
    return texture_.getHeight();
}

template <typename PixelType>
PixelType* ofImage_<PixelType>::getPixels() {
    texture_.handPixelsOut();
    return pixels_.getPixels();
}

template <typename PixelType>
ofPixels_<PixelType>& ofImage_<PixelType>::getPixelsRef() {
    texture_.handPixelsOut();
    return pixels_;
}

template <typename PixelType>
void ofImage_<PixelType>::setDrawnOnly(bool drawnOnly) {
    texture_.setDrawnOnly(drawnOnly);
}

template <typename PixelType>
bool ofImage_<PixelType>::isDrawnOnly() const {
    return texture_.isDrawnOnly();
}

template <typename PixelType>
bool ofImage_<PixelType>::pixelsInMemory() const {
    return pixels_.isAllocated();
}

template <typename PixelType>
ofTexture& ofImage_<PixelType>::getTextureReference() {
    return texture_;
}

template <typename PixelType>
void ofImage_<PixelType>::draw(float x, float y) {
    drawTexturedQuad(texture_, x, y, getWidth(), getHeight(), 0, 0);
}

template <typename PixelType>
void ofImage_<PixelType>::drawSubsection(float x, float y, float w, float h, float sx, float sy) {
    // Only the part inside the picture: the HUD's bar widths come from health
    // and can be negative or wider than the picture, and texels past the edge
    // would show as the edge column stretched.
    const float x0 = std::max(sx, 0.0f), x1 = std::min(sx + w, getWidth());
    const float y0 = std::max(sy, 0.0f), y1 = std::min(sy + h, getHeight());
    if (x1 <= x0 || y1 <= y0) return;
    drawTexturedQuad(texture_, x + (x0 - sx), y + (y0 - sy), x1 - x0, y1 - y0, x0, y0);
}

template class ofImage_<unsigned char>;

std::vector<std::string> ofImageFilesShown() {
    std::vector<std::string> files;
    for (const auto& [full, load] : lastLoads())
        if (ofTexture::showsUnwritten(load.texture, load.content)) files.push_back(full);
    return files;
}

std::vector<std::shared_ptr<ofReadAheadJob>> ofImageReadAheadJobs(const std::vector<std::string>& paths) {
    return aheadPictures().start(paths);
}
