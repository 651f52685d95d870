#include "vQKPlayableChar.h"

#include "vQKConstants.h"
#include "vQKNPC.h"

namespace {

const float kWalkSpeed = 20;
const float kRunSpeed = 30;
// Knock-back runs against the facing diagonal, the push along it.
const float kKnockBackSpeed = -20;
const float kPushSpeed = 13.34f;

// The screen diagonal of each facing row: 0 down-left, 1 down-right,
// 2 up-right, 3 up-left (y grows downward).
const float kFacingX[4] = {-1, 1, 1, -1};
const float kFacingY[4] = {1, 1, -1, -1};

bool isFacingRow(int row) { return row >= 0 && row <= 3; }

// The facing row an arrow key turns the hero to; -1 for any other key.
int rowOfKey(int key) {
    switch (key) {
        case OF_KEY_LEFT: return 3;
        case OF_KEY_UP: return 2;
        case OF_KEY_RIGHT: return 1;
        case OF_KEY_DOWN: return 0;
        default: return -1;
    }
}

const int kKeyAttack = vQK::kKeySword;
const int kKeyJump = vQK::kKeyJump;

// A second press of the key just released, within this many ms, starts a run.
const int kDoubleTapMillis = 499;
// The jump's step period is its frame duration over this, cut to whole ms.
const double kJumpPeriodDivisor = 1.75;
// A run costs one stamina point per this many ms; resting gives one back per
// the regeneration period.
const int kRunStaminaPeriodMillis = 150;
const int kStaminaRegenPeriodMillis = 1000;
// Standing without a key press this long stops the velocity.
const int kIdleStopMillis = 300;
// Timed states end after this many of their sheet's frame durations.
const int kTimedStateFrames = 4;
// After a Hurt the hero cannot be hurt again for this many of its frame
// durations: one more Hurt's length.
const int kHurtGraceFrames = 4;

}  // namespace

vQKPlayableChar::vQKPlayableChar()
    : vQKMoreThanOneAnimationSprite(),
      sheetSuffixes{vQK::kHeroSheetSuffixes[0], vQK::kHeroSheetSuffixes[1], vQK::kHeroSheetSuffixes[2],
                    vQK::kHeroSheetSuffixes[3], vQK::kHeroSheetSuffixes[4], vQK::kHeroSheetSuffixes[5],
                    vQK::kHeroSheetSuffixes[6], vQK::kHeroSheetSuffixes[7]},
      pushedObject(nullptr) {
    resetHero();
}

void vQKPlayableChar::resetHero() {
    lastKeyTime = 0;
    lastReleasedKey = 0;
    lastMoveTime = 0;
    stateStartTime = 0;
    staminaTimer = 0;
    state = HeroState::Walk;
    health = 40;
    maxHealth = 40;
    stamina = 40;
    maxStamina = 40;
    attackDamage = 5;
    safeX = 0;
    safeY = 0;
    velocityX = 0;
    velocityY = 0;
    dead = false;
    hurtEndTime = 0;
}

void vQKPlayableChar::setup(float x, float y, std::string sheetPrefix, const int* frameDurations) {
    std::string paths[10];
    // Slots 8 and 9 stay empty and are never selected; their durations are 0.
    int durations[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        paths[i] = sheetPrefix + sheetSuffixes[i] + ".png";
        durations[i] = frameDurations[i];
    }
    vQKMoreThanOneAnimationSprite::setup(x, y, vQK::kHeroFrameSize, vQK::kHeroFrameSize, paths, durations);
    // Where he starts is safe until his first key press says otherwise.
    safeX = x;
    safeY = y;
    vQKSprite::setAnimation(0, false, 0);
    vQKSprite::updateMesh();
}

void vQKPlayableChar::clear() {
    resetHero();
    vQKMoreThanOneAnimationSprite::clear();
}

void vQKPlayableChar::timedStep(float vx, float vy, float period) {
    vQKTimedStep(xPos, yPos, lastMoveTime, vx, vy, period);
}

bool vQKPlayableChar::stateOver(int sheet) const {
    return ofGetElapsedTimeMillis() > stateStartTime + kTimedStateFrames * sheetFrameDurations[sheet];
}

float vQKPlayableChar::walkPeriod() const {
    return static_cast<float>(sheetFrameDurations[HeroState::Walk]);
}

void vQKPlayableChar::setFacingVelocity(float speed) {
    // A row outside the four diagonals has no direction to move in.
    const bool facing = isFacingRow(animation);
    velocityX = facing ? speed * kFacingX[animation] : 0;
    velocityY = facing ? speed * kFacingY[animation] : 0;
}

