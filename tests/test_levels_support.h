#pragma once
// Shared by the level suites: the built data folder seen through a scratch
// folder (saves land in the scratch folder, never beside the game), the list
// of level descriptions, and the hero's sizes and keys.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestData.h"
#include "TestLevel.h"
#include "TestPng.h"
#include "ofHeadless.h"
#include "ofMain.h"
#include "vQKConstants.h"
#include "vQKMap.h"

namespace levels {

namespace fs = std::filesystem;

// A scratch data folder whose asset folders are the built ones.
class BuiltData {
public:
    BuiltData() {
        for (const char* dir : {"Maps", "Scripts", "Sound", "Sprites"}) {
            std::error_code ec;
            fs::create_directory_symlink(builtDataPath(dir), fs::path(data.root()) / dir, ec);
        }
    }
    TempDataDir data;
};

// Every level description of the data folder (the main menu's is a menu).
inline std::vector<std::string> descriptions() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(builtDataPath("Maps"), ec)) {
        const std::string n = e.path().filename().string();
        if (e.path().extension() == ".vqk" && n != "mainmenu.vqk") names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::vector<std::string> fileLines(const std::string& dataRelative) {
    std::ifstream in(builtDataPath(dataRelative), std::ios::binary);
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

inline bool builtFileExists(const std::string& dataRelative) {
    std::error_code ec;
    return fs::is_regular_file(builtDataPath(dataRelative), ec);
}

// The application's level load with the new-game parameter line of slot 1.
// A new game enters at player point 0, the third field; here it is `playerPoint`.
inline void loadLevel(vQKMap& map, const std::string& name, int playerPoint = 0) {
    loadTestLevel(map, name);
    std::vector<std::string> fields = ofSplitString(vQK::newGameParameters(1), ",", false, false);
    fields[2] = std::to_string(playerPoint);
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
    map.applyParameters(line);
}

// Where the pictures of a test run are kept to be looked at.
inline std::string shotPath(const std::string& name) {
    const fs::path dir = fs::path(QM_DATA_DIR).parent_path().parent_path() / "level-shots";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return (dir / name).string();
}

// The level's frame as it stands (drawn twice, so the camera has settled),
// kept as a picture under that name.
inline ofPixels drawAndKeepShot(vQKMap& map, const std::string& name) {
    for (int i = 0; i < 2; ++i) {
        ofBackground(20, 20, 20);
        map.draw();
    }
    ofPixels p = ofHeadlessGrabPixels();
    writeTestPng(shotPath(name), int(p.getWidth()), int(p.getHeight()), [&](int x, int y) {
        const unsigned char* q = &p.getPixels()[(size_t(y) * p.getWidth() + x) * 4];
        return Rgba{q[0], q[1], q[2], 255};
    });
    return p;
}

constexpr int kLeft = 356, kUp = 357, kRight = 358, kDown = 359;
constexpr int kReturn = 13, kJump = 122, kSword = 120;

// Feet (foot box centre) of a sprite and back.
inline float feetX(const vQKSprite& s) { return s.xPos + 0.515f * s.width; }
inline float feetY(const vQKSprite& s) { return s.yPos + 0.69f * s.height + 0.1f * s.width; }

}  // namespace levels
