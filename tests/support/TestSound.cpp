#include "TestSound.h"

std::string soundFixture(const std::string& name) { return std::string(QM_FIXTURE_DIR) + "/" + name; }
