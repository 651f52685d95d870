// The main menu's pictures. Window places (the menu description sets them):
//   menu_background.png  1024 x 768, the scene background at (0, 0)
//   title.png            560 x 160 at (232, 26), static
//   page_main.png        300 x 400 at (70, 214), frames 0-5
//   page_load.png, page_options.png, page_credits.png, page_new.png
//                        520 x 400 at (430, 214), frames 0-4, 0-5, 0-2, 0-4
// Frame f of a page highlights its entry f; frame 0 highlights nothing. The
// slot pages leave room right of each slot label for the caption script's
// line (window x 610, baselines 343, 407, 471).

#include <cmath>

#include "Generators.h"
#include "Cast.h"
#include "Panels.h"

namespace art {

namespace {

// kPageH is the height of every page sheet. kPageW is the width of the four side pages and kMainW
// the width of the narrower main page; both match the window places listed above.
constexpr int kPageW = 520, kPageH = 400, kMainW = 300;

// One row of a page. Both the highlight bar and the label are placed from centreY, in page pixels
// measured from the sheet's top.
struct Entry {
    std::string label;
    double centreY;
};

// Draws nothing for an unlit entry, so unlit rows show bare glass. A lit bar is a pill (corner
// radius h/2) with a teal gradient, a brass stroke and a soft glow, plus a brass arrow 14 px
// beyond each end.
void entryBar(cairo_t* cr, double x, double y, double w, double h, bool lit) {
    if (!lit) return;
    PathFn bar = [=](cairo_t* c) { roundedRect(c, x, y, w, h, h / 2); };
    cairo_new_path(cr);
    bar(cr);
    fillGradient(cr, 0, y, 0, y + h, {{0, hex(0x3fb9ad), 0.95}, {1, hex(0x17605e), 0.95}});
    strokePath(cr, bar, pal::brass, 2);
    glow(cr, x + w / 2, y + h / 2, w * 0.55, pal::tealGlow, 0.12);
    // Brass arrows either side.
    for (int side : {-1, 1}) {
        // The arrow's tip sits at cx + 6*side and its back at cx - 7*side. For side -1 the tip is
        // 20 px left of the bar; for side +1 it is 20 px right of it. Each arrow points away from
        // the bar.
        const double cx = side < 0 ? x - 14 : x + w + 14, cy = y + h / 2;
        PathFn arrow = [=](cairo_t* c) {
            cairo_move_to(c, cx - 7 * side, cy - 8);
            cairo_line_to(c, cx + 6 * side, cy);
            cairo_line_to(c, cx - 7 * side, cy + 8);
            cairo_close_path(c);
        };
        paintShaded(cr, arrow, mat(pal::brass, 0.45, 0.4), 4, 1.3);
    }
}

// Paints one frame of a page: a glass panel inset 3 px, an optional header with a rule, then every
// entry. lit is the frame number. Entry i (0-based) is lit when i + 1 == lit, so frame 0 lights
// none. On the main page, frame 2 lights "Load Game".
void page(cairo_t* cr, int w, const std::string& header, const std::vector<Entry>& entries, int lit,
          double labelX, Align align, double labelSize) {
    glassPanel(cr, 3, 3, w - 6, kPageH - 6, 16);
    // The main page passes an empty header, which skips both the title and its rule.
    if (!header.empty()) {
        textEmbossed(cr, header, w / 2.0, 52, 34, pal::brass, Align::Centre, 2.5);
        cairo_new_path(cr);
        setColour(cr, pal::brassDeep, 0.9);
        cairo_rectangle(cr, 40, 66, w - 80, 1.5);
        cairo_fill(cr);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool on = int(i) + 1 == lit;
        // Bars are 44 px tall, centred on the entry. A centreY of 64 gives a bar from y 42 to 86.
        const double h = 44, y = entries[i].centreY - h / 2;
        entryBar(cr, 34, y, w - 68, h, on);
        // The baseline drops a third of the font size below the centre, so the letters sit
        // visually centred in the bar. Lit labels turn white and get a deeper emboss.
        textEmbossed(cr, entries[i].label, labelX, entries[i].centreY + labelSize * 0.33, labelSize,
                     on ? pal::white : pal::stone, align, on ? 2.5 : 2.0);
    }
}

// Paints the one 1024 x 768 scene back to front: sky, sun glow, stars, hills, halls, dome,
// chimneys, pipes, near moor, the two figures and the vignette. Each layer covers the ones before
// it, so reordering the blocks changes what shows.
void drawBackground(Output& out) {
    Sheet s{"Sprites/Menu/menu_background.png", 1024, 768, 1, 1, {"background"}};
    out.sheet(s, [](cairo_t* cr, int, int) {
        // Dusk over the moor.
        cairo_rectangle(cr, 0, 0, 1024, 768);
        fillGradient(cr, 0, 0, 0, 520,
                     {{0, hex(0x1d2a4a)}, {0.45, hex(0x5a4f78)}, {0.8, hex(0xd9865a)}, {1, hex(0xf2c27a)}});
        glow(cr, 300, 470, 260, hex(0xffe0a0), 0.5);
        // The fixed seed repeats the stars and the lit windows on every run. The window loop draws
        // from the same generator, so changing the star count or its draws changes which windows
        // light.
        Rand rnd(7);
        for (int i = 0; i < 70; ++i) {
            const double x = rnd.range(0, 1024), y = rnd.range(0, 230), r = rnd.range(0.6, 1.5);
            // Star alpha shrinks with height: the factor is 1 at y 0 and about 0.12 at y 230.
            setColour(cr, pal::white, rnd.range(0.3, 0.8) * (1 - y / 260));
            ellipsePath(cr, x, y, r, r);
            cairo_fill(cr);
        }
        // Hills, far to near: heather, then peat.
        const Rgb hills[3] = {hex(0x6c5a7c), hex(0x4d3f5c), hex(0x33293d)};
        for (int layer = 0; layer < 3; ++layer) {
            cairo_new_path(cr);
            // The bases are 430, 475 and 520. Each later, darker layer lies lower and covers the
            // one behind it.
            const double base = 430 + layer * 45;
            cairo_move_to(cr, 0, 768);
            for (int x = 0; x <= 1024; x += 16) {
                // Two sines of different frequency, phase-shifted per layer, keep the ridge within
                // 42 px of its base and stop the three outlines from lining up.
                const double y = base - 28 * std::sin(x * 0.006 + layer * 1.7) - 14 * std::sin(x * 0.017 + layer);
                cairo_line_to(cr, x, y);
            }
            cairo_line_to(cr, 1024, 768);
            cairo_close_path(cr);
            setColour(cr, hills[layer]);
            cairo_fill(cr);
        }
        // The works on the ridge: halls, domes, chimneys with steam, lit windows.
        const Rgb bld = hex(0x241c2b), bldLit = hex(0x3a2c3c);
        struct Hall {
            double x, w, h;
        };
        // Each entry is x, width and height. Every hall stands on the line y 470, and its
        // rectangle runs 60 px below that line so its foot reaches down into the hills.
        const Hall halls[] = {{560, 120, 110}, {670, 90, 150}, {750, 140, 95}, {880, 80, 130}, {470, 100, 70}};
        for (const Hall& hl : halls) {
            // The roof is a triangle 26 px tall that overhangs the walls by 6 px on each side.
            const double top = 470 - hl.h;
            cairo_new_path(cr);
            cairo_rectangle(cr, hl.x, top, hl.w, hl.h + 60);
            setColour(cr, bld);
            cairo_fill(cr);
            cairo_new_path(cr);
            cairo_move_to(cr, hl.x - 6, top);
            cairo_line_to(cr, hl.x + hl.w / 2, top - 26);
            cairo_line_to(cr, hl.x + hl.w + 6, top);
            cairo_close_path(cr);
            setColour(cr, bldLit);
            cairo_fill(cr);
            for (double wy = top + 18; wy < 470; wy += 26)
                for (double wx = hl.x + 12; wx < hl.x + hl.w - 14; wx += 22) {
                    // Roughly 35% of the window slots stay dark.
                    if (rnd.next() < 0.35) continue;
                    setColour(cr, hex(0xffc86a), 0.9);
                    cairo_rectangle(cr, wx, wy, 8, 12);
                    cairo_fill(cr);
                    glow(cr, wx + 4, wy + 6, 14, hex(0xffb050), 0.25);
                }
        }
        // A great dome of teal glass.
        cairo_new_path(cr);
        // In cairo's y-down space, angles π to 2π sweep over the top, so this is the dome's upper
        // half closed along its base.
        cairo_arc(cr, 720, 330, 58, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        // The radial gradient's inner circle is offset up and left of the dome's centre, which
        // puts the light on the upper left.
        cairo_pattern_t* dome = cairo_pattern_create_radial(700, 300, 5, 720, 330, 60);
        const Rgb d0 = hex(0x9ff5e6), d1 = hex(0x1f6e6e);
        cairo_pattern_add_color_stop_rgb(dome, 0, d0.r, d0.g, d0.b);
        cairo_pattern_add_color_stop_rgb(dome, 1, d1.r, d1.g, d1.b);
        cairo_set_source(cr, dome);
        cairo_fill(cr);
        cairo_pattern_destroy(dome);
        for (int i = 1; i < 6; ++i) {
            // Five ribs at 30° steps, from 210° to 330°. The two ends lying on the base line are
            // left out.
            const double a = M_PI + i * M_PI / 6;
            strokePath(cr, [&](cairo_t* c) {
                cairo_move_to(c, 720, 330);
                cairo_line_to(c, 720 + 58 * std::cos(a), 330 + 58 * std::sin(a));
            }, pal::brassDeep, 2);
        }
        strokePath(cr, [](cairo_t* c) { cairo_arc(c, 720, 330, 58, M_PI, 2 * M_PI); }, pal::brass, 3);
        glow(cr, 720, 310, 110, pal::tealGlow, 0.18);
        // Chimneys and steam.
        for (double cx : {610.0, 800.0, 905.0}) {
            cairo_new_path(cr);
            cairo_rectangle(cr, cx, 250, 16, 200);
            setColour(cr, bld);
            cairo_fill(cr);
            setColour(cr, pal::brassDeep);
            cairo_rectangle(cr, cx - 3, 246, 22, 7);
            cairo_fill(cr);
            // Six puffs rise 20 px and drift 14 px right at each step. Their radius grows by 6 and
            // their alpha falls by 0.03, from 0.22 down to 0.07.
            for (int i = 0; i < 6; ++i) {
                const double r = 10 + i * 6;
                setColour(cr, hex(0xe8dcd0), 0.22 - i * 0.03);
                ellipsePath(cr, cx + 8 + i * 14, 236 - i * 20, r, r * 0.8);
                cairo_fill(cr);
            }
        }
        // Pipes running down the ridge.
        for (int i = 0; i < 2; ++i) {
            strokePath(cr, [&](cairo_t* c) {
                cairo_move_to(c, 560, 430 + i * 14);
                cairo_curve_to(c, 450, 440 + i * 14, 380, 520 + i * 10, 260, 540 + i * 12);
            }, pal::outline, 9);
            strokePath(cr, [&](cairo_t* c) {
                cairo_move_to(c, 560, 430 + i * 14);
                cairo_curve_to(c, 450, 440 + i * 14, 380, 520 + i * 10, 260, 540 + i * 12);
            }, i ? pal::brassDeep : pal::brass, 5);
        }
        // Near moor, in shadow, and a vignette so the pages stand out.
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 768);
        // The edge of the near moor waves within 20 px of y 600 and covers the feet of the halls
        // and hills.
        for (int x = 0; x <= 1024; x += 16) cairo_line_to(cr, x, 600 - 20 * std::sin(x * 0.008 + 0.5));
        cairo_line_to(cr, 1024, 768);
        cairo_close_path(cr);
        setColour(cr, hex(0x1f1826));
        cairo_fill(cr);
        // Yelbor and Cog on the near moor, looking up at the works.
        setView(kPeopleView);
        {
            Pose p;
            p.armL = {0.05, 0.14, 0.3};
            p.armR = {-0.1, 0.3, 0.5};
            Stage st(470, 740, 0.85);
            // Row 2 faces the figure along the diagonal (1, -1).
            buildHumanoid(st, yelborStyle(), p, facingForRow(2));
            st.paint(cr);
            Stage cog(540, 748, 1.05);
            buildCog(cog, 0, 2);
            cog.paint(cr);
        }
        // The vignette is clear within 250 px of the centre and reaches 0.65 alpha at 700 px. It
        // is painted over everything, the figures included.
        cairo_pattern_t* v = cairo_pattern_create_radial(512, 384, 250, 512, 384, 700);
        cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(v, 1, 0.05, 0.03, 0.08, 0.65);
        cairo_set_source(cr, v);
        cairo_paint(cr);
        cairo_pattern_destroy(v);
    });
}

void drawTitle(Output& out) {
    Sheet s{"Sprites/Menu/title.png", 560, 160, 1, 1, {"title"}};
    out.sheet(s, [](cairo_t* cr, int, int) {
        textEmbossed(cr, "Quillmoor", 280, 104, 92, pal::brass, Align::Centre, 4);
        // A thin rule with a cog at its middle.
        for (int side : {-1, 1}) {
            cairo_new_path(cr);
            setColour(cr, pal::outline);
            // The rules span 70 to 260 and 300 to 490, leaving a gap around x 280 for the cog.
            // Each is a 4 px dark bar with a 2 px brass line inset by 1 px.
            cairo_rectangle(cr, side < 0 ? 70 : 300, 126, 190, 4);
            cairo_fill(cr);
            setColour(cr, pal::brass);
            cairo_rectangle(cr, side < 0 ? 71 : 301, 127, 188, 2);
            cairo_fill(cr);
        }
        PathFn cog = [](cairo_t* c) { gearPath(c, 280, 128, 8, 9, 13); };
        paintShaded(cr, cog, mat(pal::brass, 0.45, 0.4), 8, 1.5);
        paintShaded(cr, [](cairo_t* c) { ellipsePath(c, 280, 128, 4, 4); }, mat(pal::teal), 3, 1.2);
        textEmbossed(cr, "the brass works on the moor", 280, 152, 17, pal::cream, Align::Centre, 1.6);
    });
}

// Writes the five page sheets. Each has one row and one frame per highlight state, so its frame
// count is its entry count plus one.
void drawPages(Output& out) {
    auto sheetOf = [](const std::string& name, int w, int frames) {
        Sheet s{"Sprites/Menu/" + name + ".png", w, kPageH, frames, 1, {"frame f lights entry f"}};
        return s;
    };
    {
        std::vector<Entry> e;
        const char* labels[] = {"New Game", "Load Game", "Options", "Credits", "Quit"};
        // The centres are 68 px apart: 64, 132, 200, 268 and 336.
        for (int i = 0; i < 5; ++i) e.push_back({labels[i], 64 + 68.0 * i});
        out.sheet(sheetOf("page_main", kMainW, 6), [=](cairo_t* cr, int f, int) {
            page(cr, kMainW, "", e, f, kMainW / 2.0, Align::Centre, 30);
        });
    }
    // Builds a slot page, used for both load and new. Three slots are followed by a Back entry set
    // 14 px further down. Labels are left-aligned at x 62 so the wells can hold the caption line.
    auto slots = [&](const std::string& name, const std::string& header) {
        std::vector<Entry> e;
        // The slot centres are 120, 184 and 248; Back sits at 326.
        for (int i = 0; i < 3; ++i) e.push_back({"Slot " + std::to_string(i + 1), 120 + 64.0 * i});
        e.push_back({"Back", 120 + 64.0 * 3 + 14});
        out.sheet(sheetOf(name, kPageW, 5), [=](cairo_t* cr, int f, int) {
            page(cr, kPageW, header, e, f, 62, Align::Left, 28);
            // A socket for the caption beside each slot.
            for (int i = 0; i < 3; ++i) {
                // The well runs from page x 170 to 480, which is window x 600 to 910 on a page
                // placed at x 430. That holds the caption script's line at window x 610.
                PathFn well = [=](cairo_t* c) { roundedRect(c, 170, e[i].centreY - 15, 310, 30, 8); };
                paintFlat(cr, well, hex(0x0b1a1e), 0.55);
                strokePath(cr, well, pal::brassDeep, 1, 0.8);
            }
        });
    };
    slots("page_load", "Load a Game");
    {
        std::vector<Entry> e;
        const char* labels[] = {"Music on", "Music off", "Sound on", "Sound off", "Save and back"};
        // The centres are 112, 168, 224 and 280. The last entry gets an extra 10 px, which puts it
        // at 346.
        for (int i = 0; i < 5; ++i) e.push_back({labels[i], 112 + 56.0 * i + (i == 4 ? 10 : 0)});
        out.sheet(sheetOf("page_options", kPageW, 6), [=](cairo_t* cr, int f, int) {
            page(cr, kPageW, "Options", e, f, kPageW / 2.0, Align::Centre, 28);
        });
    }
    {
        // Both entries sit low on the page, leaving room for the credit lines drawn at y 112, 146,
        // 180 and 214.
        std::vector<Entry> e = {{"Back", 300}, {"Visit the web page", 352}};
        out.sheet(sheetOf("page_credits", kPageW, 3), [=](cairo_t* cr, int f, int) {
            page(cr, kPageW, "Credits", e, f, kPageW / 2.0, Align::Centre, 26);
            const char* lines[] = {"Quillmoor", "design, code, pictures and sound", "by the Quillmoor workshop",
                                   "type: TeX Gyre Pagella"};
            for (int i = 0; i < 4; ++i)
                text(cr, lines[i], kPageW / 2.0, 112 + 34 * i, i == 0 ? 24 : 19, i == 0 ? pal::brass : pal::cream,
                     Align::Centre);
        });
    }
    slots("page_new", "New Game");
}

}  // namespace

// Each call writes its own sheets; the order only decides the order in which they are emitted.
void drawMenu(Output& out) {
    drawBackground(out);
    drawTitle(out);
    drawPages(out);
}

}  // namespace art
