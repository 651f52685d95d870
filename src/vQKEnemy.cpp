#include "vQKEnemy.h"
