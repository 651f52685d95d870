#pragma once
// The application: owns the main menu and the level for the whole run, loads
// them behind the loading indicator, turns the scenes' requests into new,
// loaded and changed games, and keeps the two options.

#include <cstddef>
#include <string>

#include "ofMain.h"
#include "vQKMainMenu.h"
#include "vQKMap.h"
#include "vQKMenuItem.h"

// The values of testApp::appState.
namespace AppState {
enum Code : int {
    None = -1,  // before setup
    LoadingMenu = 0,
    Menu = 1,
    LoadingLevel = 2,
    Playing = 3,
};
}

class testApp : public ofBaseApp {
public:
    // The level every new game starts in.
    static const char* const firstLevel;

    vQKMenuItem loadingIndicator;
    int appState;
    int saveSlot;
    std::string levelParameters;
    vQKMap map;
    vQKMainMenu mainMenu;
    bool musicOn;
    bool soundOn;

    // The object starts from zeroed memory, whatever its members' constructors skip.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory);

    testApp();
    ~testApp() override;

    void setup() override;
    void update() override;
    void draw() override;
    void windowResized(int w, int h) override;
    void keyPressed(int key) override;
    void keyReleased(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    using ofBaseApp::mouseReleased;
    void mouseReleased(int x, int y, int button) override;
    void dragEvent(ofDragInfo dragInfo) override;
    void gotMessage(ofMessage msg) override;

    void setAppState(int state);
    void updateMainMenuLoad();
    void updateLoadMap();
    void updateMainMenu();
    void updatePlay();
    // Reads a save slot and starts loading its level.
    void loadGame(std::string fileName);
    // Writes a new game into a save slot, then loads it.
    void newGame(std::string fileName);
    void loadLevel(std::string levelName, std::string parameterLine);
    // Reads "options.vqk" into musicOn and soundOn.
    void updateOptions();

private:
    // Takes the level and parameter line from a slot's text and starts the level.
    void loadSlot(const std::string& fileName, ofBuffer buffer);
    void backToLoadPage();
    // The textures of the scene just loaded, made a budget's worth a frame.
    ofTextureUploads textureUploads;
    void setIndicatorAlpha(float alpha);
};
