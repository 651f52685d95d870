#pragma once
// The hero: one sheet per movement state, a small state machine, health,
// stamina and the timers of its timed steps and states.

#include <string>

#include "vQKMoreThanOneAnimationSprite.h"

class vQKNPC;

// The hero's movement states; each is also the index of the sheet it shows.
namespace HeroState {
enum : int { Walk = 0, Run = 1, Jump = 2, Push = 3, Hurt = 4, Lever = 5, Attack = 6, Dying = 7 };
}

class vQKPlayableChar : public vQKMoreThanOneAnimationSprite {
public:
    vQKPlayableChar();

    // Eight frame durations, one per sheet in state order.
    void setup(float x, float y, std::string sheetPrefix, const int* frameDurations);
    void clear();
    void keyPressed(int key);
    void keyReleased(int key);

    void update();
    void getAttacked(int damage, float attackerX, float attackerY);
    void collision(bool allowed, std::string colourTokens);
    // One flag per facing row: whether the hero may push along that diagonal.
    void startPush(bool row0, bool row1, bool row2, bool row3, vQKNPC& pushed);

    std::string sheetSuffixes[8];
    int lastKeyTime;
    int lastReleasedKey;
    int lastMoveTime;
    int stateStartTime;
    int staminaTimer;
    int state;
    int health;
    int maxHealth;
    int stamina;
    int maxStamina;
    int attackDamage;
    float safeX, safeY;
    float velocityX, velocityY;
    vQKNPC* pushedObject;
    bool dead;
    // Clock time at which the last Hurt ended with health left; 0 = none yet.
    // A touch soon after it costs nothing, so an enemy that stays on the hero
    // leaves him frames to act in between hits.
    int hurtEndTime;

private:
    void resetHero();
    // v px per period ms on each axis for the time since the last step, never
    // more than v; the first step after a release only records the time.
    void timedStep(float vx, float vy, float period);
    // Ends a timed state strictly after four of its sheet's frame durations.
    bool stateOver(int sheet) const;
    // speed px per period along the facing row's diagonal.
    void setFacingVelocity(float speed);
    void foldRowForDying();
    // Walking and running steps, and the knock-back, share the walk sheet's period.
    float walkPeriod() const;

    // One room per state: its entry, what it does with a key press or an
    // update, and its way out. The state stays the plain integer in `state`.
    void enterWalk();
    void walkKeyPressed(int key);
    void updateWalk(int now);
    bool swordOrJumpKey(int key);

    void enterRun();
    void runKeyPressed(int key);
    void updateRun(int now);
    void regainStamina(int now);

    void enterJump();
    void updateJump();

    void updatePush();

    void updateHurt();

    void enterAttack();
    void updateAttack();

    void enterDying();
    void updateDying();
};
