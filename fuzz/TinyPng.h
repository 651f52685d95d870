#pragma once
// Small valid PNG files for the data folders the bodies set up.
#include <string>

// An RGBA picture of width x height whose pixels repeat `colours` (RGB
// triples) cell by cell, so collision colours can be laid out.
std::string tinyPng(int width, int height, const unsigned char* colours, int colourCount);
