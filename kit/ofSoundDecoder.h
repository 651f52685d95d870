#pragma once
// Decoding a whole sound file into 16-bit samples. The players use it; tests
// use it to check the game's sound files.

#include <string>
#include <vector>

struct ofDecodedSound {
    std::vector<short> samples;  // interleaved by channel
    int sampleRate = 0;
    int channels = 0;
};

// Decodes a whole MP3 file (path relative to the data folder). False, with
// out left empty, when the file cannot be read or decoded.
bool ofDecodeSoundFile(const std::string& path, ofDecodedSound& out);
