#include "ofSoundDecoder.h"

#include "ofUtils.h"

#include <mpg123.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include <memory>

#include "ofReadAhead.h"

namespace {

// One mpg123 handle per decode; closed on every path out.
struct Mpg123Handle {
    mpg123_handle* mh = nullptr;
    bool opened = false;
    ~Mpg123Handle() {
        if (!mh) return;
        if (opened) mpg123_close(mh);
        mpg123_delete(mh);
    }
};

bool initMpg123() {
    static const bool ok = mpg123_init() == MPG123_OK;
    return ok;
}

}  // namespace

namespace {

bool decodeWhole(const std::string& full, ofDecodedSound& out);

// Sounds read ahead (ofReadAhead) until a load takes them.
struct DecodedSound {
    ofDecodedSound sound;
    bool ok = false;
};

ofReadAheadCache<DecodedSound>& aheadSounds() {
    static ofReadAheadCache<DecodedSound> cache(
        [](const std::string& full, DecodedSound& into) { into.ok = decodeWhole(full, into.sound); });
    return cache;
}

}  // namespace

std::vector<std::shared_ptr<ofReadAheadJob>> ofSoundReadAheadJobs(const std::vector<std::string>& paths) {
    return aheadSounds().start(paths);
}

bool ofDecodeSoundFile(const std::string& path, ofDecodedSound& out) {
    const std::string full = ofToDataPath(path);
    std::shared_ptr<DecodedSound> ahead = aheadSounds().take(full);
    if (!ahead) return decodeWhole(full, out);
    out = std::move(ahead->sound);
    return ahead->ok;
}

namespace {

bool decodeWhole(const std::string& full, ofDecodedSound& out) {
    out = ofDecodedSound();
    if (!initMpg123()) return false;

    Mpg123Handle h;
    int err = MPG123_OK;
    h.mh = mpg123_new(nullptr, &err);
    if (!h.mh) return false;
    // The caller reports failures in its own words.
    mpg123_param(h.mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Gapless is mpg123's default; ask for it anyway, a looped track depends on it.
    mpg123_param(h.mh, MPG123_ADD_FLAGS, MPG123_GAPLESS, 0);

    // One output encoding at the file's own rate and channels: no resampling,
    // and a format change mid-stream is refused instead of mixed.
    mpg123_format_none(h.mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(h.mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

    if (mpg123_open(h.mh, full.c_str()) != MPG123_OK) return false;
    h.opened = true;

    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(h.mh, &rate, &channels, &encoding) != MPG123_OK) return false;
    if (encoding != MPG123_ENC_SIGNED_16 || (channels != 1 && channels != 2)) return false;

    std::vector<short> samples;
    // The length comes from the file's own header, which may lie: reserve no
    // more than its bytes can decode to (MP3 packs at most about 48 samples a
    // byte), the vector grows past that if it must.
    const off_t length = mpg123_length(h.mh);  // frames, when known
    struct stat st;
    if (length > 0 && ::stat(full.c_str(), &st) == 0) {
        const unsigned long long claimed = static_cast<unsigned long long>(length) * channels;
        const unsigned long long plausible = static_cast<unsigned long long>(st.st_size) * 64;
        samples.reserve(static_cast<size_t>(std::min(claimed, plausible)));
    }

    short chunk[8192];
    for (;;) {
        size_t done = 0;
        err = mpg123_read(h.mh, reinterpret_cast<unsigned char*>(chunk), sizeof chunk, &done);
        samples.insert(samples.end(), chunk, chunk + done / sizeof(short));
        if (err == MPG123_DONE) break;
        if (err == MPG123_NEW_FORMAT) {
            long r = 0;
            int c = 0, e = 0;
            mpg123_getformat(h.mh, &r, &c, &e);
            if (r != rate || c != channels || e != encoding) return false;
            continue;
        }
        if (err != MPG123_OK) return false;
    }
    if (samples.empty() || samples.size() % channels != 0) return false;

    out.samples.swap(samples);
    out.sampleRate = static_cast<int>(rate);
    out.channels = channels;
    return true;
}

}  // namespace
