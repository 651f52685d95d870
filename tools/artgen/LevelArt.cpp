// How a level looks: diamond floor tiles along the movement diagonals, walls
// and machines standing on whole cells with their two seen faces, rails that
// can be jumped, pits and water, and the fittings of the works (pipes,
// gauges, lamps, levers). Light comes from the upper left.

#include "LevelArt.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace art {

namespace {

struct Pt {
    double x, y;
};

// Colours and light for one look of a level, chosen by the layout's theme word.
struct Theme {
    Rgb voidFill, voidSpeck;
    Rgb tileA, tileB, grout;
    Rgb plate, grate;
    Rgb wall, wallCap, wallTrim, wallBase;
    Rgb rail;
    Rgb water;
    Rgb lampLight;
    // Alpha of the dark wash that paintLight lays over the ground; standing things get 60% of it.
    double ambient;  // darkness laid over the whole level
    // Out of doors: grass instead of tiles, flagstones for plates, heather
    // and peat beyond the level's edge, and a sky over the far side.
    bool outdoor = false;
    Rgb skyTop{}, skyLow{}, heather{}, peat{};
    // Painted over everything already drawn, at alpha tintA, and only when tintA is above zero.
    Rgb tint{};         // a wash of light over everything (dawn)
    double tintA = 0;
};

Theme themeFor(const std::string& name) {
    // Starts from the indoor works palette, so an unknown theme word draws as the works. The
    // blocks below run in order, and the shared outdoor block follows the moor block, so where
    // both set a value the outdoor one stands. Dawn then changes only its sky, lamp light, tint
    // and ambient.
    Theme t;
    t.voidFill = hex(0x17131b);
    t.voidSpeck = hex(0x2a2330);
    t.tileA = hex(0xb9a58a);
    t.tileB = hex(0xa8937a);
    t.grout = hex(0x5a4c44);
    t.plate = hex(0x9c7a45);
    t.grate = hex(0x3b3a40);
    t.wall = hex(0x9a7d66);
    t.wallCap = hex(0x4a4452);
    t.wallTrim = pal::brass;
    t.wallBase = hex(0x3a2f33);
    t.rail = hex(0xd9b04a);
    t.water = hex(0x1f5a66);
    t.lampLight = hex(0xffd58a);
    t.ambient = 0.18;
    if (name == "moor") {
        t.tileA = hex(0x7d9a52);
        t.tileB = hex(0x6f8c4a);
        t.grout = hex(0x4c6238);
        t.wall = hex(0x8f8a86);
        t.wallCap = hex(0x5d6a4a);
        t.wallBase = hex(0x3c3a36);
        t.voidFill = hex(0x2b2a3c);
        t.voidSpeck = hex(0x3c3a52);
        t.ambient = 0.08;
    }
    if (name == "moor" || name == "dawn") {
        t.outdoor = true;
        t.tileA = hex(0x7a9450);
        t.tileB = hex(0x6c8646);
        t.grout = hex(0x55683c);
        t.plate = hex(0x9a948a);
        t.wall = hex(0x8d8882);
        t.wallCap = hex(0x6f7a55);
        t.wallBase = hex(0x3c3a36);
        t.water = hex(0x283844);
        t.heather = hex(0x7a4f7e);
        t.peat = hex(0x4a3a34);
        t.skyTop = hex(0x8e98a6);
        t.skyLow = hex(0xc9cdd0);
        t.ambient = 0.1;
    }
    if (name == "dawn") {
        t.skyTop = hex(0x6f7fa8);
        t.skyLow = hex(0xf2c49a);
        t.lampLight = hex(0xffc48a);
        t.tint = hex(0xff9c6a);
        t.tintA = 0.2;
        t.ambient = 0.05;
    } else if (name == "core") {
        t.tileA = hex(0x7e7466);
        t.tileB = hex(0x6e655a);
        t.grout = hex(0x3a332f);
        t.wall = hex(0x6c5a52);
        t.wallCap = hex(0x2f2b38);
        t.ambient = 0.3;
    }
    return t;
}

class Painter {
public:
    // Three contexts on the canvas's surfaces: g for the ground, s for standing things and hm for
    // the height map. The height map is drawn without antialiasing and with SOURCE, so each shape
    // writes its height outright and no edge pixel blends two heights. side, cell / sqrt 2, is the
    // screen length of one cell edge, which runs half a cell across and half a cell down.
    Painter(const Layout& layout, LevelCanvas& canvas)
        : L(layout), cv(canvas), th(themeFor(layout.theme)), rnd(layout.seed) {
        g = cairo_create(cv.ground);
        s = cairo_create(cv.solid);
        hm = cairo_create(cv.height);
        cairo_set_antialias(hm, CAIRO_ANTIALIAS_NONE);
        cairo_set_operator(hm, CAIRO_OPERATOR_SOURCE);
        half = L.cell / 2.0;
        side = L.cell / std::sqrt(2.0);
    }
    // Only the contexts are owned here; the surfaces belong to the canvas.
    ~Painter() {
        cairo_destroy(g);
        cairo_destroy(s);
        cairo_destroy(hm);
    }

    // Order matters. The ground passes paint straight onto g, collectSolids fills the shadows and
    // the deferred items, and rugs and stripes are painted while placements are gathered, so the
    // shadows go over them. Items draw only after the sort, and light comes last over both layers.
    void run() {
        paintVoid();
        paintFloor();
        paintPits();
        collectSolids();
        collectPlacements();
        paintShadows();
        // Sorting by depth key draws far things first; the stable sort keeps items with equal keys
        // in the order they were gathered.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
        for (Item& it : items) it.draw();
        paintLight();
    }

private:
    const Layout& L;
    LevelCanvas& cv;
    Theme th;
    // Seeded from the layout's seed and drawn from by the tile, pit, gauge and tank code in turn,
    // so any change in what draws from it earlier shifts the values that every later draw gets.
    Rand rnd;
    cairo_t *g, *s, *hm;
    double half, side;

    // key is the depth c + r of the item's front cell, with offsets that order kinds on one
    // diagonal: walls +0, blocks +0.25, barriers +0.5, fittings +0.6 and arches +0.7. Pipes at 1e9
    // - 1 and lamps at 1e9 come after everything else.
    struct Item {
        double key;
        std::function<void()> draw;
    };
    std::vector<Item> items;
    // The floor footprint and height of a thing that casts a shadow.
    struct Shadow {
        std::vector<Pt> foot;
        double h;
    };
    std::vector<Shadow> shadows;
    // A pool of light: it is cut out of the ambient dark within 1.6 * r and shown as a glow of
    // radius r, colour c and alpha a.
    struct Light {
        Pt p;
        double r;
        Rgb c;
        double a;
    };
    std::vector<Light> lights;

    Pt P(double c, double r) const { return {L.sx(c, r), L.sy(c, r)}; }
    // Screen y grows downwards, so rising h pixels subtracts from y.
    static Pt up(Pt p, double h) { return {p.x, p.y - h}; }

    bool isFloorish(int c, int r) const {
        const CellKind::Type t = L.at(c, r).type;
        return t == CellKind::Floor || t == CellKind::Hint;
    }
    // Only walls and blocks have a standing height; barriers, pits and floor count as 0.
    double standHeight(int c, int r) const {
        const CellKind& k = L.at(c, r);
        return k.type == CellKind::Wall || k.type == CellKind::Block ? k.height : 0;
    }

    // ------------------------------------------------------------ heights

    void hmPoly(const std::vector<Pt>& pts) {
        // A line_to with no current point acts as a move_to, so the first point starts the path.
        cairo_new_path(hm);
        for (const Pt& p : pts) cairo_line_to(hm, p.x, p.y);
        cairo_close_path(hm);
    }
    // Records a flat shape h pixels above its floor point as red h / 255, capped at 250; alpha 1
    // marks the pixels as standing.
    void hmFlat(const std::vector<Pt>& pts, double h) {
        hmPoly(pts);
        cairo_set_source_rgba(hm, std::min(250.0, h) / 255.0, 0, 0, 1);
        cairo_fill(hm);
    }
    // A vertical face over the floor edge a-b (a diagonal), from h0 to h1.
    void hmFace(Pt a, Pt b, double h0, double h1) {
        // The gradient runs from a along (t * m, -t), which is perpendicular to the edge direction
        // (1, m). So every point of the edge line reads 0, and a point v pixels straight above it
        // reads v / 255. With m = 0.5, t = 204 and the vector is (102, -204): a point raised 51
        // gives 51 * 204 / 52020 = 0.2 = 51 / 255. PAD holds full red past 255, and h0 and h1
        // bound only the polygon. The edge must not be vertical; faces lie on diagonals.
        hmPoly({up(a, h0), up(b, h0), up(b, h1), up(a, h1)});
        const double m = (b.y - a.y) / (b.x - a.x);
        const double t = 255.0 / (m * m + 1);
        cairo_pattern_t* pat = cairo_pattern_create_linear(a.x, a.y, a.x + t * m, a.y - t);
        cairo_pattern_add_color_stop_rgba(pat, 0, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(pat, 1, 1, 0, 0, 1);
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
        cairo_set_source(hm, pat);
        cairo_fill(hm);
        cairo_pattern_destroy(pat);
    }

    // -------------------------------------------------------------- faces

    // Face-local drawing: u runs along the floor edge a-b, v straight up.
    void withFace(cairo_t* cr, Pt a, Pt b, const std::function<void(double len)>& draw) {
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        cairo_save(cr);
        cairo_matrix_t m;
        // The matrix maps face point (u, v) to a + u * (b - a) / len + (0, -v). So u runs along
        // the edge in true pixels and v runs straight up the screen, a shear that keeps uprights
        // vertical. Face-local y points up, so text must be flipped to read.
        cairo_matrix_init(&m, dx / len, dy / len, 0, -1, a.x, a.y);
        cairo_transform(cr, &m);
        draw(len);
        cairo_restore(cr);
    }

    static void poly(cairo_t* cr, const std::vector<Pt>& pts) {
        cairo_new_path(cr);
        for (const Pt& p : pts) cairo_line_to(cr, p.x, p.y);
        cairo_close_path(cr);
    }
    static void fillPoly(cairo_t* cr, const std::vector<Pt>& pts, Rgb c, double a = 1) {
        poly(cr, pts);
        setColour(cr, c, a);
        cairo_fill(cr);
    }
    static void line(cairo_t* cr, Pt a, Pt b, Rgb c, double w, double alpha = 1) {
        cairo_new_path(cr);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
        setColour(cr, c, alpha);
        cairo_set_line_width(cr, w);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }

    // Tone of a face by where it looks: tops lit, down-left faces half lit,
    // down-right faces in shade.
    static Rgb leftTone(Rgb c) { return darker(c, 0.12); }
    static Rgb rightTone(Rgb c) { return darker(c, 0.38); }
    static Rgb topTone(Rgb c) { return lighter(c, 0.12); }

    // ---------------------------------------------------------------- void

    void paintVoid() {
        // Outdoor levels paint their own surroundings instead.
        if (th.outdoor) {
            paintMoorBeyond();
            return;
        }
        // Indoors, beyond the walls: the dark of the works' rock and soot,
        // in broad soft patches so nothing there catches the eye.
        cairo_set_source_rgb(g, th.voidFill.r, th.voidFill.g, th.voidFill.b);
        cairo_paint(g);
        // A separate generator keeps the void from drawing on rnd, so the floor's random values do
        // not depend on the picture's size.
        Rand r(L.seed + 99);
        // About one patch per 40000 square pixels: a 1600 by 1600 picture gets 64.
        for (int i = 0; i < cv.w * cv.h / 40000; ++i) {
            const double x = r.range(0, cv.w), y = r.range(0, cv.h), rad = r.range(60, 180);
            cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, rad);
            const Rgb c = r.next() < 0.5 ? th.voidSpeck : darker(th.voidFill, 0.5);
            cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.35);
            cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
            cairo_set_source(g, p);
            cairo_paint(g);
            cairo_pattern_destroy(p);
        }
    }

