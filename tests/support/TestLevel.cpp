/*
 * Writes a minimal level's files into a test's temporary data folder and loads that level. The
 * constructor writes the hero's eight sheets, the bar, icon and text box pictures, and the font.
 * description and collision then add a level's map text and collision picture, and loadTestLevel
 * runs the scene's setup steps before the map's own setup.
 */
#include "TestLevel.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "SetupSteps.h"
#include "vQKMap.h"

namespace fs = std::filesystem;

namespace {

// One suffix per hero state, in HeroState order; the Hurt sheet is named _dodge.
const char* const kHeroSheets[8] = {"_walk", "_run", "_jump", "_push", "_dodge", "_lever", "_attack", "_die"};

}  // namespace

TestLevel::TestLevel() {
    // The sheets are large: made once per run, then written as bytes.
    static std::string heroSheet;
    // The first TestLevel draws a 5 x 4 sheet of 256-pixel frames (1280 x 1024), keeps its bytes
    // and deletes the file. Every later TestLevel writes those kept bytes into its own folder.
    if (heroSheet.empty()) {
        sheet("Sprites/Yelbor/sheet.png", 5, 4, 256, 256);
        heroSheet = data.read("Sprites/Yelbor/sheet.png");
        data.remove("Sprites/Yelbor/sheet.png");
    }
    for (const char* suffix : kHeroSheets) {
        data.write(std::string("Sprites/Yelbor/yelbor") + suffix + ".png", heroSheet);
    }
    picture("Sprites/Util/subbar.png", 780, 48, subBarColour);
    picture("Sprites/Util/Icons/healthbar_overlay.png", 230, 23, healthColour);
    picture("Sprites/Util/Icons/staminabar_overlay.png", 230, 24, staminaColour);
    picture("Sprites/Util/Icons/sword.png", 34, 30, swordColour);
    picture("Sprites/Util/textbox.png", 1024, 140, textBoxColour);
    data.copyFromBuiltData("Scripts/PalatinoLinotype.ttf");
}

void TestLevel::description(const std::string& name, const std::vector<std::string>& lines) const {
    std::ostringstream text;
    for (const std::string& line : lines) text << line << "\n";
    data.write("Maps/" + name, text.str());
}

Rgba collisionColour(char cell) {
    switch (cell) {
        case 'k':
            return {0, 0, 0, 255};
        case 'c':
            return {0, 255, 255, 255};
        case 'b':
            return {0, 0, 255, 255};
        case 'r':
            return {255, 0, 0, 255};
        case 'g':
            return {0, 255, 0, 255};
        // Any other character, padding included, is white.
        default:
            return {255, 255, 255, 255};
    }
}

void TestLevel::collision(const std::string& path, const std::vector<std::string>& grid) const {
    const int h = static_cast<int>(grid.size());
    int w = 0;
    // The picture is as wide as the longest row, and shorter rows are padded with '.', which is
    // white. For example, rows {"kk", "k"} give a 2 x 2 picture whose bottom right is white.
    for (const std::string& row : grid) w = std::max(w, static_cast<int>(row.size()));
    fs::create_directories((fs::path(data.root()) / path).parent_path());
    writeTestPng(data.root() + path, w, h, [&grid](int x, int y) {
        const std::string& row = grid[static_cast<size_t>(y)];
        return collisionColour(static_cast<size_t>(x) < row.size() ? row[static_cast<size_t>(x)] : '.');
    });
}

void TestLevel::picture(const std::string& path, int w, int h, Rgba colour) const {
    fs::create_directories((fs::path(data.root()) / path).parent_path());
    writeTestPng(data.root() + path, w, h, [colour](int, int) { return colour; });
}

void TestLevel::sheet(const std::string& path, int columns, int rows, int frameWidth, int frameHeight) const {
    fs::create_directories((fs::path(data.root()) / path).parent_path());
    writeSheetPng(data.root() + path, columns, rows, frameWidth, frameHeight);
}

std::vector<std::string> TestLevel::grid(int w, int h, char fill) {
    return std::vector<std::string>(static_cast<size_t>(h), std::string(static_cast<size_t>(w), fill));
}

void loadTestLevel(vQKMap& map, const std::string& descriptionName, bool musicOn, bool soundOn) {
    // The steps load the named description first; setup then takes the music and sound flags.
    runSetupSteps(map, descriptionName);
    map.setup(musicOn, soundOn);
}
