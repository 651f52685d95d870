/*
 * Writes 8-bit RGBA PNG fixtures through libpng, one pixel callback per pixel; writeSheetPng
 * builds on writeTestPng, colouring each frame with sheetFrameColour so drawn frames can be told
 * apart.
 */
#include "TestPng.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>

void writeTestPng(const std::string& path, int width, int height,
                  const std::function<Rgba(int x, int y)>& pixel) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any error; the structs and the file are released before the throw.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        throw std::runtime_error("libpng failed on " + path);
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One reused row buffer of 4 bytes per pixel, filled left to right and written out before the
    // next row.
    std::vector<unsigned char> row(static_cast<size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgba c = pixel(x, y);
            unsigned char* p = &row[static_cast<size_t>(x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

Rgba sheetFrameColour(int frame, int row) {
    // Frame 2 in row 1 gives (80, 90, 180, 255).
    return Rgba{static_cast<unsigned char>(40 + 20 * frame), static_cast<unsigned char>(40 + 50 * row),
                static_cast<unsigned char>(200 - 10 * frame), 255};
}

void writeSheetPng(const std::string& path, int columns, int rows, int frameWidth, int frameHeight) {
    // Integer division maps a pixel to its frame: with 256-pixel frames, x = 600 falls in column
    // 2.
    writeTestPng(path, columns * frameWidth, rows * frameHeight, [&](int x, int y) {
        return sheetFrameColour(x / frameWidth, y / frameHeight);
    });
}
