#include "vQKMap.h"
