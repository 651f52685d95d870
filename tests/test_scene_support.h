#pragma once
// Shared by the scene suites.

#include <string>

#include "vQKEnvironment.h"

// The application's order of setup steps 1 to 4, up to `setup`.
inline void runSetupSteps(vQKEnvironment& env, const std::string& descriptionName) {
    env.loadEnvironment(descriptionName);
    env.setUpEnemies();
    env.setUpTeleports();
    env.setUpEvents();
    env.setUpNPCs();
    env.finishSetUp();
}
