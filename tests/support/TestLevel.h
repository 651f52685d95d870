#pragma once
// A small level written by a test into its own data folder, and the
// application's order of level setup.
//
//     TestLevel level;                       // hero sheets, HUD, text box, font
//     level.collision("Maps/room_col.png", TestLevel::grid(40, 30, '.'));
//     level.description("room.vqk", {"environment:Maps/room.png", ...});
//     vQKMap map;
//     loadTestLevel(map, "room.vqk");
//
// Every picture is flat colour, so a drawing test can tell them apart; the
// colours are below. The level-wide pictures are written by the constructor.

#include <string>
#include <vector>

#include "TestData.h"
#include "TestPng.h"

class vQKMap;

class TestLevel {
public:
    // Colours of the pictures the constructor writes.
    static constexpr Rgba subBarColour = {90, 60, 30, 255};
    static constexpr Rgba healthColour = {220, 30, 40, 255};
    static constexpr Rgba staminaColour = {40, 200, 60, 255};
    static constexpr Rgba swordColour = {230, 230, 240, 255};
    static constexpr Rgba textBoxColour = {30, 40, 110, 255};

    // A fresh data folder (the kit's data folder until the level is destroyed)
    // holding the hero's eight sheets (writeSheetPng, 5 columns by 4 rows of
    // 256 x 256 frames, so sheetFrameColour(frame, row) is the hero's colour),
    // the four HUD pictures at their usual sizes, the text box and the font.
    TestLevel();

    // Writes "Maps/" + name, one description line per entry.
    void description(const std::string& name, const std::vector<std::string>& lines) const;

    // A collision image, one cell (5 x 5 scene pixels) per character, rows top
    // to bottom: 'k' black, 'c' cyan, 'b' blue, 'r' red, 'g' green; any other
    // character is white, no colour.
    void collision(const std::string& path, const std::vector<std::string>& grid) const;

    // A w x h picture of one colour.
    void picture(const std::string& path, int w, int h, Rgba colour) const;

    // A sprite sheet as writeSheetPng makes it (one flat colour per frame).
    void sheet(const std::string& path, int columns, int rows, int frameWidth, int frameHeight) const;

    // w x h cells of one character, to paint a collision grid on.
    static std::vector<std::string> grid(int w, int h, char fill);

    TempDataDir data;
};

// The collision colour of a grid character, as collision() writes it.
Rgba collisionColour(char cell);

// runSetupSteps, then setup(musicOn, soundOn): a level load as the
// application runs it, up to the parameter line, which the caller applies if
// it needs to.
void loadTestLevel(vQKMap& map, const std::string& descriptionName, bool musicOn = false, bool soundOn = false);
