#include "vQKMainMenu.h"
