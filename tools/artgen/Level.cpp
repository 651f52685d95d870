/*
 * Turns a level's layout text into its pictures. readLayout parses settings, keys, placements and
 * the grid block into a Layout, whose geometry maps grid points to scene pixels on a diamond grid
 * and back. drawLevels reads each .layout file of a folder in name order. For each one, drawLevel
 * has paintLevel draw the ground, the standing things and a height map, and samples the grid into
 * a collision image of one pixel per 5 x 5 scene pixels. It then finds where feet can stand and
 * uses the height map to send each standing pixel either into the upper layer or down onto the
 * ground; the three pictures go out as sheets, with a preview and a marks list beside them.
 */
#include "Level.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "LevelArt.h"

namespace art {

// ------------------------------------------------------------------ layout

int Layout::cols() const {
    // Rows may differ in length, so the widest one sets the column count; shorter rows read as
    // blank past their end.
    size_t n = 0;
    for (const std::string& r : rows) n = std::max(n, r.size());
    return int(n);
}

char Layout::charAt(int c, int r) const {
    // Anything outside the grid, or past the end of a short row, reads as a blank.
    if (r < 0 || r >= rowCount() || c < 0 || c >= int(rows[r].size())) return ' ';
    return rows[r][c];
}

const CellKind& Layout::at(int c, int r) const {
    // A character with no key gives this default kind, Void with no height. A blank outside the
    // grid looks up the key for ' ', so a layout that keys the blank makes the whole outside that
    // kind. The static lets a reference be returned.
    static const CellKind kVoid;
    auto it = keys.find(charAt(c, r));
    return it == keys.end() ? kVoid : it->second;
}

// sx is smallest at the grid's left corner (c = 0, r = rowCount), where it equals originX -
// rowCount * cell / 2; adding that half-width puts the left corner exactly one margin in from the
// picture's left edge.
double Layout::originX() const { return margin + rowCount() * cell / 2.0; }
// The top corner of cell (0, 0) sits one margin plus the extra top border down from the picture's
// top.
double Layout::originY() const { return margin + top; }

static int upToFive(double v) { return int(std::ceil(v / 5.0)) * 5; }

// The grid's diamond spans (cols + rows) * cell / 2 pixels both across and down, from sx(0, rows)
// to sx(cols, 0) and from sy(0, 0) to sy(cols, rows). With 20 columns, 10 rows and cell 64 the
// width is 30 * 32 + 2 * 320 = 1600.
int Layout::width() const { return upToFive((cols() + rowCount()) * cell / 2.0 + 2 * margin); }
int Layout::height() const { return upToFive((cols() + rowCount()) * cell / 2.0 + 2 * margin + top); }

// Inverts sx and sy: a = c - r and b = c + r in half-cell units, so c = (a + b) / 2 and r = (b -
// a) / 2. The pixel one cell below the origin gives a = 0 and b = 2, which is grid point (1, 1).
double Layout::gc(double x, double y) const {
    const double a = (x - originX()) / (cell / 2.0), b = (y - originY()) / (cell / 2.0);
    return (a + b) / 2;
}
double Layout::gr(double x, double y) const {
    const double a = (x - originX()) / (cell / 2.0), b = (y - originY()) / (cell / 2.0);
    return (b - a) / 2;
}

static std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    std::string s;
    while (in >> s) w.push_back(s);
    return w;
}

// True only when the whole word is a number: strtod must stop at the terminator, so 12px fails. An
// empty word, where strtod also ends at the terminator, is refused by the last test.
static bool number(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && !s.empty();
}

