#pragma once
// Sound fixtures the build makes (tones by sox, encoded by lame): 44100 Hz,
// half full scale. "tone440_1s.mp3" (mono, 1 s, whole cycles, so it loops
// without a seam), "beep880_200ms.mp3" (mono, 0.2 s), "stereo_440_660.mp3"
// (440 Hz left, 660 Hz right, 0.5 s).

#include <string>
#include <vector>

// Absolute path of a fixture; the kit's loaders take it as it is.
std::string soundFixture(const std::string& name);
// A fixture's bytes, to write into a test's data folder.
std::string soundFixtureBytes(const std::string& name);
// The loudest sample of a mix, either sign.
float mixPeak(const std::vector<float>& mix);
