#pragma once
// Small value types shared by the kit's modules.

#include <string>
#include <vector>

struct ofVec2f {
    float x = 0, y = 0;
    ofVec2f() = default;
    ofVec2f(float x_, float y_) : x(x_), y(y_) {}
    bool operator==(const ofVec2f& o) const { return x == o.x && y == o.y; }
};

struct ofVec3f {
    float x = 0, y = 0, z = 0;
    ofVec3f() = default;
    ofVec3f(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    bool operator==(const ofVec3f& o) const { return x == o.x && y == o.y && z == o.z; }
};

// A colour with channels of type T; float channels run 0..1, byte channels 0..255.
template <typename T>
struct ofColor_ {
    T r{}, g{}, b{}, a{};
    ofColor_() = default;
    ofColor_(T r_, T g_, T b_, T a_) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const ofColor_& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
typedef ofColor_<float> ofFloatColor;

struct ofRectangle {
    float x = 0, y = 0, width = 0, height = 0;
    ofRectangle() = default;
    ofRectangle(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
};

// What the window hands to the application's drag and message callbacks.
struct ofDragInfo {
    std::vector<std::string> files;
    ofVec2f position;
};

struct ofMessage {
    std::string message;
};

typedef unsigned int ofIndexType;