// Lines are read in order, with a line count kept for messages. A grid block takes its lines raw
// until a line that is exactly end, and every other line is a setting, a key or a placement.
// Checks that need the whole file (a closed grid, named pictures, the cell size, every grid
// character keyed) run after the loop; the first failure stops the read with out partly filled.
bool readLayout(const std::string& path, Layout& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read";
        return false;
    }
    // Resets out so a reused Layout keeps nothing from an earlier read.
    out = Layout{};
    out.name = std::filesystem::path(path).stem().string();
    std::string line;
    int n = 0;
    bool inGrid = false;
    // The lambda reads n by reference, so each message names the line being read when it fails.
    auto fail = [&](const std::string& why) {
        error = path + ":" + std::to_string(n) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++n;
        // Drops the carriage return of files saved with CRLF line ends, which would otherwise
        // stick to the last word or to the grid row.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (inGrid) {
            if (line == "end") {
                inGrid = false;
                continue;
            }
            // Grid lines are taken as they stand; a '|' may close a line so
            // that trailing void stays visible in an editor.
            const size_t bar = line.find('|');
            // Only the part before the first '|' is kept. Grid lines are not split into words or
            // tested for comments, so '#' and spaces are grid characters here.
            out.rows.push_back(bar == std::string::npos ? line : line.substr(0, bar));
            continue;
        }
        // Comment lines begin with '#' (a key line may still name '#').
        const size_t first = line.find_first_not_of(' ');
        // Only a line whose first non-space character is '#' is blanked; a '#' later in a line is
        // kept as a word.
        const std::string body = first != std::string::npos && line[first] == '#' ? std::string() : line;
        const std::vector<std::string> w = words(body);
        if (w.empty()) continue;
        const std::string& k = w[0];
        if (k == "grid") {
            inGrid = true;
        } else if (k == "background" || k == "upper" || k == "collision" || k == "theme") {
            // Exactly one word is taken; the nested choice below picks which of the four fields
            // receives it.
            if (w.size() != 2) return fail(k + " takes one value");
            (k == "background" ? out.background : k == "upper" ? out.upper : k == "collision" ? out.collision
                                                                                                : out.theme) = w[1];
        } else if (k == "cell" || k == "margin" || k == "top" || k == "seed") {
            double v;
            // Negative numbers are refused. Fractions are accepted and cut to whole numbers, so
            // cell 64.7 becomes 64.
            if (w.size() != 2 || !number(w[1], v) || v < 0) return fail(k + " takes one number");
            if (k == "cell") out.cell = int(v);
            if (k == "margin") out.margin = int(v);
            if (k == "top") out.top = int(v);
            if (k == "seed") out.seed = unsigned(v);
        } else if (k == "key") {
            // key C TYPE [STYLE] [HEIGHT]; C is one character, "space" for a blank.
            if (w.size() < 3) return fail("key needs a character and a kind");
            // The character is taken before its length is checked; a longer word fails on the next
            // line before ch is used.
            char ch = w[1] == "space" ? ' ' : w[1][0];
            if (w[1] != "space" && w[1].size() != 1) return fail("key character must be one character");
            CellKind kind;
            const std::string& t = w[2];
            if (t == "void") kind.type = CellKind::Void;
            else if (t == "floor") kind.type = CellKind::Floor;
            else if (t == "wall") kind.type = CellKind::Wall;
            else if (t == "block") kind.type = CellKind::Block;
            else if (t == "barrier") kind.type = CellKind::Barrier;
            else if (t == "pit") kind.type = CellKind::Pit;
            else if (t == "water") kind.type = CellKind::Water;
            else if (t == "hint") kind.type = CellKind::Hint;
            else return fail("unknown kind " + t);
            // Extra words are sorted by whether they parse as a number: numbers set the height and
            // anything else sets the style. A later word of either sort replaces an earlier one,
            // so key W wall brick 120 and key W wall 120 brick agree.
            for (size_t i = 3; i < w.size(); ++i) {
                double v;
                if (number(w[i], v)) kind.height = v;
                else kind.style = w[i];
            }
            if ((kind.type == CellKind::Wall || kind.type == CellKind::Block) && kind.height <= 0)
                return fail("walls and blocks need a height");
            // A second key line for the same character replaces the first.
            out.keys[ch] = kind;
        } else {
            // Any other first word is a placement, checked later by whatever uses it: numbers are
            // kept in order, one plain word is allowed and a second plain word is an error.
            Placement p;
            p.what = k;
            p.line = n;
            for (size_t i = 1; i < w.size(); ++i) {
                double v;
                if (number(w[i], v)) p.args.push_back(v);
                else if (p.word.empty()) p.word = w[i];
                else return fail("unexpected word " + w[i]);
            }
            out.things.push_back(p);
        }
    }
    if (inGrid) return fail("grid without end");
    if (out.rows.empty()) return fail("no grid");
    if (out.background.empty() || out.upper.empty() || out.collision.empty())
        return fail("background, upper and collision pictures must be named");
    // The cell must be even so that half a cell, used all through the geometry, is a whole number
    // of pixels.
    if (out.cell < 10 || out.cell % 2) return fail("cell must be an even number of at least 10");
    for (int r = 0; r < out.rowCount(); ++r)
        for (int c = 0; c < int(out.rows[r].size()); ++c)
            if (!out.keys.count(out.rows[r][c]) && out.rows[r][c] != ' ') {
                // The bad character is found only after the whole file is read, so the line count
                // is zeroed rather than naming the file's last line; the message gives the grid
                // row instead.
                n = 0;
                return fail(std::string("grid character '") + out.rows[r][c] + "' has no key (row " +
                            std::to_string(r) + ")");
            }
    return true;
}

