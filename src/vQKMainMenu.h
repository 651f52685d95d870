#pragma once
// The main menu: a scene whose items are its pages and entries.

#include "vQKEnvironment.h"

class vQKMainMenu : public vQKEnvironment {
};
