#pragma once
// Shared drawing helpers of the art generator: colours, shaded shapes with
// outlines, soft shadows, text in the game's font, and sheet output with
// contact sheets.

#include <cairo.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <future>
#include <string>
#include <utility>
#include <vector>

namespace art {

struct Rgb {
    double r, g, b;
};

Rgb hex(unsigned v);
Rgb mix(Rgb a, Rgb b, double t);
Rgb lighter(Rgb c, double t);  // towards warm white
Rgb darker(Rgb c, double t);   // towards the cool outline colour

// A surface colour with its lit and shadowed tones.
struct Material {
    Rgb base, dark, light;
};
Material mat(Rgb base);
Material mat(Rgb base, double shadow, double light);

// The palette every picture draws from: brass, teal glass, warm stone,
// and a few tones for the cast.
namespace pal {
extern const Rgb outline;
extern const Rgb brass, brassDeep;
extern const Rgb teal, tealDeep, tealGlow;
extern const Rgb stone, stoneDark;
extern const Rgb cream;
extern const Rgb skin;
extern const Rgb leather;
extern const Rgb slate;
extern const Rgb steel;
extern const Rgb rose;
extern const Rgb slime;
extern const Rgb indigo;
extern const Rgb white;
}  // namespace pal

void setColour(cairo_t* cr, Rgb c, double a = 1.0);

// A path builder: adds a path in the current user space.
using PathFn = std::function<void(cairo_t*)>;

// Light comes from the upper left, so shadows lie to the lower right.
constexpr double kLightX = -0.6;
constexpr double kLightY = -0.8;

// Fills a shape in three tones (shadow crescent at the lower right, lit rim
// at the upper left) after a dark outline of `outline` pixels outside it.
// `size` is about the shape's radius; it scales the crescents.
void paintShaded(cairo_t* cr, const PathFn& path, const Material& m, double size,
                 double outline = 1.5);
void paintFlat(cairo_t* cr, const PathFn& path, Rgb fill, double alpha = 1.0);
void strokePath(cairo_t* cr, const PathFn& path, Rgb c, double width, double alpha = 1.0);

// Soft elliptical shadow on the ground, nudged away from the light.
void softShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.38);
// A soft glow (additive-looking light) around a point.
void glow(cairo_t* cr, double cx, double cy, double r, Rgb c, double alpha);

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double angle = 0.0);
// A toothed wheel: `teeth` teeth between radii rInner and rOuter, turned by `turn`.
void gearPath(cairo_t* cr, double cx, double cy, int teeth, double rInner, double rOuter, double turn = 0.0);

struct Stop {
    double at;
    Rgb c;
    double alpha = 1.0;
};
// Fills the current path with a linear gradient from (x0, y0) to (x1, y1).
void fillGradient(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops);
void polyPath(cairo_t* cr, const std::vector<std::pair<double, double>>& pts, bool closed);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// A small deterministic random source for textures and scatter.
class Rand {
public:
    explicit Rand(unsigned seed) : state_(seed * 2654435761u + 12345u) {}
    double next();  // 0 <= x < 1
    double range(double a, double b) { return a + (b - a) * next(); }

private:
    unsigned state_;
};

// The game's font, drawn through FreeType.
class Font {
public:
    static bool load(const std::string& path);
    static void use(cairo_t* cr, double size);
    static void release();
};

enum class Align { Left, Centre, Right };
// Text with its baseline at y.
void text(cairo_t* cr, const std::string& s, double x, double y, double size, Rgb c,
          Align align = Align::Left, double alpha = 1.0);
// Text with a dark outline and a soft drop, for labels over pictures.
void textEmbossed(cairo_t* cr, const std::string& s, double x, double y, double size, Rgb fill,
                  Align align = Align::Centre, double outlineWidth = 3.0);
double textWidth(cairo_t* cr, const std::string& s, double size);

// A sprite sheet: columns are frames, rows are animations.
struct Sheet {
    std::string path;  // relative to the data folder
    int frameW = 0, frameH = 0;
    int cols = 1, rows = 1;
    std::vector<std::string> rowNames;  // for the contact sheet
    bool footBox = false;               // mark the foot box on the contact sheet
};

// Draws one frame with the origin at the frame's top-left corner.
using FrameFn = std::function<void(cairo_t* cr, int col, int row)>;

class Output {
public:
    Output(std::string dataDir, std::string previewDir);
    // Draws every frame of the sheet, writes it to the data folder and its
    // contact sheet to the preview folder.
    void sheet(const Sheet& s, const FrameFn& draw);
    // Waits for every file; false when one could not be written.
    bool finish();
    int count() const { return count_; }

private:
    void preview(const Sheet& s, cairo_surface_t* sheetSurface);
    void encode(cairo_surface_t* surface, const std::string& file);  // takes the surface
    std::string dataDir_, previewDir_;
    std::deque<std::future<bool>> pending_;
    bool ok_ = true;
    int count_ = 0;
};

bool makeDirectories(const std::string& path);

}  // namespace art