// --------------------------------------------------------------- collision

Rgb collisionColour(const CellKind& k) {
    // Every kind maps to a pure colour whose channels are 0 or 1; standing() treats only the
    // floor's white and the hint's green as ground that feet may stand on.
    switch (k.type) {
    case CellKind::Void: return Rgb{1, 0, 0};
    case CellKind::Wall:
    case CellKind::Block: return Rgb{0, 0, 1};
    case CellKind::Barrier: return Rgb{0, 1, 1};
    case CellKind::Pit:
    case CellKind::Water: return Rgb{0, 0, 0};
    case CellKind::Hint: return Rgb{0, 1, 0};
    case CellKind::Floor: return Rgb{1, 1, 1};
    }
    return Rgb{1, 1, 1};
}

namespace {

struct Grid {
    int w = 0, h = 0;
    std::vector<unsigned char> v;
    unsigned char& at(int x, int y) { return v[size_t(y) * w + x]; }
};

// One collision cell per 5 x 5 scene pixels, judged at its centre.
std::vector<uint32_t> collisionPixels(const Layout& L, int& cw, int& ch) {
    // width and height are multiples of 5, so these divisions are exact.
    cw = L.width() / 5;
    ch = L.height() / 5;
    std::vector<uint32_t> px(size_t(cw) * ch);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            // Each collision pixel is judged by the scene pixel at its centre: cell x covers scene
            // x from 5x to 5x + 5, so its centre is 5x + 2.5.
            const double sx = x * 5 + 2.5, sy = y * 5 + 2.5;
            // floor turns the fractional grid point into the cell holding it. Points left of or
            // above the grid give negative cells, which read as blank through charAt.
            const Rgb c = collisionColour(L.at(int(std::floor(L.gc(sx, sy))), int(std::floor(L.gr(sx, sy)))));
            // Fully opaque ARGB with each channel 0 or 255; a hint cell, green, gives 0xff00ff00.
            px[size_t(y) * cw + x] = 0xff000000u | (unsigned(c.r * 255) << 16) | (unsigned(c.g * 255) << 8) |
                                     unsigned(c.b * 255);
        }
    return px;
}

// Where an actor's feet can stand: the hero's 51-pixel foot box, centred on
// the feet, clear of everything that stops a walk or kills.
struct Standing {
    int w, h;
    // The table has a zero row and column in front: entry (x + 1, y + 1) counts the standable
    // cells in the rectangle from (0, 0) to (x, y).
    std::vector<int> sum;  // prefix sums of standable feet cells
    int count(int x0, int y0, int x1, int y1) const {  // inclusive cell ranges
        // The range is first clipped to the grid; a range lying wholly outside gives zero.
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, w - 1);
        y1 = std::min(y1, h - 1);
        if (x0 > x1 || y0 > y1) return 0;
        auto S = [&](int x, int y) { return sum[size_t(y + 1) * (w + 1) + (x + 1)]; };
        // Inclusion and exclusion over the four corners of the prefix table; the -1 indices land
        // on the zero row or column.
        return S(x1, y1) - S(x0 - 1, y1) - S(x1, y0 - 1) + S(x0 - 1, y0 - 1);
    }
};

