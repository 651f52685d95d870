#include "vQKMenuItem.h"
