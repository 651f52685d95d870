#pragma once
// What a suite may do when the machine lacks a tool it needs (an X server,
// xdotool, ImageMagick, a GL context): on a developer's machine the case is
// skipped; under CI (the CI variable set) it fails, so a broken install
// never shows green.

#include <gtest/gtest.h>

bool qmRunningInCI();

#define QM_SKIP_UNLESS_CI(reason)                                             \
    do {                                                                      \
        if (qmRunningInCI())                                                  \
            FAIL() << (reason) << " (CI is set: a missing tool is a failure)"; \
        else                                                                  \
            GTEST_SKIP() << (reason);                                         \
    } while (0)
