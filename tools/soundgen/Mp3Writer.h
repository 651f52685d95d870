#pragma once
// Writes a stereo buffer as an MP3 with the LAME tag (encoder delay and
// padding), so a decoder gives back exactly the frames that went in.

#include <string>

#include "Dsp.h"

namespace sg {

// False, with a line on stderr, when encoding or writing fails.
bool writeMp3(const std::string& path, const Stereo& pcm, float vbrQuality);

}  // namespace sg
