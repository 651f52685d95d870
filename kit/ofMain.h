#pragma once
// Everything the game uses of the kit.

#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofCamera.h"
#include "ofFileUtils.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofMesh.h"
#include "ofPixels.h"
#include "ofSoundPlayer.h"
#include "ofTexture.h"
#include "ofTrueTypeFont.h"
#include "ofTypes.h"
#include "ofUtils.h"
#include "ofVbo.h"