    // Beyond an outdoor level's edge: rough heather and peat hags rolling
    // away, and the grey sky over the far side.
    void paintMoorBeyond() {
        // Three passes over the peat: broad blotches at one per 2600 square pixels, sprigs at one
        // per 500, then the sky band. rnd is untouched, since this pass has its own generator
        // seeded from seed + 77.
        setColour(g, th.peat);
        cairo_paint(g);
        Rand r(L.seed + 77);
        for (int i = 0; i < cv.w * cv.h / 2600; ++i) {
            const double x = r.range(0, cv.w), y = r.range(0, cv.h);
            const double t = r.next();
            const Rgb c = t < 0.45 ? th.heather : t < 0.8 ? darker(th.tileB, 0.25) : lighter(th.peat, 0.12);
            ellipsePath(g, x, y, r.range(8, 22), r.range(5, 12), r.range(-0.3, 0.3));
            setColour(g, c, r.range(0.35, 0.8));
            cairo_fill(g);
        }
        for (int i = 0; i < cv.w * cv.h / 500; ++i) {
            const double x = r.range(0, cv.w), y = r.range(0, cv.h);
            heatherSprig(g, x, y, r.next() < 0.6 ? th.heather : darker(th.tileA, 0.2), 0.8);
        }
        // The sky behind the far walls, with a line of hills under it.
        const double skyEnd = L.originY() + L.cell;
        // The sky covers the picture down to one cell below the grid's top corner.
        cairo_rectangle(g, 0, 0, cv.w, skyEnd);
        fillGradient(g, 0, 0, 0, skyEnd, {{0, th.skyTop}, {0.55, th.skyLow}, {1, th.skyLow, 0}});
        for (int layer = 0; layer < 2; ++layer) {
            // Two hill lines, the second lower at 0.78 rather than 0.62 of the band, with longer
            // waves and more heather in its colour. Each edge is two sine waves sampled every 40
            // pixels and runs 40 past the right side so it reaches the edge.
            const double base = skyEnd * (0.62 + layer * 0.16);
            cairo_new_path(g);
            cairo_move_to(g, 0, skyEnd);
            for (double x = 0; x <= cv.w + 40; x += 40)
                cairo_line_to(g, x, base - 30 * std::sin(x / (260.0 + layer * 90) + layer) - 14 * std::sin(x / 97.0));
            cairo_line_to(g, cv.w, skyEnd);
            cairo_close_path(g);
            const Rgb hill = mix(th.skyLow, layer ? th.heather : hex(0x6f7487), 0.45 + 0.25 * layer);
            fillGradient(g, 0, base - 40, 0, skyEnd, {{0, hill, 0.7}, {0.7, hill, 0.7}, {1, hill, 0}});
        }
        // Haze where the near moor meets the far hills.
        cairo_rectangle(g, 0, skyEnd - 40, cv.w, 260);
        fillGradient(g, 0, skyEnd - 40, 0, skyEnd + 220,
                     {{0, mix(th.skyLow, th.heather, 0.55), 0.85}, {1, th.peat, 0}});
    }

    // A few short strokes of heather or grass rising from a point.
    void heatherSprig(cairo_t* cr, double x, double y, Rgb c, double alpha) {
        // Five strokes fan out from bases 1.4 px apart; the middle one is 10.4 px tall and the
        // outer ones 6.
        for (int k = -2; k <= 2; ++k) {
            line(cr, {x + k * 1.4, y}, {x + k * 2.6, y - 6 - (2 - std::abs(k)) * 2.2}, c, 1.3, alpha);
        }
    }

    // --------------------------------------------------------------- floor

    std::vector<Pt> diamond(double c, double r, double c1, double r1, double h = 0) const {
        // Corners run top (c, r), right (c1, r), bottom (c1, r1), left (c, r1), all raised by h.
        // Callers index them this way: [3] to [0] is the upper-left edge and [1] to [2] the
        // lower-right one.
        return {up(P(c, r), h), up(P(c1, r), h), up(P(c1, r1), h), up(P(c, r1), h)};
    }

    void paintTile(int c, int r, const CellKind& k) {
        // Stairs win over every other finish and over the theme. Out of doors every finish but a
        // grate becomes grass or flagstones, so a grate keeps its metal under the moor palette.
        if (k.style == "stair") {
            stairTile(c, r);
            return;
        }
        if (th.outdoor && k.style != "grate") {
            if (k.style == "plate") flagstone(c, r);
            else grassTile(c, r);
            return;
        }
        const std::vector<Pt> d = diamond(c, r, c + 1, r + 1);
        // One draw from rnd sets this tile's shade between the two tile colours.
        const double n = rnd.next();
        Rgb base = mix(th.tileA, th.tileB, n);
        // Grout first, the tile inset by a pixel.
        fillPoly(g, d, th.grout);
        // The whole diamond is filled with grout and the tile is drawn 1.6 px in from each corner,
        // so the grout shows as a joint between neighbours.
        const double in = 1.6;
        std::vector<Pt> t = {{d[0].x, d[0].y + in}, {d[1].x - in, d[1].y}, {d[2].x, d[2].y - in}, {d[3].x + in, d[3].y}};
        if (k.style == "plate") {
            fillPoly(g, t, mix(th.plate, th.tileB, 0.15 * n));
            // Rivets at the corners and a lit upper-left rim.
            for (int i = 0; i < 4; ++i) {
                // Each rivet sits 12% of the way from a corner towards the opposite one.
                const Pt a = t[i], b = t[(i + 2) % 4];
                const Pt p{a.x + (b.x - a.x) * 0.12, a.y + (b.y - a.y) * 0.12};
                ellipsePath(g, p.x, p.y, 2, 1.6);
                setColour(g, lighter(th.plate, 0.35));
                cairo_fill(g);
            }
            line(g, t[3], t[0], lighter(th.plate, 0.4), 1.5, 0.8);
            line(g, t[1], t[2], darker(th.plate, 0.4), 1.5, 0.8);
            return;
        }
        if (k.style == "grate") {
            fillPoly(g, t, th.grate);
            cairo_save(g);
            poly(g, t);
            cairo_clip(g);
            // Six bars, at 0.1, 0.26 and so on up to 0.9 of the way along the upper-left and
            // lower-right edges. Each is a dark slot with a faint lit line up and to the left of
            // it.
            for (double u = 0.1; u < 1; u += 0.16) {
                const Pt a{t[3].x + (t[0].x - t[3].x) * u, t[3].y + (t[0].y - t[3].y) * u};
                const Pt b{t[2].x + (t[1].x - t[2].x) * u, t[2].y + (t[1].y - t[2].y) * u};
                line(g, a, b, hex(0x0d0c10), 3.2);
                line(g, {a.x - 0.8, a.y - 0.8}, {b.x - 0.8, b.y - 0.8}, lighter(th.grate, 0.25), 0.8, 0.6);
            }
            cairo_restore(g);
            return;
        }
        fillPoly(g, t, base);
        // Bevel: lit upper-left edges, shaded lower-right ones.
        line(g, t[3], t[0], lighter(base, 0.35), 1.6, 0.75);
        line(g, t[0], t[1], lighter(base, 0.15), 1.2, 0.5);
        line(g, t[1], t[2], darker(base, 0.3), 1.6, 0.7);
        line(g, t[2], t[3], darker(base, 0.18), 1.2, 0.5);
        // Wear: speckles, now and then a crack or an oil spot.
        cairo_save(g);
        poly(g, t);
        cairo_clip(g);
        const Pt cc = P(c + 0.5, r + 0.5);
        for (int i = 0; i < 6; ++i) {
            const double x = cc.x + rnd.range(-half * 0.7, half * 0.7), y = cc.y + rnd.range(-half * 0.6, half * 0.6);
            ellipsePath(g, x, y, rnd.range(0.6, 1.8), rnd.range(0.5, 1.2));
            setColour(g, rnd.next() < 0.5 ? darker(base, 0.25) : lighter(base, 0.25), 0.5);
            cairo_fill(g);
        }
        // One draw chooses the wear: below 0.07 a crack, from 0.07 to 0.11 an oil spot, otherwise
        // neither. Both are clipped to the tile.
        const double w = rnd.next();
        if (w < 0.07) {
            cairo_new_path(g);
            double x = cc.x + rnd.range(-12, 0), y = cc.y + rnd.range(-10, 4);
            cairo_move_to(g, x, y);
            for (int i = 0; i < 4; ++i) {
                x += rnd.range(3, 8);
                y += rnd.range(-4, 5);
                cairo_line_to(g, x, y);
            }
            setColour(g, darker(base, 0.5), 0.7);
            cairo_set_line_width(g, 1);
            cairo_stroke(g);
        } else if (w < 0.11) {
            ellipsePath(g, cc.x + rnd.range(-8, 8), cc.y + rnd.range(-6, 6), rnd.range(7, 13), rnd.range(4, 7),
                        rnd.range(-0.4, 0.4));
            setColour(g, hex(0x2a2228), 0.28);
            cairo_fill(g);
        }
        cairo_restore(g);
    }

    // Moor grass: no joints, slow patches of colour, tufts and a flower or two.
    void grassTile(int c, int r) {
        // The diamond is grown by 0.02 of a cell so neighbouring grass tiles overlap and no joint
        // shows between them.
        const std::vector<Pt> d = diamond(c - 0.02, r - 0.02, c + 1.02, r + 1.02);
        // Two slow sine waves over the cell numbers give a value from 0 to 1 that drifts over
        // several cells, so colour comes in broad patches. The tile then sits 0.25 + 0.5 * patch,
        // plus up to 0.1 of noise, of the way towards tileB.
        const double patch = 0.5 + 0.25 * std::sin(c * 0.55 + r * 0.21) + 0.25 * std::sin(r * 0.47 - c * 0.13 + 1.7);
        const Rgb base = mix(th.tileA, th.tileB, 0.25 + 0.5 * patch + 0.1 * rnd.next());
        fillPoly(g, d, base);
        cairo_save(g);
        poly(g, d);
        cairo_clip(g);
        const Pt cc = P(c + 0.5, r + 0.5);
        for (int i = 0; i < 5; ++i) {
            ellipsePath(g, cc.x + rnd.range(-half, half), cc.y + rnd.range(-half * 0.8, half * 0.8), rnd.range(6, 14),
                        rnd.range(3, 7));
            setColour(g, rnd.next() < 0.5 ? lighter(base, 0.12) : darker(base, 0.12), 0.35);
            cairo_fill(g);
        }
        cairo_restore(g);
        for (int i = 0; i < 7; ++i) {
            const double x = cc.x + rnd.range(-half * 0.8, half * 0.8), y = cc.y + rnd.range(-half * 0.5, half * 0.6);
            heatherSprig(g, x, y, rnd.next() < 0.5 ? darker(base, 0.3) : lighter(base, 0.25), 0.7);
        }
        const double f = rnd.next();
        // 16% of tiles get a flower of three dots: heather below 0.08, cream up to 0.12, yellow up
        // to 0.16.
        if (f < 0.16) {
            const Pt q{cc.x + rnd.range(-14, 14), cc.y + rnd.range(-8, 8)};
            const Rgb fc = f < 0.08 ? th.heather : f < 0.12 ? pal::cream : hex(0xe8c64a);
            for (int i = 0; i < 3; ++i) {
                ellipsePath(g, q.x + rnd.range(-5, 5), q.y + rnd.range(-3, 3), 1.8, 1.5);
                setColour(g, fc);
                cairo_fill(g);
            }
        }
    }