Standing standing(const std::vector<uint32_t>& px, int cw, int ch) {
    // Prefix sums of blocked collision cells, with a leading zero row and column so the corner
    // lookups below need no bounds checks.
    std::vector<int> blocked(size_t(cw + 1) * (ch + 1), 0);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            const uint32_t p = px[size_t(y) * cw + x] & 0xffffff;
            // Everything but floor white and hint green blocks the feet: walls, barriers, pits,
            // water and the void alike. Alpha is masked off first.
            const bool b = p != 0xffffff && p != 0x00ff00;
            blocked[size_t(y + 1) * (cw + 1) + x + 1] = b + blocked[size_t(y) * (cw + 1) + x + 1] +
                                                       blocked[size_t(y + 1) * (cw + 1) + x] -
                                                       blocked[size_t(y) * (cw + 1) + x];
        }
    auto B = [&](int x0, int y0, int x1, int y1) {
        // A box reaching past the picture's edge counts as blocked, so feet are never placed where
        // part of the foot box lies off the image.
        if (x0 < 0 || y0 < 0 || x1 >= cw || y1 >= ch) return 1;
        auto S = [&](int x, int y) { return blocked[size_t(y + 1) * (cw + 1) + x + 1]; };
        return S(x1, y1) - S(x0 - 1, y1) - S(x1, y0 - 1) + S(x0 - 1, y0 - 1);
    };
    Standing s{cw, ch, std::vector<int>(size_t(cw + 1) * (ch + 1), 0)};
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            // Feet at cell (x, y) can stand when the box from x - 5 to x + 4 and y - 5 to y + 4,
            // ten cells or 50 scene pixels each way, holds no blocked cell. These flags are then
            // summed the same way, so splitLayers can ask whether any standable feet lie in a
            // rectangle.
            const int ok = B(x - 5, y - 5, x + 4, y + 4) == 0;
            s.sum[size_t(y + 1) * (cw + 1) + x + 1] = ok + s.sum[size_t(y) * (cw + 1) + x + 1] +
                                                    s.sum[size_t(y + 1) * (cw + 1) + x] -
                                                    s.sum[size_t(y) * (cw + 1) + x];
        }
    return s;
}

// How tall an actor stands on the screen, and half its width.
constexpr int kActorHeight = 150;
// Feet within this many pixels left or right of a pixel count as an actor that could cover it.
constexpr int kActorHalfWidth = 24;

// Splits the standing things into the background and the upper layer. A
// pixel goes over the actors when an actor standing behind it would cover it
// and none standing in front would; where both can happen, it stays under
// them, so the actors are never lost.
void splitLayers(const LevelCanvas& cv, const Standing& st, cairo_surface_t* background, cairo_surface_t* upper,
                 int& conflicts) {
    // Reads the painted surfaces' pixels directly. Strides are turned into counts of 32-bit
    // pixels, and the surfaces are flushed before the data is read and marked dirty after writing
    // so cairo sees the changes.
    const int w = cv.w, h = cv.h;
    const int sstride = cairo_image_surface_get_stride(cv.solid) / 4;
    const int hstride = cairo_image_surface_get_stride(cv.height) / 4;
    const int bstride = cairo_image_surface_get_stride(background) / 4;
    const int ustride = cairo_image_surface_get_stride(upper) / 4;
    cairo_surface_flush(cv.solid);
    cairo_surface_flush(cv.height);
    cairo_surface_flush(background);
    cairo_surface_flush(upper);
    const uint32_t* S = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(cv.solid));
    const uint32_t* H = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(cv.height));
    uint32_t* Bk = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(background));
    uint32_t* U = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(upper));
    // 0 no decision, 1 under, 2 over.
    std::vector<unsigned char> side(size_t(w) * h, 0);
    conflicts = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Height-map alpha says a standing thing covers this pixel. Its red channel holds how
            // many pixels above its own floor point the pixel lies, so y + ht is the screen row of
            // that floor point.
            const uint32_t hp = H[size_t(y) * hstride + x];
            if ((hp >> 24) == 0) continue;
            const int ht = int((hp >> 16) & 0xff);
            const int g = y + ht;  // the floor point under this pixel
            // Feet columns within the actor's half-width either side of the pixel, in collision
            // cells.
            const int x0 = (x - kActorHalfWidth) / 5, x1 = (x + kActorHalfWidth) / 5;
            // An actor covers the pixel when its feet are no more than kActorHeight below it, and
            // it stands behind the thing when its feet lie above the floor point g. So behind
            // looks for standable feet from the pixel's row down to just above g, and front from
            // just below g down to y + kActorHeight. Example: y 400, ht 60, g 460 gives behind
            // cell rows 80 to 90 and front rows 93 to 110.
            const bool behind = st.count(x0, y / 5, x1, (std::min(g - 1, y + kActorHeight)) / 5 - 1) > 0;
            const bool front = g + 1 <= y + kActorHeight && st.count(x0, (g + 6) / 5, x1, (y + kActorHeight) / 5) > 0;
            if (behind && front) ++conflicts;
            // Over only when an actor can stand behind and none in front; a conflict, and a pixel
            // no actor can reach, both stay under.
            side[size_t(y) * w + x] = behind && !front ? 2 : 1;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = S[size_t(y) * sstride + x];
            if ((p >> 24) == 0) continue;
            unsigned char s = side[size_t(y) * w + x];
            // A solid pixel with no height entry, such as an antialiased rim, goes over if any
            // pixel within two steps is over, and stays under otherwise. The break leaves only the
            // inner loop; the outer test s != 2 ends the search.
            if (s == 0) {
                // An edge pixel outside the shapes' cores: it follows a neighbour.
                for (int dy = -2; dy <= 2 && s != 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                        if (side[size_t(yy) * w + xx] == 2) {
                            s = 2;
                            break;
                        }
                    }
            }
            if (s == 2) {
                // Over pixels are copied untouched into the upper layer, still premultiplied.
                U[size_t(y) * ustride + x] = p;
            } else {
                // Source over the ground, premultiplied.
                const uint32_t d = Bk[size_t(y) * bstride + x];
                const unsigned a = p >> 24, ia = 255 - a;
                uint32_t o = 0;
                // Premultiplied source-over on all four channels, alpha included: out = src + dst
                // * (255 - a) / 255, rounded and capped at 255. With a = 128, src 100 and dst 200:
                // 100 + (200 * 127 + 127) / 255 = 200.
                for (int sh = 0; sh < 32; sh += 8) {
                    const unsigned sc = (p >> sh) & 0xff, dc = (d >> sh) & 0xff;
                    o |= std::min(255u, sc + (dc * ia + 127) / 255) << sh;
                }
                Bk[size_t(y) * bstride + x] = o;
            }
        }
    cairo_surface_mark_dirty(background);
    cairo_surface_mark_dirty(upper);
}

