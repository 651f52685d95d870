#pragma once
// Writing small PNG pictures for test fixtures.

#include <functional>
#include <string>
#include <vector>

struct Rgba {
    unsigned char r, g, b, a;
};

// Writes an 8-bit RGBA PNG; pixel(x, y) gives each pixel, rows top to bottom.
void writeTestPng(const std::string& path, int width, int height,
                  const std::function<Rgba(int x, int y)>& pixel);

// The colour a sheet made by writeSheetPng gives to the frame in column
// `frame` and row `row`: every frame is one flat colour of its own.
Rgba sheetFrameColour(int frame, int row);

// A sprite sheet of columns x rows frames of frameWidth x frameHeight pixels,
// each frame filled with sheetFrameColour(column, row).
void writeSheetPng(const std::string& path, int columns, int rows, int frameWidth, int frameHeight);
