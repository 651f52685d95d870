#include "vQKEnvironment.h"
