#include "vQKSprite.h"
