#pragma once
// The fuzz bodies: one per reader of outside data. Each takes one input,
// runs the reader over it the way the game does and aborts when the reader's
// own promise is broken. The libFuzzer mains and the regression suite call
// the same bodies.
#include <cstddef>
#include <cstdint>

struct FuzzTarget {
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

int fuzzPng(const uint8_t* data, size_t size);
int fuzzMp3(const uint8_t* data, size_t size);
int fuzzFont(const uint8_t* data, size_t size);
int fuzzSceneDescription(const uint8_t* data, size_t size);
int fuzzCaptionScript(const uint8_t* data, size_t size);
int fuzzLevelSetup(const uint8_t* data, size_t size);
int fuzzMapScript(const uint8_t* data, size_t size);
int fuzzParameters(const uint8_t* data, size_t size);
int fuzzCollision(const uint8_t* data, size_t size);
int fuzzOptions(const uint8_t* data, size_t size);
int fuzzSaveSlot(const uint8_t* data, size_t size);

// Every body by the name of its folder in the corpora and regression cases.
const FuzzTarget* fuzzTargets(size_t& count);
const FuzzTarget* findFuzzTarget(const char* name);
