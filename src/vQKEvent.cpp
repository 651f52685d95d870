#include "vQKEvent.h"