    // A path of worn stone slabs laid in the grass.
    void flagstone(int c, int r) {
        // Grass goes down first so the gaps round the slabs show it. One draw picks a single slab,
        // or two split along c or along r, with equal chances. Slabs keep 0.06 of a cell from the
        // edges, with 0.06 between the halves.
        grassTile(c, r);
        const int split = int(rnd.next() * 3);
        std::vector<std::vector<Pt>> slabs;
        if (split == 0) slabs.push_back(diamond(c + 0.06, r + 0.06, c + 0.94, r + 0.94));
        else if (split == 1) {
            slabs.push_back(diamond(c + 0.06, r + 0.06, c + 0.47, r + 0.94));
            slabs.push_back(diamond(c + 0.53, r + 0.06, c + 0.94, r + 0.94));
        } else {
            slabs.push_back(diamond(c + 0.06, r + 0.06, c + 0.94, r + 0.47));
            slabs.push_back(diamond(c + 0.06, r + 0.53, c + 0.94, r + 0.94));
        }
        for (const std::vector<Pt>& sl : slabs) {
            const Rgb base = mix(th.plate, darker(th.plate, 0.2), rnd.next());
            fillPoly(g, sl, darker(base, 0.45));
            std::vector<Pt> top = sl;
            for (Pt& p : top) p.y -= 1.5;
            // Each slab is a dark copy on the floor under a top raised 1.5 px, which leaves a thin
            // shaded lip along its lower side.
            fillPoly(g, top, base);
            line(g, top[3], top[0], lighter(base, 0.3), 1.4, 0.8);
            line(g, top[0], top[1], lighter(base, 0.15), 1.0, 0.6);
            if (rnd.next() < 0.35) {
                const Pt m{(top[0].x + top[2].x) / 2, (top[0].y + top[2].y) / 2};
                ellipsePath(g, m.x + rnd.range(-6, 6), m.y + rnd.range(-3, 3), rnd.range(4, 8), rnd.range(2, 4));
                setColour(g, hex(0x6f8a48), 0.6);
                cairo_fill(g);
            }
        }
    }

    // Steps going down into the dark along the run of stair cells.
    void stairTile(int c, int r) {
        // The run is this row's unbroken stretch of stair cells either side of this one. Each cell
        // draws three treads that darken towards the run's low end.
        int c0 = c, c1 = c;
        while (L.at(c0 - 1, r).style == "stair") --c0;
        while (L.at(c1 + 1, r).style == "stair") ++c1;
        const double run = c1 - c0 + 1;
        const Rgb stoneC = th.outdoor ? th.plate : th.tileA;
        const int steps = 3;
        for (int i = 0; i < steps; ++i) {
            const double u0 = double(i) / steps, u1 = double(i + 1) / steps;
            // Down towards the end of the run that meets no floor.
            const bool downLeft = isFloorish(c1 + 1, r) || L.at(c1 + 1, r).style == "plate";
            // If the cell past the run's c1 end is floor or plate, that end is the top and the
            // steps go down towards c0; otherwise the c0 end is the top. t is the tread's place
            // down the run, 0 at the top and up to 1 at the bottom. With a run from c0 = 5 going
            // down from c0, cell 6's first tread gets t = (1 + 0) / 3, about 0.33, and is mixed
            // 10% + 80% * t towards the dark.
            const double t = downLeft ? (c1 + 1 - (c + u1)) / run : (c - c0 + u0) / run;
            const std::vector<Pt> tread = diamond(c + u0, r, c + u1, r + 1);
            fillPoly(g, tread, mix(stoneC, hex(0x0a080c), 0.1 + 0.8 * t));
            // A lit nosing at the start of each tread and a dark line just inside its end set the
            // steps apart.
            line(g, P(c + u0, r), P(c + u0, r + 1), mix(lighter(stoneC, 0.3), hex(0x0a080c), 0.8 * t), 1.6);
            line(g, P(c + u1 - 0.04, r), P(c + u1 - 0.04, r + 1), hex(0x0a080c), 2.2, 0.6);
        }
    }

    void paintFloor() {
        for (int r = 0; r < L.rowCount(); ++r)
            for (int c = 0; c < L.cols(); ++c) {
                const CellKind& k = L.at(c, r);
                // Void cells are left to the backdrop.
                if (k.type == CellKind::Void) continue;
                // Floor goes under walls and machines too, so their feet
                // meet tiles at any edge.
                CellKind f = k;
                // Hint ground keeps its finish: it is where the player stands to read.
                if (k.type != CellKind::Floor && k.type != CellKind::Hint && k.style != "stair") f.style.clear();
                // Walls, blocks, barriers, pits and water lose their style here, so the tile under
                // them is a plain one; a stair style is kept.
                paintTile(c, r, f);
            }
        // Contact shade where the floor meets something standing behind it.
        for (int r = 0; r < L.rowCount(); ++r)
            for (int c = 0; c < L.cols(); ++c) {
                if (!isFloorish(c, r)) continue;
                // A standing neighbour at r - 1 lies against this cell's upper-right edge, and one
                // at c - 1 against its upper-left edge; the band is laid on this cell from that
                // edge.
                if (standHeight(c, r - 1) > 0) shadeEdge(P(c, r), P(c + 1, r), P(c, r + 1));
                if (standHeight(c - 1, r) > 0) shadeEdge(P(c, r), P(c, r + 1), P(c + 1, r));
            }
    }

