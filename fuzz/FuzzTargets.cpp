/*
 * Maps each body's corpus folder name to its function; fuzzTargets hands out the whole table with
 * its size, and findFuzzTarget returns the entry whose name matches exactly, or null.
 */
#include "FuzzTargets.h"

#include <cstring>

namespace {

const FuzzTarget kTargets[] = {
    {"png", fuzzPng},
    {"mp3", fuzzMp3},
    {"font", fuzzFont},
    {"scene_description", fuzzSceneDescription},
    {"caption_script", fuzzCaptionScript},
    {"level_setup", fuzzLevelSetup},
    {"map_script", fuzzMapScript},
    {"parameters", fuzzParameters},
    {"collision", fuzzCollision},
    {"options", fuzzOptions},
    {"save_slot", fuzzSaveSlot},
};

}  // namespace

const FuzzTarget* fuzzTargets(size_t& count) {
    // Taken from the array itself, so a new entry counts without further change.
    count = sizeof kTargets / sizeof kTargets[0];
    return kTargets;
}

const FuzzTarget* findFuzzTarget(const char* name) {
    for (const FuzzTarget& t : kTargets)
        if (std::strcmp(t.name, name) == 0) return &t;
    return nullptr;
}
