#pragma once
// A suite whose tests share one offscreen 1024 x 768 context, made once for
// the suite rather than per test, with alpha blending on as the game draws.
// `headless` is false when no context could be made; a suite that skips
// then goes through QM_SKIP_UNLESS_CI, so that under CI it fails instead.

#include <gtest/gtest.h>

#include "TestEnvironment.h"
#include "ofHeadless.h"
#include "ofMain.h"

class OffscreenSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        headless = ofHeadlessBegin(1024, 768);
        if (headless) ofEnableAlphaBlending();
    }
    static void TearDownTestSuite() {
        if (headless) ofHeadlessEnd();
        headless = false;
    }
    inline static bool headless = false;
};