    // A soft dark band on the floor cell along its edge a-b, fading towards
    // the far corner.
    void shadeEdge(Pt a, Pt b, Pt far) {
        // The band reaches 45% of the way from the edge towards the far corner, and its gradient
        // runs from the edge's middle at 45% alpha to clear at the band's inner side.
        const Pt m{(a.x + b.x) / 2, (a.y + b.y) / 2};
        poly(g, {a, b, {b.x + (far.x - a.x) * 0.45, b.y + (far.y - a.y) * 0.45},
                 {a.x + (far.x - a.x) * 0.45, a.y + (far.y - a.y) * 0.45}});
        const Pt f{m.x + (far.x - a.x) * 0.45, m.y + (far.y - a.y) * 0.45};
        cairo_pattern_t* p = cairo_pattern_create_linear(m.x, m.y, f.x, f.y);
        cairo_pattern_add_color_stop_rgba(p, 0, 0.08, 0.06, 0.1, 0.45);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.08, 0.06, 0.1, 0);
        cairo_set_source(g, p);
        cairo_fill(g);
        cairo_pattern_destroy(p);
    }

    // ---------------------------------------------------------- pits, water

    void paintPits() {
        // Each pit or water cell is filled dark or with water. It gets inner walls and rims only
        // on sides that border something other than another hole, so a run of holes reads as one
        // opening.
        for (int r = 0; r < L.rowCount(); ++r)
            for (int c = 0; c < L.cols(); ++c) {
                const CellKind& k = L.at(c, r);
                if (k.type != CellKind::Pit && k.type != CellKind::Water) continue;
                const bool water = k.type == CellKind::Water;
                const std::vector<Pt> d = diamond(c, r, c + 1, r + 1);
                fillPoly(g, d, water ? th.water : hex(0x050407));
                auto hole = [&](int cc, int rr) {
                    const CellKind::Type t = L.at(cc, rr).type;
                    return t == CellKind::Pit || t == CellKind::Water;
                };
                // How far below the rim the inner-wall shading runs: 46 px into a pit, 10 px down
                // to a water surface.
                const double depth = water ? 10 : 46;
                // The far sides of the hole show their inner walls going down.
                if (!hole(c, r - 1)) {
                    const Pt a = P(c, r), b = P(c + 1, r);
                    poly(g, {a, b, {b.x, b.y + depth}, {a.x, a.y + depth}});
                    cairo_save(g);
                    poly(g, d);
                    // Clipping to the hole's own diamond keeps the wall shading from spilling onto
                    // the floor around it.
                    cairo_clip_preserve(g);
                    fillGradient(g, 0, a.y, 0, a.y + depth,
                                 {{0, water ? darker(th.wall, 0.2) : darker(th.wall, 0.35)},
                                  {1, water ? th.water : hex(0x050407), 1}});
                    cairo_restore(g);
                }
                if (!hole(c - 1, r)) {
                    const Pt a = P(c, r + 1), b = P(c, r);
                    poly(g, {a, b, {b.x, b.y + depth}, {a.x, a.y + depth}});
                    cairo_save(g);
                    poly(g, d);
                    cairo_clip_preserve(g);
                    // The upper-left inner wall takes a darker stone tone than the upper-right
                    // one.
                    fillGradient(g, 0, b.y, 0, b.y + depth,
                                 {{0, water ? darker(th.wall, 0.35) : darker(th.wall, 0.55)},
                                  {1, water ? th.water : hex(0x050407), 1}});
                    cairo_restore(g);
                }
                if (water) {
                    const Pt cc = P(c + 0.5, r + 0.5);
                    for (int i = 0; i < 3; ++i) {
                        // Three ripple streaks whose places are drawn from rnd.
                        const double x = cc.x + rnd.range(-14, 14), y = cc.y + rnd.range(-8, 10);
                        line(g, {x - 6, y}, {x + 6, y}, pal::tealGlow, 1.2, 0.35);
                    }
                }
                // A worn rim round the hole.
                auto rim = [&](Pt a, Pt b, bool lit) { line(g, a, b, lit ? lighter(th.tileA, 0.3) : th.grout, 2.4); };
                // Far edges get a dark grout rim and near edges a lit one, matching light from the
                // upper left.
                if (!hole(c, r - 1)) rim(P(c, r), P(c + 1, r), false);
                if (!hole(c - 1, r)) rim(P(c, r), P(c, r + 1), false);
                if (!hole(c + 1, r)) rim(P(c + 1, r), P(c + 1, r + 1), true);
                if (!hole(c, r + 1)) rim(P(c, r + 1), P(c + 1, r + 1), true);
            }
    }

    // --------------------------------------------------------------- walls

    struct WallLook {
        Rgb face, cap, trim, base;
        bool courses = true;
    };

    // One face of a wall over the floor edge a-b: stone courses, a soot base,
    // a brass band under the cap. `u0` keeps the courses running on.
    void wallFace(Pt a, Pt b, double h, Rgb tone, const WallLook& w, double u0) {
        // Stones are 38 px long in courses 19 px high, with every other course offset by half a
        // stone. u0 is the face's distance along its run of wall, so the pattern starts at
        // -fmod(u0 + off, 38) and carries on across cell joins. With cell 64, side is about 45.25,
        // and a face at u0 = 135.76 begins its first stone 21.76 px before its start.
        withFace(s, a, b, [&](double len) {
            cairo_rectangle(s, 0, 0, len, h);
            setColour(s, tone);
            cairo_fill(s);
            if (w.courses) {
                const double course = 19;
                // Stone shades come from a generator seeded by the face's place and height rather
                // than from rnd, so they do not depend on drawing order.
                Rand rr(unsigned(std::fabs(u0) * 7 + h));
                // A new course starts only below h - 6, so no course thinner than 6 px is begun at
                // the top.
                for (int i = 0; double(i) * course < h - 6; ++i) {
                    const double v0 = i * course, v1 = std::min(h, v0 + course);
                    const double stone = 38, off = (i % 2) * stone / 2;
                    for (double uu = -std::fmod(u0 + off, stone); uu < len; uu += stone) {
                        const double x0 = std::max(0.0, uu), x1 = std::min(len, uu + stone);
                        if (x1 <= x0) continue;
                        const double t = rr.next();
                        cairo_rectangle(s, x0 + 1, v0 + 1, x1 - x0 - 2, v1 - v0 - 2);
                        setColour(s, t < 0.5 ? lighter(tone, 0.06 + 0.08 * t) : darker(tone, 0.08 * t));
                        cairo_fill(s);
                        // A lit top edge on each stone.
                        cairo_rectangle(s, x0 + 1.5, v1 - 2.6, x1 - x0 - 3, 1.2);
                        setColour(s, lighter(tone, 0.25), 0.6);
                        cairo_fill(s);
                    }
                }
            }
            // Soot at the foot.
            cairo_rectangle(s, 0, 0, len, std::min(10.0, h));
            fillGradient(s, 0, 0, 0, 10, {{0, w.base, 0.7}, {1, w.base, 0}});
            // Only walls taller than 70 px get the band, centred 26 px under the top.
            if (h > 70) {
                // A brass band with its highlight.
                const double v = h - 26;
                cairo_rectangle(s, 0, v - 4, len, 8);
                setColour(s, darker(w.trim, 0.15));
                cairo_fill(s);
                cairo_rectangle(s, 0, v + 1.2, len, 2);
                setColour(s, lighter(w.trim, 0.45), 0.9);
                cairo_fill(s);
                cairo_rectangle(s, 0, v - 4, len, 1.2);
                setColour(s, pal::outline, 0.8);
                cairo_fill(s);
                cairo_rectangle(s, 0, v + 4, len, 1.2);
                setColour(s, pal::outline, 0.8);
                cairo_fill(s);
            }
        });
    }

    // An indoor wall's top: dressed slabs laid across the wall, each a
    // little different, with a lit front edge.
    void capSlabs(int c, int r, const std::vector<Pt>& top, const WallLook& w) {
        // Seeded by the cell, so a cap looks the same whatever else is drawn.
        cairo_save(s);
        poly(s, top);
        cairo_clip(s);
        Rand rr(unsigned(c * 131 + r * 17 + 5));
        // Two slabs per cell, split along the cell's longer run of wall.
        const bool alongC = standHeight(c - 1, r) > 0 || standHeight(c + 1, r) > 0;
        // With a wall neighbour along c, the top is cut across its c edges into two slabs that lie
        // side by side along c; otherwise it is cut the other way.
        for (int k = 0; k < 2; ++k) {
            const double t0 = k * 0.5, t1 = t0 + 0.5;
            const std::vector<Pt> slab =
                alongC ? std::vector<Pt>{lerp(top[0], top[1], t0), lerp(top[0], top[1], t1), lerp(top[3], top[2], t1),
                                         lerp(top[3], top[2], t0)}
                       : std::vector<Pt>{lerp(top[0], top[3], t0), lerp(top[1], top[2], t0), lerp(top[1], top[2], t1),
                                         lerp(top[0], top[3], t1)};
            const Rgb tone = mix(topTone(w.cap), lighter(w.cap, 0.22), rr.next());
            fillPoly(s, slab, tone);
            poly(s, slab);
            setColour(s, darker(w.cap, 0.35), 0.9);
            cairo_set_line_width(s, 1.3);
            cairo_stroke(s);
            // A worn spot now and then.
            if (rr.next() < 0.3) {
                // 30% of slabs get a worn spot placed between the slab's middle and its second
                // corner.
                const Pt m = lerp(lerp(slab[0], slab[2], 0.5), slab[1], rr.range(0.1, 0.4));
                ellipsePath(s, m.x, m.y, rr.range(3, 7), rr.range(2, 4));
                setColour(s, darker(w.cap, 0.2), 0.5);
                cairo_fill(s);
            }
        }
        cairo_restore(s);
    }
    static Pt lerp(Pt a, Pt b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

    // A wall of unit cells: each cell's seen faces and cap.
    void wallCell(int c, int r, const CellKind& k) {
        // A face is drawn only where the neighbour in front of it is lower: the down-left face
        // looks at (c, r + 1) and the down-right face at (c + 1, r). Each drawn face also writes
        // its heights to the height map.
        const double h = k.height;
        const WallLook w{th.wall, th.wallCap, th.wallTrim, th.wallBase, true};
        const Pt T = P(c, r), R = P(c + 1, r), B = P(c + 1, r + 1), Lp = P(c, r + 1);
        const double hl = standHeight(c, r + 1), hr = standHeight(c + 1, r);
        const bool leftSeen = hl < h, rightSeen = hr < h;
        if (leftSeen) {
            // The down-left face runs along c, so its stones are placed by c * side. The
            // down-right face runs from row r + 1 back towards row r, so it counts from the grid's
            // last row, (rowCount - r - 1) * side, and neighbours in one run line up.
            wallFace(Lp, B, h, leftTone(w.face), w, c * side);
            hmFace(Lp, B, 0, h);
        }
        if (rightSeen) {
            wallFace(B, R, h, rightTone(w.face), w, (L.rowCount() - r - 1) * side);
            hmFace(B, R, 0, h);
        }
        // The cap, a little proud of the wall.
        const std::vector<Pt> top = {up(T, h), up(R, h), up(B, h), up(Lp, h)};
        fillPoly(s, top, topTone(w.cap));
        // Outdoor caps are heaps of coping stones from a generator seeded by the cell, each a dark
        // copy under a lighter one set a little up and to the left.
        if (th.outdoor) {
            // Coping stones and moss along an outdoor wall's top.
            cairo_save(s);
            poly(s, top);
            cairo_clip(s);
            Rand rr(unsigned(c * 71 + r * 13 + 3));
            const Pt m = up(P(c + 0.5, r + 0.5), h);
            for (int i = 0; i < 7; ++i) {
                const double x = m.x + rr.range(-half, half), y = m.y + rr.range(-half * 0.55, half * 0.55);
                const Rgb sc = rr.next() < 0.6 ? mix(th.wall, th.wallCap, rr.next()) : lighter(th.wallCap, 0.2);
                ellipsePath(s, x, y, rr.range(6, 12), rr.range(3.5, 6));
                setColour(s, darker(sc, 0.35));
                cairo_fill(s);
                ellipsePath(s, x - 0.6, y - 1, rr.range(5, 10), rr.range(3, 5));
                setColour(s, sc);
                cairo_fill(s);
            }
            cairo_restore(s);
        } else {
            capSlabs(c, r, top, w);
        }
        // The cap's height is written last, over the faces' entries where they meet.
        hmFlat(top, h);
        // Outlines where the wall ends.
        auto same = [&](int cc, int rr) { return standHeight(cc, rr) >= h; };
        const Rgb ol = pal::outline;
        // A neighbour counts as part of this wall when it stands at least as tall. Cap edges
        // against lower neighbours get a dark outline on the far sides and a lit edge on the near
        // ones.
        if (!same(c, r - 1)) line(s, up(T, h), up(R, h), ol, 2);
        if (!same(c + 1, r)) line(s, up(R, h), up(B, h), lighter(w.cap, 0.3), 2), line(s, up(R, h), up(B, h), ol, 1);
        if (!same(c, r + 1)) line(s, up(B, h), up(Lp, h), lighter(w.cap, 0.35), 2.2);
        if (!same(c - 1, r)) line(s, up(Lp, h), up(T, h), ol, 2);
        // The upright at the left corner is outlined where the wall ends to the left, or where the
        // cell at (c - 1, r + 1) stands at least as tall. The right corner takes the same test on
        // the far side, and the front corner gets a darker line when both faces show.
        if (leftSeen && (standHeight(c - 1, r) < h || standHeight(c - 1, r + 1) >= h))
            line(s, Lp, up(Lp, h), ol, 1.6);
        if (leftSeen && rightSeen) line(s, B, up(B, h), darker(w.face, 0.5), 1.4);
        if (rightSeen && (standHeight(c, r - 1) < h || standHeight(c + 1, r - 1) >= h))
            line(s, R, up(R, h), ol, 1.6);
        if (leftSeen) line(s, Lp, B, ol, 1.4);
        if (rightSeen) line(s, B, R, ol, 1.4);
    }

    // ------------------------------------------------------------- blocks

    struct Box {
        // Cells are half-open: a 2 by 2 box at (3, 4) has c1 = 5 and r1 = 6.
        int c0, r0, c1, r1;  // cells c0..c1-1, r0..r1-1
        double h;
        std::string style;
    };

    // Greedy rectangles: from the first unclaimed block cell in reading order, the span of the
    // same character along the row is taken, then grown down the rows while every cell of the span
    // carries that character. Blocks join by character, not by kind, so two characters of the same
    // kind stay separate boxes. A box takes its height and style from its first cell.
    std::vector<Box> findBlocks() {
        std::vector<Box> out;
        std::vector<std::vector<bool>> seen(L.rowCount(), std::vector<bool>(L.cols(), false));
        for (int r = 0; r < L.rowCount(); ++r)
            for (int c = 0; c < L.cols(); ++c) {
                if (seen[r][c] || L.at(c, r).type != CellKind::Block) continue;
                const char ch = L.charAt(c, r);
                int c1 = c;
                while (L.charAt(c1, r) == ch && !seen[r][c1]) ++c1;
                int r1 = r + 1;
                while (r1 < L.rowCount()) {
                    bool full = true;
                    for (int x = c; x < c1; ++x) full = full && L.charAt(x, r1) == ch;
                    if (!full) break;
                    ++r1;
                }
                for (int y = r; y < r1; ++y)
                    for (int x = c; x < c1; ++x) seen[y][x] = true;
                out.push_back(Box{c, r, c1, r1, L.at(c, r).height, L.at(c, r).style});
            }
        return out;
    }

    // The two seen faces and the top of a box, each with its own decoration.
    void boxBody(const Box& b, Rgb body, Rgb topC, const std::function<void(double len, double h, bool left)>& deco,
                 const std::function<void()>& topDeco) {
        // The silhouette is stroked 3.2 px wide before the faces and top are filled over it, so
        // only its outer half shows as an outline round the whole box. Each face is decorated in
        // its face space through deco, with left true for the down-left face, and the top through
        // topDeco. The height map gets both faces and the top at the box's height.
        const Pt T = P(b.c0, b.r0), R = P(b.c1, b.r0), B = P(b.c1, b.r1), Lp = P(b.c0, b.r1);
        const double h = b.h;
        const std::vector<Pt> lf = {Lp, B, up(B, h), up(Lp, h)}, rf = {B, R, up(R, h), up(B, h)};
        const std::vector<Pt> top = {up(T, h), up(R, h), up(B, h), up(Lp, h)};
        // Outline round the whole silhouette.
        poly(s, {Lp, B, R, up(R, h), up(T, h), up(Lp, h)});
        setColour(s, pal::outline);
        cairo_set_line_width(s, 3.2);
        cairo_set_line_join(s, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(s);
        fillPoly(s, lf, leftTone(body));
        withFace(s, Lp, B, [&](double len) { deco(len, h, true); });
        fillPoly(s, rf, rightTone(body));
        withFace(s, B, R, [&](double len) { deco(len, h, false); });
        fillPoly(s, top, topTone(topC));
        topDeco();
        line(s, up(Lp, h), up(B, h), lighter(topC, 0.4), 1.6, 0.9);
        line(s, B, up(B, h), darker(body, 0.55), 1.4);
        hmFace(Lp, B, 0, h);
        hmFace(B, R, 0, h);
        hmFlat(top, h);
    }

    // Face-local fittings used by several machines.
    void gauge(double u, double v, double r, Rgb rim) {
        // Drawn on the solid layer in the current face space: a dark ring, the rim, a cream dial
        // with seven ticks stepping 0.22 pi from 1.15 pi, and a needle at an angle from 0.2 to 1.3
        // radians drawn from rnd.
        cairo_t* c = s;
        ellipsePath(c, u, v, r + 1.6, r + 1.6);
        setColour(c, pal::outline);
        cairo_fill(c);
        ellipsePath(c, u, v, r, r);
        setColour(c, rim);
        cairo_fill(c);
        ellipsePath(c, u, v, r * 0.74, r * 0.74);
        setColour(c, pal::cream);
        cairo_fill(c);
        for (int i = 0; i < 7; ++i) {
            const double a = M_PI * (1.15 - i * 0.22);
            cairo_new_path(c);
            cairo_move_to(c, u + std::cos(a) * r * 0.6, v + std::sin(a) * r * 0.6);
            cairo_line_to(c, u + std::cos(a) * r * 0.72, v + std::sin(a) * r * 0.72);
            setColour(c, pal::outline);
            cairo_set_line_width(c, 0.8);
            cairo_stroke(c);
        }
        const double a = rnd.range(0.2, 1.3);
        cairo_new_path(c);
        cairo_move_to(c, u, v);
        cairo_line_to(c, u + std::cos(a) * r * 0.62, v + std::sin(a) * r * 0.62);
        setColour(c, pal::rose);
        cairo_set_line_width(c, 1.3);
        cairo_stroke(c);
    }

    void rivetRow(double u0, double u1, double v, double step) {
        // Rivets from u0 up to and including u1, step apart, each with a small highlight offset
        // 0.4 px back along u and up along v.
        for (double u = u0; u <= u1; u += step) {
            ellipsePath(s, u, v, 1.5, 1.5);
            setColour(s, pal::brassDeep);
            cairo_fill(s);
            ellipsePath(s, u - 0.4, v + 0.4, 0.7, 0.7);
            setColour(s, lighter(pal::brass, 0.5));
            cairo_fill(s);
        }
    }

    void panelRect(double u, double v, double w, double h, Rgb c) {
        // The outline is stroked first and the fill covers its inner half. The highlight strip
        // sits just under the panel's top edge, which in face space is at v + h because v runs up.
        cairo_rectangle(s, u, v, w, h);
        setColour(s, pal::outline);
        cairo_set_line_width(s, 1.6);
        cairo_stroke_preserve(s);
        setColour(s, c);
        cairo_fill(s);
        cairo_rectangle(s, u + 1, v + h - 2.2, w - 2, 1.2);
        setColour(s, lighter(c, 0.35), 0.8);
        cairo_fill(s);
    }

    void drawBlock(const Box& b) {
        const std::string& st = b.style;
        // Each known style is a box with its own face and top decoration; any other style is a
        // plain box in the wall colours. topC is the middle of the box's top.
        const Pt T = P(b.c0, b.r0), R = P(b.c1, b.r0), B = P(b.c1, b.r1), Lp = P(b.c0, b.r1);
        const double h = b.h;
        const Pt topC = up(P((b.c0 + b.c1) / 2.0, (b.r0 + b.r1) / 2.0), h);
        if (st == "boiler") {
            boxBody(b, hex(0x8b5a3c), hex(0x6a4a3a),
                    [&](double len, double hh, bool left) {
                        // Riveted copper plates, a gauge and a fire door.
                        for (double v = 14; v < hh - 8; v += 30) rivetRow(6, len - 6, v, 10);
                        // Rivet rows run every 30 px up the face under a brass band near the top.
                        // The left face also gets a glowing fire door and a large gauge, and the
                        // right face two smaller gauges.
                        panelRect(3, hh - 14, len - 6, 8, pal::brass);
                        if (left) {
                            panelRect(len * 0.3, 8, len * 0.4, 36, hex(0x3a2f33));
                            cairo_rectangle(s, len * 0.34, 12, len * 0.32, 10);
                            fillGradient(s, 0, 12, 0, 30, {{0, hex(0xff9a3c)}, {1, hex(0xffd27a)}});
                            gauge(len * 0.5, hh * 0.66, 9, pal::brass);
                        } else {
                            gauge(len * 0.3, hh * 0.6, 7, pal::brass);
                            gauge(len * 0.7, hh * 0.6, 7, pal::brass);
                        }
                    },
                    [&]() {
                        // A domed lid and a chimney stub with a teal valve.
                        ellipsePath(s, topC.x, topC.y, half * 0.9, half * 0.9);
                        setColour(s, pal::outline);
                        cairo_fill(s);
                        ellipsePath(s, topC.x, topC.y, half * 0.8, half * 0.8);
                        fillGradient(s, topC.x - half, topC.y - half, topC.x + half, topC.y + half,
                                     {{0, lighter(pal::brass, 0.4)}, {0.6, pal::brass}, {1, pal::brassDeep}});
                        ellipsePath(s, topC.x - 2, topC.y - 14, 7, 7);
                        setColour(s, pal::outline);
                        cairo_fill(s);
                        ellipsePath(s, topC.x - 2, topC.y - 14, 5.5, 5.5);
                        setColour(s, pal::teal);
                        cairo_fill(s);
                    });
            // The fire's glow, placed just past the box's front corner.
            lights.push_back({P(b.c1 - 0.2, b.r1 + 0.6), 60, hex(0xff9a3c), 0.35});
        } else if (st == "tank") {
            boxBody(b, hex(0x7b6a55), hex(0x5d5048),
                    [&](double len, double hh, bool) {
                        // Teal glass with something bubbling, in a brass cage.
                        cairo_rectangle(s, 6, 10, len - 12, hh - 26);
                        fillGradient(s, 0, 10, 0, hh - 16, {{0, hex(0x1f6f6a)}, {1, hex(0x57d6c4)}});
                        // The bubble positions draw from rnd, so they shift with anything that
                        // draws from rnd before them.
                        for (int i = 0; i < 5; ++i) {
                            const double u = rnd.range(10, len - 10), v = rnd.range(14, hh - 30);
                            ellipsePath(s, u, v, 2.4, 2.4);
                            setColour(s, pal::tealGlow, 0.7);
                            cairo_fill(s);
                        }
                        cairo_rectangle(s, 9, 16, 4, hh - 36);
                        setColour(s, pal::white, 0.35);
                        cairo_fill(s);
                        for (double u = 6; u <= len - 6; u += (len - 12) / 3) panelRect(u - 2, 8, 4, hh - 22, pal::brass);
                        panelRect(2, 2, len - 4, 8, pal::brass);
                        panelRect(2, hh - 16, len - 4, 8, pal::brass);
                    },
                    [&]() {});
            // A teal light set 0.8 of a cell past the tank's centre along both axes.
            lights.push_back({P((b.c0 + b.c1) / 2.0 + 0.8, (b.r0 + b.r1) / 2.0 + 0.8), 90, pal::tealGlow, 0.22});
        } else if (st == "press") {
            boxBody(b, hex(0x5d6472), hex(0x454a58),
                    [&](double len, double hh, bool left) {
                        panelRect(4, 6, len - 8, hh - 30, hex(0x6a7282));
                        // A big gear and a little one.
                        const double gx = left ? len * 0.36 : len * 0.6, gy = hh * 0.52;
                        // The big gear sits left of the middle on the left face and right of it on
                        // the right face, with a small gear up and to its right.
                        gearPath(s, gx, gy, 12, 15, 19, 0.1);
                        setColour(s, pal::outline);
                        cairo_set_line_width(s, 2.4);
                        cairo_stroke_preserve(s);
                        setColour(s, pal::brass);
                        cairo_fill(s);
                        ellipsePath(s, gx, gy, 6, 6);
                        setColour(s, pal::brassDeep);
                        cairo_fill(s);
                        gearPath(s, gx + 25, gy - 14, 8, 8, 11, 0.3);
                        setColour(s, pal::outline);
                        cairo_set_line_width(s, 2);
                        cairo_stroke_preserve(s);
                        setColour(s, lighter(pal::brass, 0.2));
                        cairo_fill(s);
                        // Hazard stripes on the foot.
                        cairo_save(s);
                        cairo_rectangle(s, 2, 2, len - 4, 10);
                        cairo_clip(s);
                        setColour(s, hex(0x2a2226));
                        cairo_paint(s);
                        // Stripes run from 12 px before the face to 12 px past it, so clipping
                        // leaves no gap at either end.
                        for (double u = -12; u < len + 12; u += 12) {
                            cairo_new_path(s);
                            cairo_move_to(s, u, 2);
                            cairo_line_to(s, u + 6, 2);
                            cairo_line_to(s, u + 12, 12);
                            cairo_line_to(s, u + 6, 12);
                            cairo_close_path(s);
                            setColour(s, hex(0xe2b43a));
                            cairo_fill(s);
                        }
                        cairo_restore(s);
                        rivetRow(8, len - 8, hh - 10, 12);
                    },
                    [&]() {
                        // A piston head on top.
                        ellipsePath(s, topC.x, topC.y, 14, 14);
                        setColour(s, pal::outline);
                        cairo_fill(s);
                        ellipsePath(s, topC.x, topC.y, 12, 12);
                        setColour(s, pal::steel);
                        cairo_fill(s);
                        ellipsePath(s, topC.x - 3, topC.y - 3, 5, 5);
                        setColour(s, pal::white, 0.7);
                        cairo_fill(s);
                    });
        } else if (st == "bench") {
            boxBody(b, hex(0x7a5232), hex(0xa8743f),
                    [&](double len, double hh, bool) {
                        panelRect(2, hh - 9, len - 4, 7, hex(0x8c6038));
                        for (double u = 8; u < len - 8; u += len / 3)
                            panelRect(u, 4, len / 3 - 10, hh - 18, hex(0x5e3d26));
                        for (double u = 8; u < len - 8; u += len / 3) {
                            ellipsePath(s, u + len / 6 - 5, hh * 0.5, 2, 2);
                            setColour(s, pal::brass);
                            cairo_fill(s);
                        }
                    },
                    [&]() {
                        // Tools and parts on the bench top.
                        Rand rr(unsigned(b.c0 * 31 + b.r0));
                        // Seeded by the box's corner, five items are spread along the top's
                        // diagonal from the back corner to the front, cycling gear, tool, box.
                        const Pt a = up(T, h), c2 = up(B, h);
                        for (int i = 0; i < 5; ++i) {
                            const double t = rr.range(0.2, 0.8);
                            const double x = a.x + (c2.x - a.x) * t + rr.range(-14, 14);
                            const double y = a.y + (c2.y - a.y) * t + rr.range(-6, 6);
                            if (i % 3 == 0) {
                                gearPath(s, x, y, 8, 4, 6, rr.next());
                                setColour(s, pal::outline);
                                cairo_set_line_width(s, 1.4);
                                cairo_stroke_preserve(s);
                                setColour(s, pal::brass);
                                cairo_fill(s);
                            } else if (i % 3 == 1) {
                                line(s, {x - 8, y + 4}, {x + 8, y - 4}, pal::outline, 4);
                                line(s, {x - 8, y + 4}, {x + 8, y - 4}, pal::steel, 2.2);
                                line(s, {x - 8, y + 4}, {x - 3, y + 1.5}, pal::leather, 3);
                            } else {
                                roundedRect(s, x - 5, y - 4, 10, 8, 2);
                                setColour(s, pal::outline);
                                cairo_set_line_width(s, 1.4);
                                cairo_stroke_preserve(s);
                                setColour(s, pal::teal);
                                cairo_fill(s);
                            }
                        }
                    });
        } else if (st == "shelf") {
            boxBody(b, hex(0x6e4a30), hex(0x8a5f3a),
                    [&](double len, double hh, bool) {
                        panelRect(2, 2, len - 4, hh - 4, hex(0x3a2a22));
                        // Seeded by the box and the face length, so the two faces differ. Shelves
                        // sit every 34 px, each with jars 10 to 16 px apart in teal, brass or
                        // rose.
                        Rand rr(unsigned(b.c0 * 13 + b.r0 * 7 + int(len)));
                        for (double v = 8; v < hh - 12; v += 34) {
                            panelRect(2, v, len - 4, 5, hex(0x8a5f3a));
                            for (double u = 8; u < len - 10; u += rr.range(10, 16)) {
                                const double jh = rr.range(10, 22);
                                const Rgb jc = rr.next() < 0.5 ? pal::teal : (rr.next() < 0.5 ? pal::brass : pal::rose);
                                roundedRect(s, u, v + 5, 7, jh, 2);
                                setColour(s, pal::outline);
                                cairo_set_line_width(s, 1.2);
                                cairo_stroke_preserve(s);
                                setColour(s, jc);
                                cairo_fill(s);
                                cairo_rectangle(s, u + 1.5, v + 7, 1.5, jh - 4);
                                setColour(s, pal::white, 0.4);
                                cairo_fill(s);
                            }
                        }
                    },
                    [&]() {});
        } else if (st == "pipes") {
            // A bank of upright pipes with valves.
            boxBody(b, hex(0x55606a), hex(0x40474f),
                    [&](double len, double hh, bool) {
                        // Upright pipes every 13 px, each 8 px wide with a shaded brass gradient
                        // inside its outline.
                        for (double u = 6; u < len - 4; u += 13) {
                            cairo_rectangle(s, u, 0, 8, hh);
                            setColour(s, pal::outline);
                            cairo_fill(s);
                            cairo_rectangle(s, u + 1, 0, 6, hh);
                            fillGradient(s, u, 0, u + 8, 0,
                                         {{0, lighter(pal::brass, 0.4)}, {0.5, pal::brass}, {1, pal::brassDeep}});
                        }
                        gauge(len * 0.5, hh * 0.55, 8, pal::steel);
                    },
                    [&]() {});
        } else if (st == "rock" || st == "heather") {
            outcrop(b, st == "heather");
        } else if (st == "crates") {
            // A stack of the works' crates: planks, braces, brass corners.
            const Rgb wood = hex(0xa8743f);
            boxBody(b, wood, lighter(wood, 0.08),
                    [&](double len, double hh, bool) {
                        for (double v = 16; v < hh - 4; v += 16) {
                            cairo_rectangle(s, 2, v, len - 4, 1.3);
                            setColour(s, darker(wood, 0.5), 0.8);
                            cairo_fill(s);
                        }
                        // The face is cut into a whole number of crates about 48 px wide, at least
                        // one: a 90.5 px face gives round(1.89) = 2 crates of 45.25 px.
                        const double cw = len / std::max(1.0, std::round(len / 48));
                        for (double u = 0; u < len - 4; u += cw) {
                            line(s, {u + 4, 4}, {u + cw - 4, hh - 4}, darker(wood, 0.35), 3.2);
                            cairo_rectangle(s, u + cw - 2, 0, 4, hh);
                            setColour(s, darker(wood, 0.45));
                            cairo_fill(s);
                            cairo_rectangle(s, u + cw - 3, hh - 9, 6, 7);
                            setColour(s, pal::brass);
                            cairo_fill(s);
                            cairo_rectangle(s, u + cw - 3, 2, 6, 7);
                            cairo_fill(s);
                        }
                    },
                    [&]() {
                        const Pt a = up(T, h), c2 = up(B, h);
                        for (double t = 0.2; t < 0.9; t += 0.2)
                            line(s, lerp(up(Lp, h), a, t), lerp(c2, up(R, h), t), darker(wood, 0.35), 1.2, 0.8);
                        (void)c2;
                    });
        } else {
            boxBody(b, th.wall, th.wallCap, [&](double, double, bool) {}, [&]() {});
        }
        (void)Lp;
        (void)R;
    }

    // Out-of-doors things on a block's cells: a weathered boulder of grit
    // stone, or a clump of heather and gorse. Their heights are the block's.
    void outcrop(const Box& b, bool bush) {
        // The height map takes the whole box, faces and top, whatever shape is drawn.
        const Pt T = P(b.c0, b.r0), R = P(b.c1, b.r0), B = P(b.c1, b.r1), Lp = P(b.c0, b.r1);
        const double h = b.h;
        Rand rr(unsigned(b.c0 * 53 + b.r0 * 17 + 5));
        hmFace(Lp, B, 0, h);
        hmFace(B, R, 0, h);
        hmFlat({up(T, h), up(R, h), up(B, h), up(Lp, h)}, h);
        if (!bush) {
            // j lifts a point by dh and jitters it by up to 5 px across and 4 px up or down.
            auto j = [&](Pt p, double dh) { return Pt{p.x + rr.range(-5, 5), p.y - dh + rr.range(-4, 4)}; };
            const Pt mTR{(T.x + R.x) / 2, (T.y + R.y) / 2}, mTL{(T.x + Lp.x) / 2, (T.y + Lp.y) / 2};
            const Pt top = up(P((b.c0 + b.c1) / 2.0, (b.r0 + b.r1) / 2.0), h);
            // The three lower points stay near the box's left, front and right corners and the
            // five upper ones are jittered, so the boulder sits on its cells with a rough top.
            const std::vector<Pt> sil = {{Lp.x + 4, Lp.y - 2}, {B.x, B.y + 2}, {R.x - 4, R.y - 2}, j(R, h * 0.65),
                                         j(mTR, h * 0.95), j(T, h * 0.85), j(mTL, h * 0.95), j(Lp, h * 0.65)};
            cairo_new_path(s);
            // A smooth closed outline: the path runs from the middle of each side to the middle of
            // the next, using the corner between them as both control points, so it rounds every
            // corner without passing through it. The last curve, round sil[0], closes the loop.
            for (size_t i = 0; i < sil.size(); ++i) {
                const Pt a = sil[i], b2 = sil[(i + 1) % sil.size()];
                const Pt m{(a.x + b2.x) / 2, (a.y + b2.y) / 2};
                if (i == 0) cairo_move_to(s, m.x, m.y);
                else cairo_curve_to(s, a.x, a.y, a.x, a.y, m.x, m.y);
            }
            {
                const Pt a = sil[0], b2 = sil[1];
                cairo_curve_to(s, a.x, a.y, a.x, a.y, (a.x + b2.x) / 2, (a.y + b2.y) / 2);
            }
            cairo_close_path(s);
            setColour(s, pal::outline);
            cairo_set_line_width(s, 3.2);
            cairo_set_line_join(s, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(s);
            // The outline is copied because it is needed again after the gradient fill, to clip
            // the shaded side.
            cairo_path_t* outline = cairo_copy_path(s);
            fillGradient(s, T.x - half, top.y, B.x + half, B.y,
                         {{0, lighter(th.wall, 0.1)}, {0.5, darker(th.wall, 0.12)}, {1, darker(th.wall, 0.4)}});
            cairo_new_path(s);
            cairo_append_path(s, outline);
            cairo_path_destroy(outline);
            // The shaded down-right side, inside the outline.
            cairo_save(s);
            cairo_clip_preserve(s);
            cairo_new_path(s);
            // The shaded quad runs from just below the front corner past the right corner up
            // towards the top, clipped to the outline.
            poly(s, {{B.x, B.y + 6}, {R.x + 6, R.y}, {sil[4].x + 8, sil[4].y - 10}, top});
            setColour(s, darker(th.wall, 0.3), 0.5);
            cairo_fill(s);
            cairo_restore(s);
            line(s, {B.x, B.y}, top, darker(th.wall, 0.45), 1.4, 0.8);
            // Five pale patches of lichen and three dark cracks, all from the box's own generator.
            for (int i = 0; i < 5; ++i) {
                const double x = rr.range(Lp.x + 12, R.x - 12), y = rr.range(top.y, B.y - h * 0.35);
                ellipsePath(s, x, y, rr.range(4, 10), rr.range(2, 5));
                setColour(s, i % 2 ? hex(0x9fae6a) : hex(0xc9c6a0), 0.55);
                cairo_fill(s);
            }
            for (int i = 0; i < 3; ++i) {
                const double x = rr.range(Lp.x + 16, R.x - 16), y = rr.range(top.y + 6, B.y - 10);
                line(s, {x, y}, {x + rr.range(-10, 10), y + rr.range(6, 14)}, darker(th.wall, 0.5), 1.2, 0.8);
            }
            return;
        }
        // A heap of round sprays, back to front.
        struct Blob {
            Pt p;
            double r;
            Rgb c;
        };
        std::vector<Blob> blobs;
        // The number of sprays grows with the box's area: a one-cell box gets 8 + 9 = 17.
        const int n = int(8 + (b.c1 - b.c0) * (b.r1 - b.r0) * 9);
        for (int i = 0; i < n; ++i) {
            const double u = rr.range(0.08, 0.92), v = rr.range(0.08, 0.92);
            const Pt f = P(b.c0 + u * (b.c1 - b.c0), b.r0 + v * (b.r1 - b.r0));
            const double lift = h * rr.range(0.15, 0.7);
            const double t = rr.next();
            blobs.push_back({{f.x, f.y - lift}, rr.range(11, 17),
                             t < 0.55 ? th.heather : t < 0.85 ? darker(th.tileA, 0.3) : hex(0xd9b23a)});
        }
        // Sorted by screen y, so lower, nearer sprays are drawn over higher ones.
        std::sort(blobs.begin(), blobs.end(), [](const Blob& a, const Blob& c) { return a.p.y < c.p.y; });
        // All outlines go down before any fill, so the dark shows only round the heap's edge and
        // not between the sprays.
        for (const Blob& bl : blobs) {
            ellipsePath(s, bl.p.x, bl.p.y, bl.r + 2, bl.r * 0.85 + 2);
            setColour(s, pal::outline);
            cairo_fill(s);
        }
        for (const Blob& bl : blobs) {
            ellipsePath(s, bl.p.x, bl.p.y, bl.r, bl.r * 0.85);
            fillGradient(s, bl.p.x - bl.r, bl.p.y - bl.r, bl.p.x + bl.r, bl.p.y + bl.r,
                         {{0, lighter(bl.c, 0.3)}, {0.6, bl.c}, {1, darker(bl.c, 0.35)}});
            for (int k = 0; k < 4; ++k) {
                ellipsePath(s, bl.p.x + rr.range(-bl.r * 0.6, bl.r * 0.6), bl.p.y + rr.range(-bl.r * 0.5, bl.r * 0.4), 1.6,
                            1.4);
                setColour(s, lighter(bl.c, 0.45), 0.8);
                cairo_fill(s);
            }
        }
    }

    // ------------------------------------------------------------ barriers

    // A rail on brass posts, knee high: what can be jumped.
    void barrierCell(int c, int r) {
        // The rail stands 30 px high.
        const double h = 30;
        auto isRail = [&](int cc, int rr) { return L.at(cc, rr).type == CellKind::Barrier; };
        // The rail runs along the longer run of barrier cells.
        const bool alongC = isRail(c - 1, r) || isRail(c + 1, r);
        // The rail crosses the cell's middle, from one c edge to the next when it runs along c,
        // and likewise along r otherwise.
        const Pt a = alongC ? P(c, r + 0.5) : P(c + 0.5, r);
        const Pt b = alongC ? P(c + 1, r + 0.5) : P(c + 0.5, r + 1);
        const Pt mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
        // A hazard-striped kerb on the floor.
        const std::vector<Pt> kerb = alongC ? diamond(c, r + 0.3, c + 1, r + 0.7) : diamond(c + 0.3, r, c + 0.7, r + 1);
        fillPoly(s, kerb, hex(0x2a2226));
        cairo_save(s);
        poly(s, kerb);
        cairo_clip(s);
        // The kerb is the middle 40% of the cell across the rail. Slanted bands from t = -1 to
        // 1.25 along the rail, clipped to it, fill it to both ends.
        for (double t = -1; t < 1.5; t += 0.25) {
            const Pt p0{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            poly(s, {{p0.x - 6, p0.y - 12}, {p0.x + 2, p0.y - 12}, {p0.x + 10, p0.y + 12}, {p0.x + 2, p0.y + 12}});
            setColour(s, hex(0xe2b43a));
            cairo_fill(s);
        }
        cairo_restore(s);
        // The kerb is recorded as 2 px tall.
        hmFlat(kerb, 2);
        // Posts at the cell ends, a rail between.
        for (const Pt& p : {a, b}) {
            const bool end = (&p == &a) ? !(alongC ? isRail(c - 1, r) : isRail(c, r - 1)) : true;
            if (!end && &p == &a) continue;
            cairo_rectangle(s, p.x - 3.5, p.y - h, 7, h);
            setColour(s, pal::outline);
            cairo_fill(s);
            cairo_rectangle(s, p.x - 2.2, p.y - h, 4.4, h);
            fillGradient(s, p.x - 2, 0, p.x + 2, 0, {{0, lighter(pal::brass, 0.4)}, {1, pal::brassDeep}});
            ellipsePath(s, p.x, p.y - h, 4.5, 3.5);
            setColour(s, pal::outline);
            cairo_fill(s);
            ellipsePath(s, p.x, p.y - h, 3.2, 2.4);
            setColour(s, lighter(pal::brass, 0.3));
            cairo_fill(s);
            // Each post marks its box in the height map at half the rail's height.
            hmFlat({{p.x - 4, p.y - h - 4}, {p.x + 4, p.y - h - 4}, {p.x + 4, p.y}, {p.x - 4, p.y}}, h * 0.5);
        }
        // Two rails, at 26 px and 13.5 px, each an outline, a rail-coloured bar and a lit line a
        // pixel above.
        for (double dh : {h - 4, h * 0.45}) {
            line(s, up(a, dh), up(b, dh), pal::outline, 6);
            line(s, up(a, dh), up(b, dh), th.rail, 3.6);
            line(s, up({a.x, a.y - 1}, dh), up({b.x, b.y - 1}, dh), lighter(th.rail, 0.5), 1.2);
        }
        // The whole span, up to 3 px above the top rail, is recorded at half the rail's height.
        hmFlat({up(a, h + 3), up(b, h + 3), up(b, 0), up(a, 0)}, h * 0.5);
        (void)mid;
    }

    // ------------------------------------------------------ gathering solids

    void collectSolids() {
        for (int r = 0; r < L.rowCount(); ++r)
            for (int c = 0; c < L.cols(); ++c) {
                const CellKind& k = L.at(c, r);
                if (k.type == CellKind::Wall) {
                    // Items keep copies of the cell and its kind, since they run after this loop;
                    // each wall cell casts its own shadow from its diamond.
                    items.push_back({double(c + r), [this, c, r, k] { wallCell(c, r, k); }});
                    shadows.push_back({diamond(c, r, c + 1, r + 1), k.height});
                } else if (k.type == CellKind::Barrier) {
                    items.push_back({double(c + r) + 0.5, [this, c, r] { barrierCell(c, r); }});
                }
            }
        for (const Box& b : findBlocks()) {
            // A block sorts by its front cell, (c1 - 1, r1 - 1), and after the walls on that
            // diagonal.
            items.push_back({double(b.c1 - 1 + b.r1 - 1) + 0.25, [this, b] { drawBlock(b); }});
            // Rounded things throw a rounder, smaller shadow than boxes.
            const double in = b.style == "rock" || b.style == "heather" ? 0.22 : 0;
            // Rocks and heather shrink the footprint by 0.22 of a cell on every side.
            shadows.push_back({diamond(b.c0 + in, b.r0 + in, b.c1 - in, b.r1 - in), b.h});
        }
    }

    // -------------------------------------------------------------- things

    // The wall cell's face that the viewer sees: 'L' (facing down-left),
    // 'R' (facing down-right), or 0.
    char seenFace(int c, int r) const {
        // A face over floor or hint ground wins; otherwise any lower neighbour will do. A cell
        // that does not stand has height 0 and no face.
        const double h = standHeight(c, r);
        if (standHeight(c, r + 1) < h && isFloorish(c, r + 1)) return 'L';
        if (standHeight(c + 1, r) < h && isFloorish(c + 1, r)) return 'R';
        if (standHeight(c, r + 1) < h) return 'L';
        if (standHeight(c + 1, r) < h) return 'R';
        return 0;
    }

    // Runs `draw` in the face-local space of a wall cell's seen face.
    void onWall(int c, int r, const std::function<void(double len, double h)>& draw) {
        // Nothing is drawn on a cell with no seen face. The faces match wallCell's: down-left
        // along the edge to (c + 1, r + 1), and down-right from there back to (c + 1, r).
        const char f = seenFace(c, r);
        if (!f) return;
        const double h = standHeight(c, r);
        if (f == 'L') withFace(s, P(c, r + 1), P(c + 1, r + 1), [&](double len) { draw(len, h); });
        else withFace(s, P(c + 1, r + 1), P(c + 1, r), [&](double len) { draw(len, h); });
    }

    void collectPlacements() {
        for (const Placement& p : L.things) {
            const std::vector<double>& a = p.args;
            // Marks are only for the preview and the marks list.
            if (p.what == "mark") continue;
            if (a.size() < 2) continue;
            // Cell numbers are cut to whole cells for the fittings; lamps and pipes use the exact
            // numbers plus half a cell.
            const int c = int(a[0]), r = int(a[1]);
            const double key = a[0] + a[1] + 0.6;
            if (p.what == "lamp") {
                // A lamp hangs 170 px over the cell's centre unless a third number says otherwise;
                // its light pool lies on the floor below.
                const double hh = a.size() > 2 ? a[2] : 170;
                const Pt f = P(a[0] + 0.5, a[1] + 0.5);
                lights.push_back({f, 150, th.lampLight, 0.3});
                items.push_back({1e9, [this, f, hh] { hangingLamp(f, hh); }});
            } else if (p.what == "pipe" && a.size() >= 4) {
                // A pipe needs two cells and runs from the centre of one to the centre of the
                // other, 180 px up unless a fifth number is given.
                const double hh = a.size() > 4 ? a[4] : 180;
                const Pt p0 = P(a[0] + 0.5, a[1] + 0.5), p1 = P(a[2] + 0.5, a[3] + 0.5);
                items.push_back({1e9 - 1, [this, p0, p1, hh] { overheadPipe(p0, p1, hh); }});
            } else if (p.what == "arch" && a.size() >= 4) {
                std::string word = p.word;
                // Words are split at spaces, so underscores stand for spaces in names.
                std::replace(word.begin(), word.end(), '_', ' ');
                // An arch sorts after the deeper of its two end cells.
                items.push_back({std::max(a[0] + a[1], a[2] + a[3]) + 0.7, [this, a, word] { arch(a, word); }});
            } else if (p.what == "plaque") {
                std::string word = p.word;
                std::replace(word.begin(), word.end(), '_', ' ');
                items.push_back({key, [this, c, r, word] { plaque(c, r, word); }});
            } else if (p.what == "gauge" || p.what == "window" || p.what == "valve" || p.what == "sign" ||
                       p.what == "vent" || p.what == "clock") {
                const std::string what = p.what;
                items.push_back({key, [this, c, r, what] { fitting(c, r, what); }});
                if (what == "window") {
                    const char f = seenFace(c, r);
                    // A window throws a light 0.6 of a cell out from its face onto the floor in
                    // front.
                    lights.push_back({f == 'L' ? P(c + 0.5, r + 1.6) : P(c + 1.6, r + 0.5), 110, hex(0xbfe8ff), 0.22});
                }
            } else if (p.what == "rug" && a.size() >= 4) {
                // Rugs and stripes are painted on the ground at once, with their end cells
                // included, so they lie under the shadows painted later.
                rug(a[0], a[1], a[2] + 1, a[3] + 1);
            } else if (p.what == "stripe" && a.size() >= 4) {
                stripe(a[0], a[1], a[2] + 1, a[3] + 1);
            }
        }
    }

    void hangingLamp(Pt f, double h) {
        // The lamp sits h px above its floor point; the chain runs from 14 px above it to 90.
        const Pt lamp = up(f, h);
        // The chain runs up out of sight.
        line(s, {lamp.x, lamp.y - 14}, {lamp.x, lamp.y - 90}, pal::outline, 2.4);
        line(s, {lamp.x, lamp.y - 14}, {lamp.x, lamp.y - 90}, pal::steel, 1);
        cairo_new_path(s);
        cairo_move_to(s, lamp.x - 16, lamp.y);
        cairo_curve_to(s, lamp.x - 14, lamp.y - 12, lamp.x - 6, lamp.y - 16, lamp.x, lamp.y - 16);
        cairo_curve_to(s, lamp.x + 6, lamp.y - 16, lamp.x + 14, lamp.y - 12, lamp.x + 16, lamp.y);
        cairo_close_path(s);
        setColour(s, pal::outline);
        cairo_set_line_width(s, 3);
        cairo_stroke_preserve(s);
        fillGradient(s, lamp.x - 16, 0, lamp.x + 16, 0, {{0, lighter(pal::teal, 0.3)}, {1, pal::tealDeep}});
        ellipsePath(s, lamp.x, lamp.y + 3, 6, 5);
        setColour(s, hex(0xfff2c0));
        cairo_fill(s);
        glow(s, lamp.x, lamp.y + 3, 26, th.lampLight, 0.55);
        // The lamp's box is recorded at h, its height over the floor point it hangs above.
        hmFlat({{lamp.x - 18, lamp.y - 92}, {lamp.x + 18, lamp.y - 92}, {lamp.x + 18, lamp.y + 10}, {lamp.x - 18, lamp.y + 10}},
               h);
    }

    void overheadPipe(Pt p0, Pt p1, double h) {
        // a and b are the pipe's ends, h px above the floor points. The ground shadow below is
        // offset 14 px right and 8 px down at 7% alpha.
        const Pt a = up(p0, h), b = up(p1, h);
        // A faint wide shadow far below: the pipe hangs high.
        line(g, {p0.x + 14, p0.y + 8}, {p1.x + 14, p1.y + 8}, hex(0x140f1c), 22, 0.07);
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        // Hangers rising out of sight into the dark of the roof.
        for (double t = 60; t < len - 20; t += 150) {
            // Hangers are placed every 150 px from 60 px along the pipe, stopping 20 px short of
            // the end; each fades out upwards.
            const Pt q = lerp(a, b, t / len);
            cairo_new_path(s);
            cairo_rectangle(s, q.x - 2.5, q.y - 64, 5, 64);
            fillGradient(s, 0, q.y - 64, 0, q.y, {{0, pal::outline, 0}, {0.5, pal::outline, 0.8}, {1, pal::outline, 1}});
            cairo_rectangle(s, q.x - 1.2, q.y - 58, 2.4, 58);
            fillGradient(s, 0, q.y - 58, 0, q.y, {{0, pal::steel, 0}, {1, pal::steel, 0.9}});
        }
        // A round brass pipe: dark underside, lit top.
        line(s, a, b, pal::outline, 18);
        line(s, a, b, darker(pal::brass, 0.3), 14);
        line(s, {a.x, a.y - 1.5}, {b.x, b.y - 1.5}, pal::brass, 9);
        line(s, {a.x, a.y - 4}, {b.x, b.y - 4}, lighter(pal::brass, 0.5), 2.5);
        // Flanged joints along it.
        for (double t = 30; t < len - 10; t += 75) {
            // Flanges are placed every 75 px from 30 px along, each a short thick stroke 6 px long
            // along the pipe.
            const Pt q = lerp(a, b, t / len);
            const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
            const Pt q0{q.x - ux * 3, q.y - uy * 3}, q1{q.x + ux * 3, q.y + uy * 3};
            line(s, q0, q1, pal::outline, 21);
            line(s, q0, q1, pal::brassDeep, 17);
            line(s, {q0.x, q0.y - 4}, {q1.x, q1.y - 4}, lighter(pal::brass, 0.3), 2.5);
        }
        // The height map gets a 24 px band along the pipe at its hanging height, capped at 250
        // like hmFlat.
        cairo_set_line_width(hm, 24);
        cairo_new_path(hm);
        cairo_move_to(hm, a.x, a.y);
        cairo_line_to(hm, b.x, b.y);
        cairo_set_source_rgba(hm, std::min(250.0, h) / 255.0, 0, 0, 1);
        cairo_stroke(hm);
    }

    // A brass frame and lintel over a doorway between wall cells: the cells
    // (c0, r0) to (c1, r1) are the opening; the frame stands on its ends.
    void arch(const std::vector<double>& a, const std::string& name) {
        // The lintel's default height is that of the tallest standing cell in the 3 by 3 block
        // round the first opening cell, or 190 when none stands; a fifth number overrides it.
        const int c0 = int(a[0]), r0 = int(a[1]), c1 = int(a[2]), r1 = int(a[3]);
        // An opening within one row runs along c, and along r otherwise.
        const bool alongC = r0 == r1;
        double h = 0;
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) h = std::max(h, standHeight(c0 + dc, r0 + dr));
        if (h <= 0) h = 190;
        const double lintelH = a.size() > 4 ? a[4] : h;
        // The opening's front edge, from end to end.
        const Pt e0 = alongC ? P(c0, r0 + 1) : P(c0 + 1, r0);
        const Pt e1 = alongC ? P(c1 + 1, r1 + 1) : P(c1 + 1, r1 + 1);
        const Pt b0 = alongC ? P(c0, r0) : P(c0, r0);
        const Pt b1 = alongC ? P(c1 + 1, r1) : P(c1, r1 + 1);
        // Jambs: brass pillars at both ends of the opening.
        for (const Pt& p : {e0, e1}) {
            cairo_rectangle(s, p.x - 6, p.y - lintelH, 12, lintelH);
            setColour(s, pal::outline);
            cairo_fill(s);
            cairo_rectangle(s, p.x - 4.5, p.y - lintelH, 9, lintelH);
            fillGradient(s, p.x - 4.5, 0, p.x + 4.5, 0,
                         {{0, lighter(pal::brass, 0.45)}, {0.5, pal::brass}, {1, pal::brassDeep}});
            // The jambs are recorded at 40 in the height map.
            hmFlat({{p.x - 6, p.y - lintelH}, {p.x + 6, p.y - lintelH}, {p.x + 6, p.y}, {p.x - 6, p.y}}, 40);
        }
        // The lintel: a beam across the top of the opening, front and top.
        const double bh = 22;
        // The beam is 22 px deep and hangs down from the lintel height.
        const std::vector<Pt> front = {up(e0, lintelH - bh), up(e1, lintelH - bh), up(e1, lintelH), up(e0, lintelH)};
        const std::vector<Pt> top = {up(e0, lintelH), up(e1, lintelH), up(b1, lintelH), up(b0, lintelH)};
        fillPoly(s, top, topTone(th.wallCap));
        fillPoly(s, front, alongC ? leftTone(pal::brass) : rightTone(pal::brass));
        poly(s, front);
        setColour(s, pal::outline);
        cairo_set_line_width(s, 2);
        cairo_stroke(s);
        withFace(s, up(e0, lintelH - bh), up(e1, lintelH - bh), [&](double len) {
            rivetRow(6, len - 6, bh * 0.5, 9);
            if (name.empty()) {
                // A keystone plate in the middle.
                panelRect(len / 2 - 9, 3, 18, bh - 6, pal::teal);
            } else {
                // A name plate saying where the door goes.
                const double w = std::min(len - 16, 14.0 + 8.5 * name.size());
                panelRect(len / 2 - w / 2, 2.5, w, bh - 5, hex(0x2d5a5a));
                cairo_save(s);
                cairo_translate(s, len / 2, 6.5);
                // Flipped so the text stands upright against the face's upward v.
                cairo_scale(s, 1, -1);
                text(s, name, 0, 0, 11.5, pal::cream, Align::Centre);
                cairo_restore(s);
            }
        });
        // The lintel's front and top are recorded at 200.
        hmFlat(front, 200);
        hmFlat(top, 200);
    }

    void fitting(int c, int r, const std::string& what) {
        // Every fitting sits on the middle of its cell's seen face, u = len / 2, at a height given
        // as a share of the wall's height.
        onWall(c, r, [&](double len, double h) {
            const double u = len / 2;
            if (what == "gauge") {
                // A gauge stands on a pipe rising from the wall's foot to just under its dial at
                // 55% of the height.
                line(s, {u, h * 0.55 - 10}, {u, 0}, pal::outline, 6);
                line(s, {u, h * 0.55 - 10}, {u, 0}, pal::brassDeep, 3.5);
                gauge(u, h * 0.55, 10, pal::brass);
            } else if (what == "window") {
                // The window is 62% of the face wide and 38% of the wall tall with its bottom at
                // 42%, light blue at the top shading darker downwards.
                const double w = len * 0.62, wh = h * 0.38, v = h * 0.42;
                panelRect(u - w / 2 - 3, v - 3, w + 6, wh + 6, pal::brassDeep);
                cairo_rectangle(s, u - w / 2, v, w, wh);
                fillGradient(s, 0, v + wh, 0, v, {{0, hex(0x9fe3ff)}, {1, hex(0x4c7fae)}});
                line(s, {u, v}, {u, v + wh}, pal::brassDeep, 2.4);
                line(s, {u - w / 2, v + wh / 2}, {u + w / 2, v + wh / 2}, pal::brassDeep, 2.4);
                cairo_rectangle(s, u - w / 2 + 3, v + wh * 0.55, 3, wh * 0.38);
                setColour(s, pal::white, 0.6);
                cairo_fill(s);
            } else if (what == "valve") {
                line(s, {u, h * 0.45}, {u, 0}, pal::outline, 8);
                line(s, {u, h * 0.45}, {u, 0}, pal::brass, 5);
                ellipsePath(s, u, h * 0.45, 9, 9);
                setColour(s, pal::outline);
                cairo_set_line_width(s, 4.5);
                cairo_stroke(s);
                ellipsePath(s, u, h * 0.45, 9, 9);
                setColour(s, pal::rose);
                cairo_set_line_width(s, 2.5);
                cairo_stroke(s);
                line(s, {u - 9, h * 0.45}, {u + 9, h * 0.45}, pal::rose, 2);
                line(s, {u, h * 0.45 - 9}, {u, h * 0.45 + 9}, pal::rose, 2);
            } else if (what == "sign") {
                panelRect(u - 18, h * 0.5, 36, 22, hex(0x2d5a5a));
                rivetRow(u - 14, u + 14, h * 0.5 + 18, 28);
                rivetRow(u - 14, u + 14, h * 0.5 + 4, 28);
                line(s, {u - 10, h * 0.5 + 13}, {u + 10, h * 0.5 + 13}, pal::cream, 1.6);
                line(s, {u - 8, h * 0.5 + 8}, {u + 6, h * 0.5 + 8}, pal::cream, 1.6);
            } else if (what == "vent") {
                panelRect(u - 14, 10, 28, 18, hex(0x3b3a40));
                for (double v = 13; v < 26; v += 4) line(s, {u - 11, v}, {u + 11, v}, hex(0x141216), 1.6);
            } else if (what == "clock") {
                // A clock is a larger gauge with a deep brass rim, at 62% of the height.
                gauge(u, h * 0.62, 15, pal::brassDeep);
            }
        });
    }

    // A brass name plate on a wall's seen face; the words read along it.
    void plaque(int c, int r, const std::string& words) {
        onWall(c, r, [&](double len, double h) {
            // The plate grows by 9 px per character from 12, capped at len - 4, and sits at 62% of
            // the wall's height. The rivet step, w - 8, is the distance between the two end
            // positions 4 px in from its sides.
            const double w = std::min(len - 4, 12.0 + 9.0 * words.size()), v = h * 0.62;
            panelRect(len / 2 - w / 2, v, w, 20, pal::brass);
            rivetRow(len / 2 - w / 2 + 4, len / 2 + w / 2 - 4, v + 10, w - 8);
            cairo_save(s);
            // Face-local v runs up; text wants y down.
            cairo_translate(s, len / 2, v + 5);
            cairo_scale(s, 1, -1);
            text(s, words, 0, 0, 13, pal::outline, Align::Centre);
            cairo_restore(s);
        });
    }

    void rug(double c0, double r0, double c1, double r1) {
        // Three nested diamonds inset by 0.15, 0.35 and 0.6 of a cell: the red body, a brass
        // border line and a lighter middle.
        const std::vector<Pt> d = diamond(c0 + 0.15, r0 + 0.15, c1 - 0.15, r1 - 0.15);
        fillPoly(g, d, hex(0x7a2f3a));
        const std::vector<Pt> in = diamond(c0 + 0.35, r0 + 0.35, c1 - 0.35, r1 - 0.35);
        poly(g, in);
        setColour(g, pal::brass, 0.8);
        cairo_set_line_width(g, 2.5);
        cairo_stroke(g);
        const std::vector<Pt> in2 = diamond(c0 + 0.6, r0 + 0.6, c1 - 0.6, r1 - 0.6);
        fillPoly(g, in2, hex(0x8e3b46));
        poly(g, d);
        setColour(g, hex(0x3a1820));
        cairo_set_line_width(g, 1.5);
        cairo_stroke(g);
    }

    // Painted safety lines on the floor.
    void stripe(double c0, double r0, double c1, double r1) {
        const std::vector<Pt> d = diamond(c0 + 0.1, r0 + 0.1, c1 - 0.1, r1 - 0.1);
        poly(g, d);
        setColour(g, hex(0xe2b43a), 0.75);
        cairo_set_line_width(g, 3);
        // Dashes of 14 px with gaps of 8. The dash is cleared after the stroke so later strokes on
        // g are solid.
        cairo_set_dash(g, std::vector<double>{14, 8}.data(), 2, 0);
        cairo_stroke(g);
        cairo_set_dash(g, nullptr, 0, 0);
    }

    // ----------------------------------------------------- shadows, light

    void paintShadows() {
        // Light from the upper left throws shadows to the lower right,
        // longer for taller things; three soft passes.
        for (int pass = 0; pass < 3; ++pass) {
            // Each pass shifts the footprint by (0.6, 0.35) * h * k, down and to the right,
            // reaching further each pass. A 120 px wall in the first pass, k = 0.35, moves 25.2 px
            // right and 14.7 px down.
            const double k = 0.35 + pass * 0.12;
            // Each pass is drawn into a group and laid down at 11%, so overlapping shadows within
            // a pass do not darken each other, while the three passes stack to darken the ground
            // nearest the base most.
            cairo_push_group(g);
            for (const Shadow& sh : shadows) {
                std::vector<Pt> pts = sh.foot;
                for (const Pt& p : sh.foot) pts.push_back({p.x + sh.h * k * 0.6, p.y + sh.h * k * 0.35});
                // Convex hull of the footprint and its shifted copy.
                std::sort(pts.begin(), pts.end(), [](Pt a, Pt b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
                // A monotone-chain hull: the points are sorted by x then y, and a lower and an
                // upper chain are built by dropping any point where turn is zero or less,
                // collinear points included. The last point repeats the first and is dropped.
                // Eight points go in, the four of the footprint and their four shifted copies.
                auto turn = [](Pt o, Pt a, Pt b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
                std::vector<Pt> hull(2 * pts.size());
                size_t n = 0;
                for (size_t i = 0; i < pts.size(); ++i) {
                    while (n >= 2 && turn(hull[n - 2], hull[n - 1], pts[i]) <= 0) --n;
                    hull[n++] = pts[i];
                }
                for (size_t i = pts.size() - 1, t = n + 1; i > 0; --i) {
                    while (n >= t && turn(hull[n - 2], hull[n - 1], pts[i - 1]) <= 0) --n;
                    hull[n++] = pts[i - 1];
                }
                hull.resize(n > 1 ? n - 1 : n);
                poly(g, hull);
                cairo_set_source_rgb(g, 0.06, 0.04, 0.09);
                cairo_fill(g);
            }
            cairo_pop_group_to_source(g);
            cairo_paint_with_alpha(g, 0.11);
        }
    }

    void paintLight() {
        // A dim hall with warm pools under the lamps; the standing things
        // darken a little less than the floor so they read.
        for (cairo_t* cr : {g, s}) {
            // For each layer a group is filled with the dark wash, and the light pools are cut out
            // of it with DEST_OUT, 90% at each light's centre fading to nothing at 1.6 times its
            // radius. The group is then laid over the layer.
            cairo_push_group(cr);
            // The standing layer gets 60% of the ambient dark.
            cairo_set_source_rgba(cr, 0.05, 0.03, 0.1, cr == g ? th.ambient : th.ambient * 0.6);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
            for (const Light& l : lights) {
                cairo_pattern_t* p = cairo_pattern_create_radial(l.p.x, l.p.y, 0, l.p.x, l.p.y, l.r * 1.6);
                cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.9);
                cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
                cairo_set_source(cr, p);
                cairo_paint(cr);
                cairo_pattern_destroy(p);
            }
            cairo_pop_group_to_source(cr);
            // ATOP keeps the wash off transparent pixels. Without it every empty pixel of the
            // solid layer would turn faintly opaque, and splitLayers would treat it as a standing
            // pixel.
            if (cr == s) {
                // Keep the darkness to what is drawn.
                cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
            }
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        }
        // ATOP again, so the tint colours only what is drawn on each layer and fills no empty
        // pixel of the solid one.
        if (th.tintA > 0) {
            // Early light over the whole scene, standing things included.
            for (cairo_t* cr : {g, s}) {
                cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
                setColour(cr, th.tint, th.tintA);
                cairo_paint(cr);
                cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            }
        }
        // Glows go on the ground only, squashed to 80% height so they lie flat on the floor.
        for (const Light& l : lights) {
            cairo_save(g);
            cairo_translate(g, l.p.x, l.p.y);
            cairo_scale(g, 1, 0.8);
            glow(g, 0, 0, l.r, l.c, l.a);
            cairo_restore(g);
        }
    }
};

}  // namespace

// The painter lives only for this call, so its contexts are destroyed before drawLevel reads the
// surfaces.
void paintLevel(const Layout& layout, LevelCanvas& canvas) {
    Painter p(layout, canvas);
    p.run();
}

}  // namespace art
