#include "ofTrueTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <iostream>

#include "ofGLContext.h"
#include "ofGraphics.h"
#include "ofUtils.h"

struct ofTrueTypeFont::Impl {
    bool loaded = false;
};

ofTrueTypeFont::ofTrueTypeFont() : impl_(new Impl) {}
ofTrueTypeFont::~ofTrueTypeFont() {}

bool ofTrueTypeFont::loadFont(const std::string& path, int size, bool, bool, bool, float, int) {
    impl_->loaded = false;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return false;
    FT_Face face = nullptr;
    if (size <= 0 || FT_New_Face(lib, ofToDataPath(path).c_str(), 0, &face) != 0) {
        std::cerr << "ofTrueTypeFont: cannot load \"" << path << "\"\n";
        FT_Done_FreeType(lib);
        return false;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    impl_->loaded = true;
    return true;
}

bool ofTrueTypeFont::isLoaded() const { return impl_->loaded; }

void ofTrueTypeFont::drawString(const std::string&, float, float) {}
