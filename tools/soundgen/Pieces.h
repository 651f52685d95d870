#pragma once
// What the generator makes: three looped music tracks and five effects, each
// as a finished stereo buffer at its final level.

#include "Dsp.h"

namespace sg {

// Music sits a little under the effects: the game plays both at full volume.
constexpr double kMusicRmsDb = -20.0;
constexpr double kMusicCeilingDb = -3.0;
constexpr double kEffectRmsDb = -15.0;
// Room for the encoder: noisy effects overshoot by a decibel or two once
// decoded.
constexpr double kEffectCeilingDb = -3.0;

Stereo mainMenuTheme();
Stereo workshopTheme();
Stereo coreTheme();
Stereo yardTheme();

Stereo swordSwish();
Stereo heroHit();
Stereo doorOpen();
Stereo potionTake();
Stereo menuSelect();

}  // namespace sg
