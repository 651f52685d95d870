#include "vQKPlayableChar.h"