void vQKPlayableChar::foldRowForDying() {
    // The dying sheet has only the two lower rows.
    if (animation == 2) animation = 0;
    else if (animation == 3) animation = 1;
}

void vQKPlayableChar::keyPressed(int key) {
    safeX = xPos;
    safeY = yPos;
    // Jump, Push, Hurt, Attack and Dying take no keys.
    if (!frozen) {
        if (state == HeroState::Walk) walkKeyPressed(key);
        else if (state == HeroState::Run) runKeyPressed(key);
    }
    lastKeyTime = ofGetElapsedTimeMillis();
}

void vQKPlayableChar::keyReleased(int key) {
    lastMoveTime = 0;
    // A run lasts while keys are held.
    if (state == HeroState::Run) state = HeroState::Walk;
    // The sheet stays: after a run its frame 0 shows until the next press.
    if (state == HeroState::Walk) vQKSprite::setAnimation(animation, false, 0);
    vQKSprite::updateMesh();
    lastReleasedKey = key;
}

void vQKPlayableChar::update() {
    // A timed state that ends in its step is not stepped again as its
    // successor until the next update; stamina and the idle stop read the
    // state afresh.
    switch (state) {
        case HeroState::Jump: updateJump(); break;
        case HeroState::Dying: updateDying(); break;
        case HeroState::Attack: updateAttack(); break;
        case HeroState::Hurt: updateHurt(); break;
        case HeroState::Push: updatePush(); break;
        default: break;
    }
    const int now = ofGetElapsedTimeMillis();
    if (state == HeroState::Run) updateRun(now);
    else regainStamina(now);
    // After the stamina, so a run that has just run dry stops at once.
    if (state == HeroState::Walk) updateWalk(now);
    vQKMoreThanOneAnimationSprite::update();
}

// --- Walk --------------------------------------------------------------------

void vQKPlayableChar::enterWalk() {
    state = HeroState::Walk;
    setAnimationWithSprite(animation, false, 0, HeroState::Walk);
}

void vQKPlayableChar::walkKeyPressed(int key) {
    const int elapsed = ofGetElapsedTimeMillis() - lastKeyTime;
    const bool doubleTap = key == lastReleasedKey && elapsed <= kDoubleTapMillis && stamina > 0;
    if (doubleTap) enterRun();
    const int row = rowOfKey(key);
    if (row >= 0) {
        // The sheet of the state: the run's right after a double tap.
        setAnimationWithSprite(row, true, 1, state);
        setFacingVelocity(kWalkSpeed);
        timedStep(velocityX, velocityY, walkPeriod());
    }
    // The press that starts a run is also the run's first.
    if (state == HeroState::Run) runKeyPressed(key);
    else swordOrJumpKey(key);
}

void vQKPlayableChar::updateWalk(int now) {
    if (now - lastKeyTime > kIdleStopMillis) {
        velocityX = 0;
        velocityY = 0;
    }
}

// Walk and Run both leave for Attack on the sword key and for Jump on the jump key.
bool vQKPlayableChar::swordOrJumpKey(int key) {
    if (key == kKeyAttack) enterAttack();
    else if (key == kKeyJump) enterJump();
    else return false;
    return true;
}

// --- Run ---------------------------------------------------------------------

void vQKPlayableChar::enterRun() {
    state = HeroState::Run;
    stateStartTime = ofGetElapsedTimeMillis();
    stamina -= 1;
}

void vQKPlayableChar::runKeyPressed(int key) {
    if (swordOrJumpKey(key)) return;
    const int row = rowOfKey(key);
    if (row >= 0) {
        setAnimationWithSprite(row, true, 1, HeroState::Run);
        setFacingVelocity(kRunSpeed);
        timedStep(velocityX, velocityY, walkPeriod());
    }
}

void vQKPlayableChar::updateRun(int now) {
    if (stamina <= 0) {
        // The run sheet keeps playing until the next key press.
        state = HeroState::Walk;
        staminaTimer = now;
        stamina = 0;
    } else if (now - stateStartTime > kRunStaminaPeriodMillis) {
        stamina -= 1;
        stateStartTime = now;
    }
}

// Every state but Run rests.
void vQKPlayableChar::regainStamina(int now) {
    if (staminaTimer == 0) {
        staminaTimer = now;
    } else if (now - staminaTimer > kStaminaRegenPeriodMillis) {
        stamina += 1;
        staminaTimer = now;
        if (stamina > maxStamina) stamina = maxStamina;
    }
}

// --- Jump --------------------------------------------------------------------

