#pragma once
// A scene's setup steps in the application's order, run in one go (the
// application spreads them over the loading screen's updates). Header only,
// so that the fuzz bodies, which do not link the test support, run the same
// steps.

#include <string>

// loadEnvironment, setUpEnemies, setUpTeleports, setUpEvents, setUpNPCs and
// finishSetUp, up to `setup`. A template because the steps are not virtual:
// a level runs its own, a bare scene the scene's.
template <class Scene>
void runSetupSteps(Scene& scene, const std::string& descriptionName) {
    scene.loadEnvironment(descriptionName);
    scene.setUpEnemies();
    scene.setUpTeleports();
    scene.setUpEvents();
    scene.setUpNPCs();
    scene.finishSetUp();
}
