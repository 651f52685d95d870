#pragma once
// The playable level: a scene with the hero, ten characters, sixteen enemies,
// ten event areas, a camera, the upper layer drawn over the actors, the text
// box, the HUD pictures, the map-script state and the story flags. One object
// serves every level of a run and is reloaded in place.

#include <array>
#include <cstdint>
#include <string>

#include "ofMain.h"
#include "vQKEnemy.h"
#include "vQKEnvironment.h"
#include "vQKEvent.h"
#include "vQKNPC.h"
#include "vQKPlayableChar.h"
#include "vQKSprite.h"

class vQKMap : public vQKEnvironment {
public:
    static constexpr int itemIconCount = 10;
    static constexpr int textLineCount = 5;
    static constexpr int counterCount = 5;
    static constexpr int itemStateCount = 5;
    static constexpr int globalCount = 20;
    // A door its switch has opened: still there, all but unseen.
    static constexpr float openedDoorAlpha = 0.001f;

    vQKPlayableChar hero;
    ofCamera camera;
    float camX;
    float camY;
    float camZ;
    vQKSprite upperLayer;
    vQKSprite textBox;
    ofImage_<unsigned char> subBarImage;
    ofImage_<unsigned char> healthOverlay;
    ofImage_<unsigned char> staminaOverlay;
    std::array<ofImage_<unsigned char>, itemIconCount> itemIcons;
    std::string currentScript;
    int32_t scriptEmitter;  // NPC slot of the running script; -1 for none
    int32_t resumeLine;
    int32_t savedEmitterRow;
    bool waitingForButton;
    bool textBoxVisible;
    std::array<std::string, textLineCount> textLines;
    std::array<vQKNPC, npcCount> npcs;
    std::array<vQKEnemy, enemyCount> enemies;
    std::array<vQKEvent, eventPointCount> events;
    std::array<int32_t, counterCount> counters;
    std::array<int32_t, itemStateCount> itemStates;
    std::array<int32_t, globalCount> globals;  // story flags: -1 unset, 1 set
    int32_t saveSlot;
    // A save the disk refused: the slot file and the text it would have held,
    // kept for the level change that follows it. Empty once a save has
    // reached its file.
    std::string unsavedSlotFile;
    std::string unsavedSlotText;

    vQKMap();
    ~vQKMap();

    // Level setup, in the order the application calls them.
    void setUpEnemies();
    void clear();
    void setUpTeleports();
    void setUpEvents();
    void setUpNPCs();
    // The level's pictures to the queue that makes their textures, those its
    // first frame draws first.
    void addTextures(ofTextureUploads& uploads);
    // The first of them: the background and the upper layer, the largest.
    void addSceneTextures(ofTextureUploads& uploads);
    void setAlpha(float alpha);

    // Collision image: the colour tokens under a foot box, and the verdict for
    // a hero state (note the state comes before the size).
    std::string positionCheck(float x, float y, int width, int height);
    bool positionAllowed(float x, float y, int state, int width, int height);

    // Save slot and parameter line.
    void save(std::string levelName, int playerPoint);
    void applyParameters(std::string parameters);

    // Map scripts: emitter is an NPC slot, -1 for none.
    void executeScript(std::string scriptName, int emitter);
    // No text box, no script and nobody turned, for a game started from the
    // menu. Level setup keeps them: a level change within a game needs them.
    void clearScriptState();

    // One frame of play, then its drawing.
    void update();
    void draw();

    void keyPressed(int key);
    void keyReleased(int key);

private:
    // save slot and map scripts
    void placeHeroAtPoint(int point, int slot);
    void restoreSwitchesAndPotions(int slot);
    void dropScript();  // no script in progress; the next call starts afresh
    std::string unreadableScript;  // the last script refused as not text
};
