#pragma once
// The main menu's files for the menu and application suites: the real
// description, caption scripts, pictures, font, music and select sound, copied from
// the built data folder into a test's own data folder.

#include <filesystem>
#include <string>

#include "TestData.h"

inline void copyMenuData(const TempDataDir& data) {
    namespace fs = std::filesystem;
    for (const char* file : {"Maps/mainmenu.vqk", "Scripts/mainmenu_load.vqs", "Scripts/mainmenu_new.vqs",
                             "Scripts/PalatinoLinotype.ttf", "Sprites/Util/loading.png", "Sound/menu_select.mp3",
                             "Sound/Music/mainmenu_theme.mp3"})
        data.copyFromBuiltData(file);
    for (const auto& entry : fs::directory_iterator(builtDataPath("Sprites/Menu")))
        data.copyFromBuiltData("Sprites/Menu/" + entry.path().filename().string());
}

// The bytes a new game writes into slot n.
inline std::string newGameBytes(int slot) {
    return "LEVELNAME:tech01.vqk\n"
           "LEVELPARAMS:100,100,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,0,0,0,0,0,2,0,0,0,0," +
           std::to_string(slot) + "\n";
}
