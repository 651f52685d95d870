#include "vQKNPC.h"
