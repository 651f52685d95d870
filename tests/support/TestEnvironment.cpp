/*
 * Treats CI as set unless it is missing, empty, "0" or "false".
 */
#include "TestEnvironment.h"

#include <cstdlib>
#include <cstring>

bool qmRunningInCI() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::strcmp(ci, "0") != 0 && std::strcmp(ci, "false") != 0;
}
