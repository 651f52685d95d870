#pragma once
// The main menu's files for the menu and application suites: the real
// description, caption scripts, pictures, font, music and select sound, copied from
// the built data folder into a test's own data folder.

#include <filesystem>
#include <string>

#include "TestData.h"
#include "ofUtils.h"
#include "testApp.h"
#include "vQKConstants.h"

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
    return "LEVELNAME:tech01.vqk\nLEVELPARAMS:" + vQK::newGameParameters(slot) + "\n";
}

// The whole built data folder, copied before the application builds anything,
// without any player's saves or options.
struct BuiltDataCopy : TempDataDir {
    BuiltDataCopy() {
        namespace fs = std::filesystem;
        fs::copy(builtDataPath(""), root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        for (int slot = 1; slot <= 3; ++slot) remove("file" + std::to_string(slot) + ".vqk.save");
        remove("options.vqk");
    }
};

// Frames of 16 ms, each an update and a draw, until the application is in
// `state`, for at most `limit` frames; whether it got there.
inline bool runAppUntil(testApp& app, int state, int limit = 600) {
    for (int i = 0; i < limit && app.appState != state; ++i) {
        ofAdvanceClockMillis(16);
        app.update();
        app.draw();
    }
    return app.appState == state;
}
