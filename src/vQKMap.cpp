#include "vQKMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

// ---------------------------------------------------------------------------
// Construction and level setup
// ---------------------------------------------------------------------------

vQKMap::vQKMap()
    : camX(0.0f),
      camY(0.0f),
      camZ(0.0f),
      scriptEmitter(0),
      resumeLine(0),
      savedEmitterRow(0),
      waitingForButton(false),
      textBoxVisible(false),
      counters{},
      itemStates{},
      globals{},
      saveSlot(0) {}

vQKMap::~vQKMap() = default;

void vQKMap::setUpEnemies() {}

void vQKMap::clear() {}

void vQKMap::setUpTeleports() {}

void vQKMap::setUpEvents() {}

void vQKMap::setUpNPCs() {}

void vQKMap::setAlpha(float alpha) { (void)alpha; }

// ---------------------------------------------------------------------------
// Collision image
// ---------------------------------------------------------------------------

std::string vQKMap::positionCheck(float x, float y, int width, int height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    return std::string();
}

bool vQKMap::positionAllowed(float x, float y, int state, int width, int height) {
    (void)x;
    (void)y;
    (void)state;
    (void)width;
    (void)height;
    return true;
}

// ---------------------------------------------------------------------------
// Drawing and HUD
// ---------------------------------------------------------------------------

void vQKMap::draw() {}

// ---------------------------------------------------------------------------
// Save slot and parameter line
// ---------------------------------------------------------------------------

void vQKMap::save(std::string levelName, int playerPoint) {
    (void)levelName;
    (void)playerPoint;
}

void vQKMap::applyParameters(std::string parameters) { (void)parameters; }

// ---------------------------------------------------------------------------
// Map scripts
// ---------------------------------------------------------------------------

void vQKMap::executeScript(std::string scriptName, int emitter) {
    (void)scriptName;
    (void)emitter;
}

// ---------------------------------------------------------------------------
// Frame update
// ---------------------------------------------------------------------------

void vQKMap::update() {}

// ---------------------------------------------------------------------------
// Keys and interactions
// ---------------------------------------------------------------------------

void vQKMap::keyPressed(int key) { (void)key; }

void vQKMap::keyReleased(int key) { (void)key; }
