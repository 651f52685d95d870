/*
 * Loads a font with FreeType at a given size and renders each character from 32 up to 126, or up
 * to 255, into a coverage bitmap once. The bitmaps are shelf-packed into one white RGBA atlas,
 * 1024 wide, whose alpha is the coverage, and the metrics are kept per byte value. The FreeType
 * library and face are freed inside loadFont, so only the metrics and the atlas remain. drawString
 * binds the atlas and emits one textured quad per byte, moving a pen along.
 */
#include "ofTrueTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <iostream>
#include <vector>

#include "ofGLContext.h"
#include "ofGraphics.h"
#include "ofTexture.h"
#include "ofUtils.h"

namespace {

struct Glyph {
    bool present = false;
    int advance = 0;        // pixels
    int left = 0, top = 0;  // bitmap offset from the pen, top above the baseline
    int width = 0, height = 0;
    int atlasX = 0, atlasY = 0;
};

const int kAtlasWidth = 1024;

}  // namespace

struct ofTrueTypeFont::Impl {
    bool loaded = false;
    // Holds lastChar + 1 entries, 127 or 256. Entries below 32, and characters the face lacks,
    // stay absent.
    std::vector<Glyph> glyphs;  // by character byte
    int lineHeight = 0;
    ofTexture atlas;
};

ofTrueTypeFont::ofTrueTypeFont() : impl_(new Impl) {}
ofTrueTypeFont::~ofTrueTypeFont() {}

namespace {

// Every glyph of the character set, rendered once: coverage bitmaps and metrics.
struct Rendered {
    Glyph glyph;
    std::vector<unsigned char> coverage;
};

bool renderGlyphs(FT_Face face, int lastChar, bool antialiased, std::vector<Rendered>& out) {
    out.assign(static_cast<size_t>(lastChar) + 1, Rendered());
    const FT_Int32 flags = FT_LOAD_RENDER | (antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    bool any = false;
    for (int c = 32; c <= lastChar; ++c) {
        FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
        // A space is tried even when the charmap has no entry for it, which loads glyph index 0,
        // so a space always gets an advance if that glyph loads.
        if (index == 0 && c != 32) continue;
        if (FT_Load_Glyph(face, index, flags) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        Rendered& r = out[static_cast<size_t>(c)];
        r.glyph.present = true;
        // FreeType gives the advance in 26.6 fixed point: 640 becomes 10 pixels.
        r.glyph.advance = static_cast<int>(std::lround(slot->advance.x / 64.0));
        r.glyph.left = slot->bitmap_left;
        r.glyph.top = slot->bitmap_top;
        r.glyph.width = static_cast<int>(bm.width);
        r.glyph.height = static_cast<int>(bm.rows);
        r.coverage.resize(static_cast<size_t>(bm.width) * bm.rows);
        for (unsigned y = 0; y < bm.rows; ++y) {
            // Rows are stepped by the pitch, not the width: a mono bitmap packs eight pixels per
            // byte.
            const unsigned char* row = bm.buffer + static_cast<long>(y) * bm.pitch;
            for (unsigned x = 0; x < bm.width; ++x) {
                // In mono mode, bits run most significant first. Pixel x = 10 reads byte 1, bit 7
                // − 2 = 5, and the bit is widened to 0 or 255.
                unsigned char v = bm.pixel_mode == FT_PIXEL_MODE_MONO
                                      ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0)
                                      : row[x];
                r.coverage[y * bm.width + x] = v;
            }
        }
        any = true;
    }
    return any;
}

// Shelf packing into rows of the atlas; white texels whose alpha is the coverage.
void packAtlas(std::vector<Rendered>& rendered, ofPixels& atlas) {
    // A one-texel gap is left before every glyph and shelf, so no glyph touches another or the
    // atlas edge.
    int x = 1, y = 1, shelf = 0;
    for (Rendered& r : rendered) {
        if (!r.glyph.present || r.glyph.width == 0) continue;
        // For example, a 20-wide glyph at x = 1010 needs 1031 > 1024, so it starts a new shelf
        // below the tallest glyph of the current one.
        if (x + r.glyph.width + 1 > kAtlasWidth) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        r.glyph.atlasX = x;
        r.glyph.atlasY = y;
        x += r.glyph.width + 1;
        if (r.glyph.height > shelf) shelf = r.glyph.height;
    }
    // The atlas is only as tall as the last shelf plus its gap.
    atlas.allocate(kAtlasWidth, y + shelf + 1);
    unsigned char* p = atlas.getPixels();
    for (const Rendered& r : rendered) {
        // Absent and zero-size glyphs have zero height, so this loop writes nothing for them.
        for (int gy = 0; gy < r.glyph.height; ++gy)
            for (int gx = 0; gx < r.glyph.width; ++gx) {
                unsigned char* t = p + (static_cast<size_t>(r.glyph.atlasY + gy) * kAtlasWidth + r.glyph.atlasX + gx) * 4;
                t[0] = t[1] = t[2] = 255;
                t[3] = r.coverage[static_cast<size_t>(gy) * r.glyph.width + gx];
            }
    }
}

}  // namespace

bool ofTrueTypeFont::loadFont(const std::string& path, int size, bool antialiased, bool fullCharacterSet,
                              bool, float, int dpi) {
    Impl& f = *impl_;
    f.loaded = false;
    f.glyphs.clear();
    f.atlas.clear();
    // A dpi of 0 means 96.
    if (dpi == 0) dpi = 96;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        std::cerr << "ofTrueTypeFont: cannot start FreeType for \"" << path << "\"\n";
        return false;
    }
    FT_Face face = nullptr;
    std::vector<Rendered> rendered;
    // Each step runs only if every step before it succeeded. A size or dpi that is not positive
    // fails before the file is opened.
    bool ok = size > 0 && dpi > 0 && FT_New_Face(lib, ofToDataPath(path).c_str(), 0, &face) == 0;
    ok = ok && FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
    ok = ok && FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size) * 64, static_cast<FT_UInt>(dpi),
                                static_cast<FT_UInt>(dpi)) == 0;
    ok = ok && renderGlyphs(face, fullCharacterSet ? 255 : 126, antialiased, rendered);
    // The line height is read here, while the face is still alive.
    if (ok) f.lineHeight = static_cast<int>(std::lround(face->size->metrics.height / 64.0));
    // Both the face and the library are freed on success and on failure alike; rendered already
    // holds copies of the bitmaps.
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
    if (!ok) {
        std::cerr << "ofTrueTypeFont: cannot load \"" << path << "\"\n";
        return false;
    }
    ofPixels atlas;
    packAtlas(rendered, atlas);
    // Only the pixels are kept at this point; the GL texture is made on the first bind with a
    // context.
    f.atlas.loadData(atlas);
    // The glyphs are copied after packing, so they carry their atlas positions.
    for (const Rendered& r : rendered) f.glyphs.push_back(r.glyph);
    f.loaded = true;
    return true;
}

