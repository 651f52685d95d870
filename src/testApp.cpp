#include "testApp.h"
