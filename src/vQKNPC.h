#pragma once
// A non-player character: walks toward a target on the screen diagonals,
// holds still while paused, and can be stepped from outside (pushed).

#include <string>

#include "vQKSprite.h"

// What the level makes of a character, told by its kind word (with case);
// any other word is someone to talk to.
enum class CharacterKind { Talker, Door, DoorSwitch, Potion, Pushable };

inline CharacterKind characterKind(const std::string& kind) {
    if (kind == "DOOR") return CharacterKind::Door;
    if (kind == "DOOR_SWITCH") return CharacterKind::DoorSwitch;
    if (kind == "POTION") return CharacterKind::Potion;
    if (kind == "PUSHANDPULLABLE") return CharacterKind::Pushable;
    return CharacterKind::Talker;
}

class vQKNPC : public vQKSprite {
public:
    std::string kind;
    float lastX;
    float lastY;
    float velocityX;
    float velocityY;
    float speed;
    float targetX;
    float targetY;
    int pauseStart;
    int pauseDuration;
    int lastMoveTime;
    bool dead;

    vQKNPC();

    void setup(std::string kind, float x, float y, int width, int height, std::string imagePath,
               int animation, bool animated, int loopStartFrame, int frameDuration);
    void update();
    void move(float velocityX, float velocityY, int period);
    void collision(bool allowed, std::string colourTokens);
    void interactedWith(int key);
    void clear();

protected:
    // One walk step toward (tx, ty): face it, record where we stood, step on
    // the diagonal at `speed`; a target reached within 5 px is dropped, and
    // (-1, -1), no target, does nothing.
    void stepToward(float& tx, float& ty);
    void faceToward(float tx, float ty);

private:
    void resetCharacter();
};
