/*
 * Locates sound fixtures under QM_FIXTURE_DIR, reads their bytes whole, and measures a mix's peak.
 */
#include "TestSound.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

std::string soundFixture(const std::string& name) { return std::string(QM_FIXTURE_DIR) + "/" + name; }

std::string soundFixtureBytes(const std::string& name) {
    std::ifstream in(soundFixture(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

float mixPeak(const std::vector<float>& mix) {
    // Starts at 0, so an empty mix gives 0.
    float p = 0.0f;
    for (float v : mix) p = std::max(p, std::fabs(v));
    return p;
}