void vQKPlayableChar::enterJump() {
    state = HeroState::Jump;
    stateStartTime = ofGetElapsedTimeMillis();
    setAnimationWithSprite(animation, true, 1, HeroState::Jump);
    // The jump lands one velocity further on; a refused landing goes back behind the take-off.
    safeX -= velocityX;
    safeY -= velocityY;
}

void vQKPlayableChar::updateJump() {
    const int T = sheetFrameDurations[HeroState::Jump];
    const float period = static_cast<float>(static_cast<int>(T / kJumpPeriodDivisor));
    timedStep(velocityX, velocityY, period);
    // Up for two frame durations, down for the rest.
    if (ofGetElapsedTimeMillis() > stateStartTime + 2 * T) yPos += 1;
    else yPos -= 1;
    if (stateOver(HeroState::Jump)) enterWalk();
}

// --- Push --------------------------------------------------------------------

void vQKPlayableChar::startPush(bool row0, bool row1, bool row2, bool row3, vQKNPC& pushed) {
    const bool mayPush[4] = {row0, row1, row2, row3};
    if (!isFacingRow(animation) || !mayPush[animation]) return;
    state = HeroState::Push;
    stateStartTime = ofGetElapsedTimeMillis();
    setAnimationWithSprite(animation, true, 1, HeroState::Push);
    safeX -= velocityX;
    safeY -= velocityY;
    pushedObject = &pushed;
}

void vQKPlayableChar::updatePush() {
    const int T = sheetFrameDurations[HeroState::Push];
    setFacingVelocity(kPushSpeed);
    timedStep(velocityX, velocityY, static_cast<float>(T));
    // The crate keeps its own step timer, so it moves even when the hero's step only recorded the time.
    if (pushedObject) pushedObject->move(velocityX, velocityY, T);
    if (stateOver(HeroState::Push)) enterWalk();
}

// --- Hurt --------------------------------------------------------------------

void vQKPlayableChar::getAttacked(int damage, float attackerX, float attackerY) {
    if (state == HeroState::Hurt || state == HeroState::Dying) return;
    const int grace = kHurtGraceFrames * sheetFrameDurations[HeroState::Hurt];
    if (hurtEndTime != 0 && ofGetElapsedTimeMillis() <= hurtEndTime + grace) return;
    state = HeroState::Hurt;
    health -= damage;
    stateStartTime = ofGetElapsedTimeMillis();
    const bool right = attackerX >= xPos;
    const bool below = attackerY > yPos;
    const int row = right ? (below ? 1 : 2) : (below ? 0 : 3);
    setAnimationWithSprite(row, true, 1, HeroState::Hurt);
    // Away from the attacker, whom the hero now faces.
    setFacingVelocity(kKnockBackSpeed);
    timedStep(velocityX, velocityY, walkPeriod());
}

void vQKPlayableChar::updateHurt() {
    alpha = ofRandom(0.5f, 1.0f);
    vQKSprite::updateMesh();
    setFacingVelocity(kKnockBackSpeed);
    timedStep(velocityX, velocityY, walkPeriod());
    if (stateOver(HeroState::Hurt)) {
        alpha = 1;
        vQKSprite::updateMesh();
        // A hit to no health is felt to its end before the hero falls.
        if (health > 0) {
            hurtEndTime = ofGetElapsedTimeMillis();
            enterWalk();
        } else {
            enterDying();
        }
    }
}

// --- Attack ------------------------------------------------------------------

void vQKPlayableChar::enterAttack() {
    state = HeroState::Attack;
    stateStartTime = ofGetElapsedTimeMillis();
    setAnimationWithSprite(animation, true, 0, HeroState::Attack);
}

void vQKPlayableChar::updateAttack() {
    if (stateOver(HeroState::Attack)) enterWalk();
}

// --- Dying -------------------------------------------------------------------

void vQKPlayableChar::enterDying() {
    state = HeroState::Dying;
    stateStartTime = ofGetElapsedTimeMillis();
    foldRowForDying();
    setAnimationWithSprite(animation, true, 0, HeroState::Dying);
}

void vQKPlayableChar::updateDying() {
    if (stateOver(HeroState::Dying)) {
        setAnimationWithSprite(animation, false, 4, HeroState::Dying);
        dead = true;
        health = 0;
    }
}

// --- The level's verdict -----------------------------------------------------

void vQKPlayableChar::collision(bool allowed, std::string colourTokens) {
    if (colourTokens.find("black,") != std::string::npos) {
        // A pit: the hero falls where it stands, allowed or not.
        if (state != HeroState::Jump && state != HeroState::Dying) enterDying();
    } else if (!allowed) {
        xPos = safeX;
        yPos = safeY;
    }
}
