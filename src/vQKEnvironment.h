#pragma once
// The base of every scene: the values of its description file, the background
// quad and its fade, the collision image, the fonts, music and effects, the
// setup steps by which a scene is loaded, and the scene's request to the
// application.

#include <array>
#include <cstdint>
#include <string>

#include "ofMain.h"

// What a scene asks of the application (the values of pendingAction); the
// argument, actionArgument, is a save slot number in decimal.
namespace PendingAction {
enum Code : int32_t {
    None = 0,
    NewGame = 1,
    LoadGame = 2,
    ReloadSlot = 3,  // reload the current save slot
    BackToMenu = 99,
};
}

class vQKEnvironment {
public:
    static constexpr int enemyCount = 16;
    static constexpr int playerPointCount = 6;
    static constexpr int npcCount = 10;
    static constexpr int eventPointCount = 10;

    ofImage_<unsigned char> background;
    ofImage_<unsigned char> collisionImage;
    std::string playerStartingPoint;
    bool scrolling;
    int32_t setupStep;
    int32_t sceneWidth;
    int32_t sceneHeight;
    float sceneAlpha;
    ofSoundPlayer musicPlayer;
    ofSoundPlayer effectsPlayer;
    std::string descriptionName;
    std::string environmentPath;
    std::string collisionMapPath;
    std::string upperLayerPath;
    std::string backgroundMusicPath;
    std::array<std::string, enemyCount> enemyLines;
    std::array<std::string, playerPointCount> playerPoints;
    std::array<std::string, npcCount> npcLines;
    std::array<std::string, npcCount> npcScripts;
    std::array<std::string, eventPointCount> eventPoints;
    std::array<std::string, eventPointCount> eventScripts;
    ofVbo quadVbo;
    ofMesh quadMesh;
    ofTrueTypeFont largeFont;
    ofTrueTypeFont smallFont;
    std::string humanReadableName;
    unsigned char* collisionPixels;  // not owned: collisionImage's bytes
    bool musicOn;
    bool soundOn;
    int32_t pendingAction;  // a PendingAction::Code
    std::string actionArgument;

    vQKEnvironment();
    ~vQKEnvironment();

    // Setup step 1: clear, then read "Maps/" + name.
    void loadEnvironment(std::string name);
    void clear();
    void setUpEnemies();
    // Setup step 2: the background and the scene size.
    void setUpTeleports();
    void setUpEvents();
    // Setup step 3.
    void setUpNPCs();
    // Setup step 4: fonts, collision image, music.
    void finishSetUp();
    // The scene's pictures to the queue that makes their textures over the
    // loading screen's frames.
    void addTextures(ofTextureUploads& uploads);
    void setup(bool musicOn, bool soundOn);
    void update();
    void draw();
    void playSound(std::string effectName);
    void fadeOutMusic();
    void setAlpha(float alpha);
    void setUpVertices();
    void setUpTextures();
    // Draws the captions of "Scripts/" + scriptName with largeFont.
    void executeScript(std::string scriptName);

private:
    void rebuildQuad();
    void readDescriptionLine(const std::string& line);
};