bool ofTrueTypeFont::isLoaded() const { return impl_->loaded; }

void ofTrueTypeFont::drawString(const std::string& text, float x, float y) {
    Impl& f = *impl_;
    // Without a context nothing is drawn, and the pen does not move.
    if (!f.loaded || !ofGLHasContext()) return;
    f.atlas.bind();
    glBegin(GL_QUADS);
    // The pen is rounded to whole pixels so that glyph texels land one to one on screen pixels;
    // the rectangle texture is addressed in pixels.
    float penX = std::round(x), penY = std::round(y);
    for (unsigned char c : text) {
        if (c == '\n') {
            penX = std::round(x);
            // The y axis grows downward: each newline moves one line height down and returns to
            // the starting x.
            penY += static_cast<float>(f.lineHeight);
            continue;
        }
        // Bytes past the rendered range, such as 200 when only 126 was loaded, are skipped without
        // any advance.
        if (c >= f.glyphs.size() || !f.glyphs[c].present) continue;
        const Glyph& g = f.glyphs[c];
        if (g.width > 0) {
            // The top is measured up from the baseline. With the pen at y = 100, a glyph with top
            // 12 and height 15 covers y from 88 to 103.
            const float x0 = penX + static_cast<float>(g.left), y0 = penY - static_cast<float>(g.top);
            const float x1 = x0 + static_cast<float>(g.width), y1 = y0 + static_cast<float>(g.height);
            const float u0 = static_cast<float>(g.atlasX), v0 = static_cast<float>(g.atlasY);
            const float u1 = u0 + static_cast<float>(g.width), v1 = v0 + static_cast<float>(g.height);
            glTexCoord2f(u0, v0);
            glVertex2f(x0, y0);
            glTexCoord2f(u1, v0);
            glVertex2f(x1, y0);
            glTexCoord2f(u1, v1);
            glVertex2f(x1, y1);
            glTexCoord2f(u0, v1);
            glVertex2f(x0, y1);
        }
        // Blank glyphs such as the space still advance the pen.
        penX += static_cast<float>(g.advance);
    }
    glEnd();
    f.atlas.unbind();
}
