#pragma once
// Level pictures from one layout source (levels/*.layout, format in
// levels/README.md): the background, the upper layer drawn over the actors,
// and the collision image, all made from the same grid so they agree.

#include <map>
#include <string>
#include <vector>

#include "Art.h"

namespace art {

// What a grid character stands for.
struct CellKind {
    enum Type { Void, Floor, Wall, Block, Barrier, Pit, Water, Hint };
    Type type = Void;
    std::string style;  // floor finish, block style
    double height = 0;  // screen pixels, walls and blocks
};

// A thing placed at cells: lamps, pipes, arches, wall fittings, marks.
struct Placement {
    std::string what;
    std::vector<double> args;  // cell numbers first, then any extra numbers
    std::string word;          // an optional trailing word (a mark's name)
    int line = 0;
};

struct Layout {
    std::string name;  // the layout file's stem
    std::string background, upper, collision;  // data-folder paths
    std::string theme = "works";
    int cell = 64;      // width (and height) of a floor diamond, scene pixels
    int margin = 320;   // picture border round the grid's diamond
    int top = 0;        // extra border above, for tall walls at the back
    unsigned seed = 1;
    std::map<char, CellKind> keys;
    std::vector<std::string> rows;  // the grid, row r, column c
    std::vector<Placement> things;

    int cols() const;
    int rowCount() const { return int(rows.size()); }
    const CellKind& at(int c, int r) const;  // Void outside the grid
    char charAt(int c, int r) const;

    // Scene geometry: the top corner of cell (0, 0) and the picture size.
    double originX() const;
    double originY() const;
    int width() const;   // a multiple of 5
    int height() const;  // a multiple of 5
    // Scene pixel of a grid point (cell corners at whole numbers, centres at .5).
    double sx(double c, double r) const { return originX() + (c - r) * cell / 2.0; }
    double sy(double c, double r) const { return originY() + (c + r) * cell / 2.0; }
    // The grid point under a scene pixel.
    double gc(double x, double y) const;
    double gr(double x, double y) const;
};

// Reads a layout; false with a message (file and line) when it is malformed.
bool readLayout(const std::string& path, Layout& out, std::string& error);

// The five colours of the collision image and the floor colour.
Rgb collisionColour(const CellKind& k);

// Draws every layout of the folder into the data folder, with an overview of
// each (pictures, grid numbers and collision) in the preview folder.
bool drawLevels(Output& out, const std::string& levelsDir, const std::string& previewDir);

}  // namespace art
