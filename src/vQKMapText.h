#pragma once
// Number fields of a level's data, shared by the level's rooms: a value the
// data gives, told apart from a field that holds none.

#include <string>

#include "ofMain.h"

namespace vQKMapText {

// Reads a whole number the way ofToInt does, but tells whether there was one.
inline bool readNumber(const std::string& text, int& value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    value = ofToInt(text);
    return true;
}

// A field ofToInt reads as a number rather than as a missing value.
inline bool holdsNumber(const std::string& text) {
    int ignored = 0;
    return readNumber(text, ignored);
}

}  // namespace vQKMapText