void copySurface(cairo_t* cr, cairo_surface_t* s) {
    // SOURCE replaces the target's pixels, transparency included, instead of blending them, and
    // nearest filtering keeps every pixel exact. The operator is set back to OVER afterwards for
    // later drawing on the same context.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// A half-size overview for placing things: both layers, the collision colours
// over them, grid numbers every five cells and the marks.
void overview(const Layout& L, cairo_surface_t* background, cairo_surface_t* upper, cairo_surface_t* collision,
              const std::string& file) {
    const double k = 0.5;
    const int w = int(L.width() * k), h = int(L.height() * k);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    setColour(cr, hex(0x141414));
    cairo_paint(cr);
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, background, 0, 0);
    cairo_paint(cr);
    cairo_set_source_surface(cr, upper, 0, 0);
    cairo_paint(cr);
    cairo_save(cr);
    // The collision image has one pixel per 5 x 5 scene pixels, so it is scaled back up by 5 and
    // sampled nearest, which keeps its cells hard-edged under the 22% wash.
    cairo_scale(cr, 5, 5);
    cairo_set_source_surface(cr, collision, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr, 0.22);
    cairo_restore(cr);
    // The <= takes in the far edges, so the last grid corner is labelled when the counts are
    // multiples of five.
    for (int r = 0; r <= L.rowCount(); r += 5)
        for (int c = 0; c <= L.cols(); c += 5) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%d,%d", c, r);
            ellipsePath(cr, L.sx(c, r), L.sy(c, r), 4, 4);
            setColour(cr, hex(0xff40c0));
            cairo_fill(cr);
            text(cr, buf, L.sx(c, r) + 6, L.sy(c, r) - 4, 22, hex(0xffffff));
        }
    for (const Placement& p : L.things)
        if (p.what == "mark" && p.args.size() >= 2) {
            const double x = L.sx(p.args[0], p.args[1]), y = L.sy(p.args[0], p.args[1]);
            ellipsePath(cr, x, y, 7, 7);
            setColour(cr, hex(0xffff40));
            cairo_fill(cr);
            text(cr, p.word, x + 9, y + 20, 24, hex(0xffff40));
        }
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, file.c_str());
    cairo_surface_destroy(s);
}

