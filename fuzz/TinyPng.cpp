/*
 * Builds a small PNG file in memory from a repeating colour pattern. tinyPng lays out raw
 * scanlines of RGBA pixels and deflates them with zlib's compress. It then wraps the 8-byte
 * signature and IHDR, IDAT and IEND chunks around them. Each chunk is a big-endian length written
 * by put32, the four-letter type and the body, then a CRC-32 over the type and body only.
 */
#include "TinyPng.h"

#include <zlib.h>

#include <vector>

namespace {

void put32(std::string& out, unsigned long v) {
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xff);
}

void chunk(std::string& out, const char* type, const std::string& body) {
    put32(out, body.size());
    std::string typed = std::string(type, 4) + body;
    out += typed;
    put32(out, crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
}

}  // namespace

std::string tinyPng(int width, int height, const unsigned char* colours, int colourCount) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        for (int x = 0; x < width; ++x) {
            // Pixels take the triples in turn across the rows and wrap at colourCount: with width
            // 3 and 2 colours, row 1 starts at index 3 % 2 = 1, the second colour.
            const unsigned char* c = colours + 3 * ((y * width + x) % colourCount);
            raw += static_cast<char>(c[0]);
            raw += static_cast<char>(c[1]);
            raw += static_cast<char>(c[2]);
            raw += static_cast<char>(0xff);
        }
    }
    std::vector<Bytef> packed(compressBound(raw.size()));
    uLongf packedSize = packed.size();
    compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(raw.data()), raw.size());

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32(header, static_cast<unsigned long>(width));
    put32(header, static_cast<unsigned long>(height));
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
    chunk(png, "IEND", "");
    return png;
}
