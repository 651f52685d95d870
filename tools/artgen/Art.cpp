/*
 * Builds the game's sprite art with cairo, from colours and shaded materials up to finished PNG
 * sheets. Colours come from 0xRRGGBB values and blend into base, dark and light tones; path
 * builders describe shapes, and painters take any PathFn and fill, stroke, shade, glow or shadow
 * it. Text uses a single FreeType face kept in file-level globals: Font::load stores it, every
 * text call sets it on the context, and Font::release frees it. Output draws each Sheet cell by
 * cell through a FrameFn, renders a labelled preview from the finished surface, and passes both
 * surfaces to background PNG writers. finish() waits for every pending write and reports whether
 * all of them succeeded.
 */
#include "Art.h"
#include "vQKConstants.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace art {

// Splits 0xRRGGBB into channels from 0 to 1: 0xff8000 gives (1, 0.502, 0).
Rgb hex(unsigned v) {
    return Rgb{((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}

// Linear blend with no clamping: t 0 gives a, t 1 gives b, and t outside 0..1 extrapolates.
Rgb mix(Rgb a, Rgb b, double t) {
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Both blend toward a fixed tone by t, so lighter(c, 0) and darker(c, 0) return c unchanged.
Rgb lighter(Rgb c, double t) { return mix(c, hex(0xfff6e0), t); }
Rgb darker(Rgb c, double t) { return mix(c, hex(0x1c1730), t); }

// Default depths: 38% toward the dark tone for the shadow, 32% toward the light tone for the
// highlight.
Material mat(Rgb base) { return mat(base, 0.38, 0.32); }

// The three fields go in order base, dark, light, as paintShaded reads them.
Material mat(Rgb base, double shadow, double light) {
    return Material{base, darker(base, shadow), lighter(base, light)};
}

namespace pal {
// Palette shared by the drawings, built through hex at static initialisation.
const Rgb outline = hex(0x1e1822);
const Rgb brass = hex(0xc99a3f);
const Rgb brassDeep = hex(0x8a5f27);
const Rgb teal = hex(0x2f9c96);
const Rgb tealDeep = hex(0x1c5a61);
const Rgb tealGlow = hex(0x8ff0df);
const Rgb stone = hex(0xb9a58a);
const Rgb stoneDark = hex(0x6e5f52);
const Rgb cream = hex(0xefe2c4);
const Rgb skin = hex(0xf0c39b);
const Rgb leather = hex(0x74492e);
const Rgb slate = hex(0x3f4658);
const Rgb steel = hex(0xc9d3d6);
const Rgb rose = hex(0xd8485a);
const Rgb slime = hex(0x67c04e);
const Rgb indigo = hex(0x353b6b);
const Rgb white = hex(0xfffaf0);
}  // namespace pal

void setColour(cairo_t* cr, Rgb c, double a) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

// Outline first, then three layers clipped to the shape: dark everywhere, light where the shape
// moved by d along (kLightX, kLightY) still covers it, and base where it moved back by e still
// covers that. The result is a dark crescent about d wide on the −(kLightX, kLightY) side and a
// lit rim about e wide on the + side.
void paintShaded(cairo_t* cr, const PathFn& path, const Material& m, double size, double outline) {
    if (outline > 0) {
        // The stroke is centred on the path at twice the outline width, so once the fill covers
        // the inner half, an outline of the given width remains outside.
        cairo_new_path(cr);
        path(cr);
        setColour(cr, pal::outline);
        cairo_set_line_width(cr, 2 * outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    // A shape size of 10 gives d = 3.4 and e = 1.2; the floors keep both bands visible on tiny
    // shapes.
    const double d = std::max(1.0, size * 0.34);  // shadow crescent width
    const double e = std::max(0.8, size * 0.12);  // lit rim width
    cairo_save(cr);
    cairo_new_path(cr);
    path(cr);
    cairo_clip(cr);
    setColour(cr, m.dark);
    cairo_paint(cr);
    cairo_save(cr);
    cairo_translate(cr, kLightX * d, kLightY * d);
    cairo_new_path(cr);
    path(cr);
    // Cairo stores a path in device space as it is built, so undoing the translation before the
    // clip keeps the shifted outline; this clip intersects the shape clip already set.
    cairo_translate(cr, -kLightX * d, -kLightY * d);
    cairo_clip(cr);
    setColour(cr, m.light);
    cairo_paint(cr);
    // Measured from the unshifted origin, this moves the base shape by −e along the light offset.
    cairo_translate(cr, -kLightX * e, -kLightY * e);
    cairo_new_path(cr);
    path(cr);
    setColour(cr, m.base);
    cairo_fill(cr);
    // The two restores drop both clips and the translations in reverse order of the saves.
    cairo_restore(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
}

void paintFlat(cairo_t* cr, const PathFn& path, Rgb fill, double alpha) {
    cairo_new_path(cr);
    path(cr);
    setColour(cr, fill, alpha);
    cairo_fill(cr);
}

void strokePath(cairo_t* cr, const PathFn& path, Rgb c, double width, double alpha) {
    cairo_new_path(cr);
    path(cr);
    setColour(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void softShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    cairo_save(cr);
    // The shadow centre sits slightly against (kLightX, kLightY); the scale turns the unit circle
    // and the radial pattern into an rx by ry ellipse.
    cairo_translate(cr, cx - kLightX * rx * 0.12, cy - kLightY * ry * 0.1);
    cairo_scale(cr, rx, ry);
    // A pattern takes the user space in force when it is set as source, so this unit-radius
    // gradient stretches with the scale above.
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    const Rgb s = hex(0x140f1c);
    // Full alpha at the centre, 75% of it at 0.55 of the radius, fading to nothing at the rim.
    cairo_pattern_add_color_stop_rgba(p, 0.0, s.r, s.g, s.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 0.55, s.r, s.g, s.b, alpha * 0.75);
    cairo_pattern_add_color_stop_rgba(p, 1.0, s.r, s.g, s.b, 0.0);
    cairo_set_source(cr, p);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// No save here: nothing changes the transform, and the source stays set afterwards.
void glow(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0.0, c.r, c.g, c.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 0.4, c.r, c.g, c.b, alpha * 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1.0, c.r, c.g, c.b, 0.0);
    cairo_set_source(cr, p);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    // The floor of 0.01 avoids a zero scale, which cairo rejects as a non-invertible matrix.
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    // A new sub-path keeps the ellipse from being joined to an earlier current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// 2 * teeth arcs of π / teeth each alternate between outer (even i) and inner radius, flat at both
// ends and joined by radial flanks, so teeth and gaps are equally wide: 8 teeth gives 22.5° for
// each.
void gearPath(cairo_t* cr, double cx, double cy, int teeth, double rInner, double rOuter, double turn) {
    const double step = M_PI / teeth, half = step * 0.5;
    cairo_new_sub_path(cr);
    for (int i = 0; i < 2 * teeth; ++i) {
        const double a = turn + i * step;
        const double r = i % 2 ? rInner : rOuter;
        cairo_line_to(cr, cx + r * std::cos(a - half), cy + r * std::sin(a - half));
        cairo_line_to(cr, cx + r * std::cos(a + half), cy + r * std::sin(a + half));
    }
    cairo_close_path(cr);
}

// Fills the path the caller has already built and consumes it; the gradient runs along the line
// from (x0, y0) to (x1, y1).
void fillGradient(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops) {
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
    for (const Stop& st : stops) cairo_pattern_add_color_stop_rgba(g, st.at, st.c.r, st.c.g, st.c.b, st.alpha);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void polyPath(cairo_t* cr, const std::vector<std::pair<double, double>>& pts, bool closed) {
    cairo_new_sub_path(cr);
    // After cairo_new_sub_path the first line_to only moves the pen, so the polygon starts at the
    // first point.
    for (const auto& p : pts) cairo_line_to(cr, p.first, p.second);
    if (closed) cairo_close_path(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is capped at half the shorter side: r 20 on a 30 x 100 box becomes 15.
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    // Corners run clockwise from top right in cairo's downward y.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Three shift-xor steps update the state; the low 24 bits divided by 2^24 give a value in [0, 1).
double Rand::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ & 0xffffff) / double(0x1000000);
}

// ------------------------------------------------------------------- text

namespace {
// One library, face and cairo face shared by load, use and release; the text helpers rely on
// whatever face load stored.
FT_Library ftLibrary = nullptr;
FT_Face ftFace = nullptr;
cairo_font_face_t* fontFace = nullptr;
}  // namespace

bool Font::load(const std::string& path) {
    if (FT_Init_FreeType(&ftLibrary) != 0) return false;
    // If any step fails, the handles already created stay set, and release frees whichever are
    // non-null.
    if (FT_New_Face(ftLibrary, path.c_str(), 0, &ftFace) != 0) return false;
    fontFace = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    return cairo_font_face_status(fontFace) == CAIRO_STATUS_SUCCESS;
}

void Font::use(cairo_t* cr, double size) {
    cairo_set_font_face(cr, fontFace);
    cairo_set_font_size(cr, size);
    // Hinting is off and metrics are unrounded, so advances scale in proportion to size; the
    // options are copied into the context, so they can be destroyed at once.
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
}

// Freed in dependency order: the cairo face built on the FreeType face, then the face, then the
// library.
void Font::release() {
    if (fontFace) cairo_font_face_destroy(fontFace);
    fontFace = nullptr;
    if (ftFace) FT_Done_Face(ftFace);
    ftFace = nullptr;
    if (ftLibrary) FT_Done_FreeType(ftLibrary);
    ftLibrary = nullptr;
}

// Returns the pen advance rather than the ink extent, and leaves the font set on the context as a
// side effect.
double textWidth(cairo_t* cr, const std::string& s, double size) {
    Font::use(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, s.c_str(), &ext);
    return ext.x_advance;
}

// Width 80 at x 100 gives 60 when centred and 20 otherwise; Left skips the measurement.
static double alignedX(cairo_t* cr, const std::string& s, double x, double size, Align a) {
    if (a == Align::Left) return x;
    const double w = textWidth(cr, s, size);
    return a == Align::Centre ? x - w / 2 : x - w;
}

void text(cairo_t* cr, const std::string& s, double x, double y, double size, Rgb c, Align align,
          double alpha) {
    x = alignedX(cr, s, x, size, align);
    Font::use(cr, size);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    setColour(cr, c, alpha);
    cairo_show_text(cr, s.c_str());
    // Clears the current point left by show_text, so a later line_to does not start from the end
    // of the text.
    cairo_new_path(cr);
}

// Three passes: a 45% drop shadow offset by (1.5, 2.5), stroked and filled; an outline at twice
// outlineWidth; then a gradient fill that covers the inner half of that outline.
void textEmbossed(cairo_t* cr, const std::string& s, double x, double y, double size, Rgb fill,
                  Align align, double outlineWidth) {
    x = alignedX(cr, s, x, size, align);
    Font::use(cr, size);
    auto path = [&](double dx, double dy) {
        cairo_new_path(cr);
        cairo_move_to(cr, x + dx, y + dy);
        cairo_text_path(cr, s.c_str());
    };
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    path(1.5, 2.5);
    setColour(cr, pal::outline, 0.45);
    cairo_set_line_width(cr, outlineWidth * 2);
    // The path is kept so the same shadow glyphs can also be filled.
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    path(0, 0);
    setColour(cr, pal::outline);
    cairo_set_line_width(cr, outlineWidth * 2);
    cairo_stroke(cr);
    path(0, 0);
    // A vertical sheen: lit at the top, deeper at the baseline.
    fillGradient(cr, 0, y - size * 0.75, 0, y, {{0, lighter(fill, 0.45)}, {0.55, fill}, {1, darker(fill, 0.18)}});
    cairo_new_path(cr);
}

// ----------------------------------------------------------------- output

bool makeDirectories(const std::string& path) {
    std::error_code ec;
    // A folder that already exists is no error; only a set error code makes this return false.
    std::filesystem::create_directories(path, ec);
    return !ec;
}

Output::Output(std::string dataDir, std::string previewDir)
    : dataDir_(std::move(dataDir)), previewDir_(std::move(previewDir)) {}

// PNG output through libpng: straight (not premultiplied) RGBA, quick
// compression, no time stamps, so the same picture gives the same bytes.
static bool writePng(cairo_surface_t* s, const std::string& file) {
    if (!makeDirectories(std::filesystem::path(file).parent_path().string())) return false;
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "artgen: cannot write %s\n", file.c_str());
        return false;
    }
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<unsigned char> row(static_cast<size_t>(w) * 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng jumps back here on any later error, so this branch also closes the file and frees the
    // write structures mid-image.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::fprintf(stderr, "artgen: cannot encode %s\n", file.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 3);
    png_set_filter(png, 0, PNG_FILTER_SUB);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        // Cairo's ARGB32 pixels are native-endian 32-bit words with alpha in the top byte, and a
        // row can be longer than w * 4 bytes, hence the stride.
        const uint32_t* src = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = src[x];
            const unsigned a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            unsigned char* d = &row[static_cast<size_t>(x) * 4];
            // Fully transparent pixels are written as all zero, which also avoids dividing by an
            // alpha of 0.
            if (a == 0) {
                d[0] = d[1] = d[2] = d[3] = 0;
            } else {
                // Undoes cairo's premultiplication with rounding: red 64 at alpha 128 gives (64 *
                // 255 + 64) / 128 = 128.
                d[0] = static_cast<unsigned char>((r * 255 + a / 2) / a);
                d[1] = static_cast<unsigned char>((g * 255 + a / 2) / a);
                d[2] = static_cast<unsigned char>((b * 255 + a / 2) / a);
                d[3] = static_cast<unsigned char>(a);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

void Output::sheet(const Sheet& s, const FrameFn& draw) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.cols * s.frameW, s.rows * s.frameH);
    cairo_t* cr = cairo_create(surface);
    for (int row = 0; row < s.rows; ++row) {
        for (int col = 0; col < s.cols; ++col) {
            cairo_save(cr);
            // Each cell is drawn with its origin at the cell corner and clipped to it, so draw()
            // works in frame coordinates and cannot spill into neighbours; the restore resets both
            // for the next cell.
            cairo_translate(cr, col * s.frameW, row * s.frameH);
            cairo_rectangle(cr, 0, 0, s.frameW, s.frameH);
            cairo_clip(cr);
            cairo_new_path(cr);
            draw(cr, col, row);
            cairo_restore(cr);
        }
    }
    cairo_destroy(cr);
    // Pixel data must be flushed before preview reads it and before the writer thread encodes it.
    cairo_surface_flush(surface);
    // preview must read the surface before encode takes ownership of it, because the writer
    // destroys the surface once it is written.
    preview(s, surface);
    encode(surface, dataDir_ + "/" + s.path);
    ++count_;
}

void Output::encode(cairo_surface_t* surface, const std::string& file) {
    // Encoding is most of the time; it runs beside the drawing of the next
    // sheet, a few at a time.
    while (pending_.size() >= 6) {
        // get() runs before && so every future is waited on even after an earlier failure; ok_
        // stays false once any write fails.
        ok_ = pending_.front().get() && ok_;
        pending_.pop_front();
    }
    // The surface pointer and the file name are captured by value; the task owns the surface from
    // here on.
    pending_.push_back(std::async(std::launch::async, [surface, file] {
        const bool written = writePng(surface, file);
        cairo_surface_destroy(surface);
        return written;
    }));
}

// Drains all pending writes, oldest first, and returns false if any of them failed.
bool Output::finish() {
    while (!pending_.empty()) {
        ok_ = pending_.front().get() && ok_;
        pending_.pop_front();
    }
    return ok_;
}

void Output::preview(const Sheet& s, cairo_surface_t* sheetSurface) {
    const int margin = 14, labelW = 120, titleH = 40, capH = 20;
    // Frames of 64 x 64 in 4 columns and 2 rows give cells of 72 x 92 and a preview of 436 x 252.
    const int cellW = s.frameW + 8, cellH = s.frameH + capH + 8;
    const int w = margin * 2 + labelW + s.cols * cellW;
    const int h = margin * 2 + titleH + s.rows * cellH;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    setColour(cr, hex(0x26232b));
    cairo_paint(cr);
    char buf[160];
    // snprintf truncates a long path to the 160-byte buffer instead of overrunning it.
    std::snprintf(buf, sizeof buf, "%s   %d x %d frames, %d columns, %d rows", s.path.c_str(),
                  s.frameW, s.frameH, s.cols, s.rows);
    text(cr, buf, margin, margin + 22, 18, pal::cream);
    for (int row = 0; row < s.rows; ++row) {
        const double y0 = margin + titleH + row * cellH;
        std::snprintf(buf, sizeof buf, "row %d", row);
        text(cr, buf, margin, y0 + 20, 15, pal::brass);
        // Row names are optional; rows past the end of rowNames show only their number.
        if (row < int(s.rowNames.size())) text(cr, s.rowNames[row], margin, y0 + 40, 13, pal::stone);
        for (int col = 0; col < s.cols; ++col) {
            const double x0 = margin + labelW + col * cellW;
            // A checkerboard shows what is transparent.
            for (int cy = 0; cy < s.frameH; cy += 16)
                for (int cx = 0; cx < s.frameW; cx += 16) {
                    // 16-pixel squares alternate by the parity of (cx + cy) / 16, and the last
                    // square in a row or column is cut to fit the frame.
                    setColour(cr, ((cx + cy) / 16) % 2 ? hex(0x8c8579) : hex(0x9d968a));
                    cairo_rectangle(cr, x0 + cx, y0 + cy, std::min(16, s.frameW - cx),
                                    std::min(16, s.frameH - cy));
                    cairo_fill(cr);
                }
            // The whole sheet is offset so frame (col, row) lands at (x0, y0), and the rectangle
            // shows only that frame.
            cairo_set_source_surface(cr, sheetSurface, x0 - col * s.frameW, y0 - row * s.frameH);
            cairo_rectangle(cr, x0, y0, s.frameW, s.frameH);
            cairo_fill(cr);
            if (s.footBox) {
                // The box is square with its side taken from frameW; left is scaled by frameW and
                // top by frameH.
                const double side = vQK::kFootBox.side * s.frameW;
                cairo_rectangle(cr, x0 + vQK::kFootBox.left * s.frameW, y0 + vQK::kFootBox.top * s.frameH, side, side);
                setColour(cr, hex(0xff40c0), 0.8);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
            }
            // The half-pixel offset puts a 1-pixel stroke exactly on whole pixels around the
            // frame.
            cairo_rectangle(cr, x0 - 0.5, y0 - 0.5, s.frameW + 1, s.frameH + 1);
            setColour(cr, hex(0x55505c));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            std::snprintf(buf, sizeof buf, "frame %d", col);
            text(cr, buf, x0 + 2, y0 + s.frameH + 15, 13, pal::cream);
        }
    }
    cairo_destroy(cr);
    std::string name = s.path;
    // Slashes become underscores, so every preview lands flat in one folder; encode also takes and
    // frees this surface.
    std::replace(name.begin(), name.end(), '/', '_');
    encode(surface, previewDir_ + "/" + name);
}

}  // namespace art
