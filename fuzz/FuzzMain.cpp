// One libFuzzer executable per body: QM_FUZZ_BODY names it.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzSilenceConsole();
    fuzzDataFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return QM_FUZZ_BODY(data, size); }
