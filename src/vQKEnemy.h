#pragma once
// An enemy: a character whose kind word is its behaviour, with health,
// contact damage, a knock-back after a hit it survives and a fade once dead.

#include <string>

#include "vQKNPC.h"

class vQKEnemy : public vQKNPC {
public:
    bool hostile;
    bool hit;
    int health;
    int damage;
    float knockTargetX;
    float knockTargetY;
    int knockDuration;
    int knockStart;

    vQKEnemy();

    void setup(std::string kind, float x, float y, int width, int height, std::string imagePath,
               int animation, bool animated, int loopStartFrame, int frameDuration);
    void setEnemyBehaviour(std::string behaviour);
    void getAttacked(int damage, float attackerX, float attackerY);
    void update();
    void draw();
    void clear();

private:
    void resetEnemy();
};
