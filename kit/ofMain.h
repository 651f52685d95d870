#pragma once
// Everything the game uses of the kit.

#include "ofUtils.h"
#include "ofFileUtils.h"
#if __has_include("ofGraphics.h")
#include "ofGraphics.h"
#endif
#if __has_include("ofImage.h")
#include "ofImage.h"
#endif
#if __has_include("ofVbo.h")
#include "ofVbo.h"
#endif
#if __has_include("ofCamera.h")
#include "ofCamera.h"
#endif
#if __has_include("ofTrueTypeFont.h")
#include "ofTrueTypeFont.h"
#endif
#if __has_include("ofSoundPlayer.h")
#include "ofSoundPlayer.h"
#endif
#if __has_include("ofAppRunner.h")
#include "ofAppRunner.h"
#endif
