#pragma once
// The numbers and names that the game, the art generator, the sound generator
// and the tests must agree on, written once so that they cannot drift apart.
// Constants only, and nothing of the kit, so that the tools include it too.

#include <string>

namespace vQK {

// A box in fractions of a sprite's frame: its left edge from the frame's
// width, its top from the frame's height, and its side from the width on both
// axes, so the box is square whatever the frame's shape.
struct BoxFactors {
    float left;
    float top;
    float side;
};
// Contact (walls, pits, crates, enemies): a small square under the feet.
constexpr BoxFactors kFootBox{0.415f, 0.69f, 0.2f};
// Nearness (talking, levers, potions): a larger square around the feet.
constexpr BoxFactors kNearBox{0.4f, 0.6f, 0.25f};

// The letter keys of a level (arrows, Return and Escape are the kit's codes).
constexpr int kKeySword = 'x';
constexpr int kKeyJump = 'z';
constexpr int kKeySpace = ' ';

// "No target": a mover's target coordinate that leaves its axis alone.
constexpr float kNoTarget = -1;

// Frame sizes of the sheets, in pixels (frames are square). Enemies and
// characters share the hero's frame and stand in it where he does: a chase
// that ends at his corner puts their feet on his.
constexpr int kHeroFrameSize = 256;
constexpr int kCharacterFrameSize = 256;
constexpr int kLoadingFrameSize = 128;

// What a sheet can be addressed with: the kit reads no picture wider or
// taller than this, so no frame is larger and no frame or row index lies
// past it; kept to these, a frame or row times the frame size stays an int.
constexpr int kLargestSheetSide = 16384;
constexpr int kLastSheetIndex = kLargestSheetSide - 1;
// The longest frame a character's line may ask for (an hour): the frame
// timer counts up to it in whole ms.
constexpr int kLongestFrameMillis = 3600000;

// The hero's eight sheets, prefix + suffix + ".png", in movement-state order
// (walk, run, jump, push, hurt, lever, attack, dying), and the frame duration
// in ms that each sheet's frame count is drawn for.
constexpr int kHeroSheetCount = 8;
constexpr const char* kHeroSheetPrefix = "Sprites/Yelbor/yelbor";
constexpr const char* kHeroSheetSuffixes[kHeroSheetCount] = {"_walk",  "_run",   "_jump",   "_push",
                                                             "_dodge", "_lever", "_attack", "_die"};
constexpr int kHeroFrameDurations[kHeroSheetCount] = {220, 220, 200, 220, 220, 230, 260, 400};

// The sound effects, by the name of their file in "Sound/" without ".mp3".
constexpr const char* kSoundSword = "sword";
constexpr const char* kSoundHeroHit = "yelbor_get_hit";
constexpr const char* kSoundDoorOpen = "door_open";
constexpr const char* kSoundPotionTake = "potion_take";
constexpr const char* kSoundMenuSelect = "menu_select";
constexpr const char* kSoundEffects[] = {kSoundSword, kSoundHeroHit, kSoundDoorOpen, kSoundPotionTake,
                                         kSoundMenuSelect};
// The name a scene's playSound takes for an effect.
inline std::string effectFile(const char* effect) { return std::string(effect) + ".mp3"; }

// The parameter line of a new game up to its slot's number: health and
// stamina 100, player point 0, the twenty story flags unset, the five counters
// 0, the first item state 2 and the other four 0. A line that stops short is
// filled in from here.
constexpr const char* kNewGameParameters =
    "100,100,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,0,0,0,0,0,2,0,0,0,0,";
inline std::string newGameParameters(int slot) { return kNewGameParameters + std::to_string(slot); }

// A save slot's file in the data folder, by the slot's number as text.
inline std::string slotFileName(const std::string& slot) { return "file" + slot + ".vqk.save"; }
inline std::string slotFileName(int slot) { return slotFileName(std::to_string(slot)); }

}  // namespace vQK