// Where each mark's feet stand, and the top-left corner that puts a sprite
// of each common frame size there (the feet are the foot box's centre).
void writeMarks(const Layout& L, const std::string& file) {
    std::ofstream o(file);
    o << "# mark  cell  feet(x,y)  top-left for 256, 128 and 64 pixel frames\n";
    for (const Placement& p : L.things) {
        if (p.what != "mark" || p.args.size() < 2) continue;
        // The feet are the grid point's scene pixel: whole numbers give a cell corner, and .5
        // gives a cell centre.
        const double x = L.sx(p.args[0], p.args[1]), y = L.sy(p.args[0], p.args[1]);
        char buf[256];
        std::snprintf(buf, sizeof buf, "%-12s %5.1f,%5.1f  feet %.0f,%.0f", p.word.c_str(), p.args[0], p.args[1], x,
                      y);
        o << buf;
        for (int f : {256, 128, 64}) {
            // A frame of size f is placed so the feet fall 51.5% across and 79% down it; feet at
            // 800,600 give 668,398 for a 256 frame.
            std::snprintf(buf, sizeof buf, "  %d: %.0f,%.0f", f, x - 0.515 * f, y - 0.79 * f);
            o << buf;
        }
        o << "\n";
    }
}

bool drawLevel(Output& out, const Layout& L, const std::string& previewDir) {
    // ground takes the floor, solid takes the standing things and height takes their heights;
    // paintLevel fills all three before anything reads them.
    LevelCanvas cv;
    cv.w = L.width();
    cv.h = L.height();
    cv.ground = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cv.w, cv.h);
    cv.solid = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cv.w, cv.h);
    cv.height = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cv.w, cv.h);
    paintLevel(L, cv);

    int cw = 0, ch = 0;
    const std::vector<uint32_t> col = collisionPixels(L, cw, ch);
    cairo_surface_t* collision = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cw, ch);
    cairo_surface_flush(collision);
    {
        uint32_t* d = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(collision));
        const int stride = cairo_image_surface_get_stride(collision) / 4;
        // Copied row by row because a cairo image row may be longer than its pixels; the surface
        // is flushed before writing and marked dirty after.
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) d[size_t(y) * stride + x] = col[size_t(y) * cw + x];
        cairo_surface_mark_dirty(collision);
    }

    cairo_surface_t* upper = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cv.w, cv.h);
    int conflicts = 0;
    // splitLayers writes the under pixels onto cv.ground itself, so from here on ground is the
    // finished background.
    splitLayers(cv, standing(col, cw, ch), cv.ground, upper, conflicts);
    // Conflicts are reported but do not fail the level.
    if (conflicts > 0)
        std::printf("artgen: %s: %d pixels stand both before and behind actors; kept under them\n",
                    L.name.c_str(), conflicts);

    out.sheet(Sheet{L.background, cv.w, cv.h, 1, 1, {"background"}},
              [&](cairo_t* cr, int, int) { copySurface(cr, cv.ground); });
    out.sheet(Sheet{L.upper, cv.w, cv.h, 1, 1, {"upper layer"}},
              [&](cairo_t* cr, int, int) { copySurface(cr, upper); });
    out.sheet(Sheet{L.collision, cw, ch, 1, 1, {"collision"}},
              [&](cairo_t* cr, int, int) { copySurface(cr, collision); });
    makeDirectories(previewDir);
    overview(L, cv.ground, upper, collision, previewDir + "/level_" + L.name + ".png");
    writeMarks(L, previewDir + "/level_" + L.name + "_marks.txt");

    cairo_surface_destroy(upper);
    cairo_surface_destroy(collision);
    cairo_surface_destroy(cv.ground);
    cairo_surface_destroy(cv.solid);
    cairo_surface_destroy(cv.height);
    return true;
}

}  // namespace

bool drawLevels(Output& out, const std::string& levelsDir, const std::string& previewDir) {
    std::vector<std::string> files;
    std::error_code ec;
    // With the error_code form, a missing folder gives an empty listing instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(levelsDir, ec))
        if (e.path().extension() == ".layout") files.push_back(e.path().string());
    // Directory order is unspecified; sorting makes the run order and the messages repeatable.
    std::sort(files.begin(), files.end());
    bool ok = true;
    for (const std::string& f : files) {
        Layout L;
        std::string error;
        if (!readLayout(f, L, error)) {
            std::fprintf(stderr, "artgen: %s\n", error.c_str());
            ok = false;
            continue;
        }
        // drawLevel is called first, so every readable level is drawn even after an earlier
        // failure.
        ok = drawLevel(out, L, previewDir) && ok;
    }
    return ok;
}

}  // namespace art
