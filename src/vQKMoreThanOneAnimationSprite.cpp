#include "vQKMoreThanOneAnimationSprite.h"
