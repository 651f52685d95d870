#include "ofSoundDecoder.h"

#include "ofUtils.h"

#include <mpg123.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include <map>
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

// Sounds read ahead (ofReadAhead), by full path, until a load takes them.
struct AheadSound {
    std::shared_ptr<ofReadAheadJob> job;
    ofReadAheadStamp stamp;
    struct Result {
        ofDecodedSound sound;
        bool ok = false;
    };
    std::shared_ptr<Result> result;
};

std::map<std::string, AheadSound>& aheadSounds() {
    static std::map<std::string, AheadSound> m;
    return m;
}

}  // namespace

std::vector<std::shared_ptr<ofReadAheadJob>> ofSoundReadAheadJobs(const std::vector<std::string>& paths) {
    auto& ahead = aheadSounds();
    ahead.clear();
    std::vector<std::shared_ptr<ofReadAheadJob>> jobs;
    for (const std::string& path : paths) {
        const std::string full = ofToDataPath(path);
        if (path.empty() || ahead.count(full)) continue;
        AheadSound entry;
        entry.stamp = ofReadAheadStampOf(full);
        entry.result = std::make_shared<AheadSound::Result>();
        std::shared_ptr<AheadSound::Result> result = entry.result;
        entry.job = std::make_shared<ofReadAheadJob>([full, result] { result->ok = decodeWhole(full, result->sound); });
        jobs.push_back(entry.job);
        ahead[full] = std::move(entry);
    }
    return jobs;
}

bool ofDecodeSoundFile(const std::string& path, ofDecodedSound& out) {
    const std::string full = ofToDataPath(path);
    auto& ahead = aheadSounds();
    auto it = ahead.find(full);
    if (it == ahead.end()) return decodeWhole(full, out);
    AheadSound entry = std::move(it->second);
    ahead.erase(it);
    entry.job->finish();
    if (entry.stamp.size < 0 || !(entry.stamp == ofReadAheadStampOf(full))) return decodeWhole(full, out);
    out = std::move(entry.result->sound);
    return entry.result->ok;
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
