// The kit's own readers: pictures, sounds, fonts.
#include <cstring>

#include "FuzzCheck.h"
#include "FuzzSupport.h"
#include "FuzzTargets.h"
#include "ofMain.h"
#include "ofSoundDecoder.h"

int fuzzPng(const uint8_t* data, size_t size) {
    fuzzWriteFile("in.png", data, size);
    ofImage image;
    const bool loaded = image.loadImage("in.png");
    FUZZ_CHECK(loaded == image.isAllocated());
    if (!loaded) {
        FUZZ_CHECK(image.getPixels() == nullptr && image.getWidth() == 0 && image.getHeight() == 0);
        return 0;
    }
    const int w = static_cast<int>(image.getWidth()), h = static_cast<int>(image.getHeight());
    FUZZ_CHECK(w > 0 && h > 0);
    const ofPixels& pixels = image.getPixelsRef();
    FUZZ_CHECK(pixels.size() == static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Every byte is read, so a buffer shorter than its size shows at once.
    unsigned sum = 0;
    for (size_t i = 0; i < pixels.size(); ++i) sum += pixels.getPixels()[i];
    ofImage copy(image);
    FUZZ_CHECK(copy.getWidth() == image.getWidth() && copy.getHeight() == image.getHeight());
    FUZZ_CHECK(std::memcmp(copy.getPixels(), image.getPixels(), pixels.size()) == 0);
    return static_cast<int>(sum & 0);
}

int fuzzMp3(const uint8_t* data, size_t size) {
    fuzzWriteFile("in.mp3", data, size);
    ofDecodedSound sound;
    if (!ofDecodeSoundFile("in.mp3", sound)) {
        FUZZ_CHECK(sound.samples.empty());
        return 0;
    }
    FUZZ_CHECK(sound.channels == 1 || sound.channels == 2);
    FUZZ_CHECK(sound.sampleRate > 0);
    FUZZ_CHECK(sound.samples.size() % static_cast<size_t>(sound.channels) == 0);
    return 0;
}

int fuzzFont(const uint8_t* data, size_t size) {
    // The first two bytes choose the size and the options, the rest is the face.
    FuzzInput in(data, size);
    const uint8_t options = in.byte();
    const int pointSize = in.byte() % 97;  // 0 is refused by the loader
    const std::string face = in.rest();
    fuzzWriteFile("in.ttf", face);
    ofTrueTypeFont font;
    const bool loaded = font.loadFont("in.ttf", pointSize, options & 1, options & 2, false, 0.3f,
                                      (options & 4) ? 72 : 0);
    FUZZ_CHECK(loaded == font.isLoaded());
    if (pointSize == 0) FUZZ_CHECK(!loaded);
    // Without a context nothing draws; the call must still be harmless.
    font.drawString(face.substr(0, 64), 10.0f, 20.0f);
    return 0;
}
