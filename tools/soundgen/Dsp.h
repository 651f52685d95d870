#pragma once
// Building blocks of the sound generator: stereo buffers that can wrap (a
// looped track), per-note noise, oscillators, filters and the reverb/echo
// busses. Everything is deterministic: no clock, no global random state.

#include <cmath>
#include <cstdint>
#include <vector>

namespace sg {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

inline double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }
inline long secToFrames(double s) { return static_cast<long>(std::lround(s * kRate)); }

// Small xorshift generator; each voice seeds its own, so a note sounds the
// same wherever and however often it is rendered.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
    uint32_t next() { s ^= s << 13; s ^= s >> 17; s ^= s << 5; return s; }
    float uniform() { return static_cast<float>(next() >> 8) * (1.0f / 8388608.0f) - 1.0f; }  // -1..1
};
inline uint32_t hash32(uint32_t x) {
    x ^= x >> 16; x *= 0x7feb352du; x ^= x >> 15; x *= 0x846ca68bu; x ^= x >> 16;
    return x;
}

// A stereo buffer. A wrapping buffer is a loop: what is written past its end
// lands at its start, so tails ring into the beginning of the next pass.
struct Stereo {
    std::vector<float> l, r;
    bool wrap = false;
    Stereo(long frames, bool wraps) : l(frames, 0.0f), r(frames, 0.0f), wrap(wraps) {}
    long frames() const { return static_cast<long>(l.size()); }
    void add(long i, float a, float b) {
        const long n = frames();
        if (wrap) {
            while (i >= n) i -= n;
            while (i < 0) i += n;
        } else if (i < 0 || i >= n) {
            return;
        }
        l[i] += a;
        r[i] += b;
    }
};

// What the instruments write into: the dry mix and two effect sends.
struct Mix {
    Stereo dry, reverb, echo;
    Mix(long frames, bool wraps) : dry(frames, wraps), reverb(frames, wraps), echo(frames, wraps) {}
};

// Where one voice goes: gain, pan (-1 left .. 1 right) and send levels.
class Out {
public:
    Out(Mix& mix, float gain, float pan, float reverbSend, float echoSend);
    void put(long i, float s) const {
        mix_->dry.add(i, s * gl_, s * gr_);
        if (rev_ > 0.0f) mix_->reverb.add(i, s * gl_ * rev_, s * gr_ * rev_);
        if (echo_ > 0.0f) mix_->echo.add(i, s * gl_ * echo_, s * gr_ * echo_);
    }
    // A voice that makes its own stereo image; pan is ignored.
    void put2(long i, float a, float b) const {
        a *= gain_; b *= gain_;
        mix_->dry.add(i, a, b);
        if (rev_ > 0.0f) mix_->reverb.add(i, a * rev_, b * rev_);
        if (echo_ > 0.0f) mix_->echo.add(i, a * echo_, b * echo_);
    }
    Out withGain(float factor) const;

private:
    Mix* mix_;
    float gain_, gl_, gr_, rev_, echo_;
    float pan_;
};

// Band-limited oscillators on a phase of 0..1.
inline double polyBlep(double t, double dt) {
    if (t < dt) { t /= dt; return t + t - t * t - 1.0; }
    if (t > 1.0 - dt) { t = (t - 1.0) / dt; return t * t + t + t + 1.0; }
    return 0.0;
}
struct Phasor {
    double phase = 0.0;
    double step(double hz) {
        double p = phase;
        phase += hz / kRate;
        phase -= std::floor(phase);
        return p;
    }
};
// Sine of a phase in turns (any real number), from a table: the renderer
// takes millions of them.
float sineTurns(double turns);
inline float sine(double phase) { return sineTurns(phase); }
inline float saw(double phase, double dt) { return static_cast<float>(2.0 * phase - 1.0 - polyBlep(phase, dt)); }
inline float square(double phase, double dt) {
    double p2 = phase + 0.5;
    p2 -= std::floor(p2);
    double v = (phase < 0.5 ? 1.0 : -1.0) + polyBlep(phase, dt) - polyBlep(p2, dt);
    return static_cast<float>(v);
}
inline float triangle(double phase) { return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase); }

// State-variable filter (topology-preserving form): low, band and high at once.
class Svf {
public:
    void set(double hz, double q);
    void process(float x) {
        float v3 = x - ic2_;
        float v1 = a1_ * ic1_ + a2_ * v3;
        float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0f * v1 - ic1_;
        ic2_ = 2.0f * v2 - ic2_;
        low = v2;
        band = v1;
        high = x - k_ * v1 - v2;
    }
    float low = 0.0f, band = 0.0f, high = 0.0f;

private:
    float a1_ = 0.0f, a2_ = 0.0f, a3_ = 0.0f, k_ = 1.0f, ic1_ = 0.0f, ic2_ = 0.0f;
};

// Envelope values at time t (seconds) of a note held for `hold` seconds.
// Attack rises linearly, decay falls exponentially towards the sustain level,
// the release falls exponentially from wherever the note was let go.
struct Adsr {
    double attack, decay, sustain, release;
    double at(double t, double hold) const;
    // Time after which the note is inaudible (-60 dB into the release).
    double length(double hold) const { return hold + release * 6.9; }
};

// The same envelope stepped frame by frame, without an exp per frame.
class Envelope {
public:
    Envelope(const Adsr& a, double hold);
    float next() {
        float v;
        if (k_ >= holdFrames_) {
            v = static_cast<float>(released_);
            released_ *= releaseStep_;
        } else if (k_ < attackFrames_) {
            v = static_cast<float>(k_ / attackFrames_);
            released_ = v;
        } else {
            v = static_cast<float>(sustain_ + (1.0 - sustain_) * decay_);
            decay_ *= decayStep_;
            released_ = v;
        }
        ++k_;
        return v;
    }

private:
    double attackFrames_, holdFrames_, sustain_, decay_ = 1.0, decayStep_, releaseStep_;
    double released_ = 0.0;
    double k_ = 0.0;
};

// exp(-t / tau) stepped frame by frame.
class Decay {
public:
    explicit Decay(double tau) : step_(std::exp(-1.0 / (tau * kRate))) {}
    float next() {
        const double v = v_;
        v_ *= step_;
        return static_cast<float>(v);
    }

private:
    double v_ = 1.0, step_;
};

// Freeverb-style stereo reverb and a ping-pong echo. For a wrapping buffer
// they run over the loop twice and keep the second pass, so the tail of the
// end is already in the start.
void applyReverb(const Stereo& in, Stereo& out, float room, float damp);
void applyEcho(const Stereo& in, Stereo& out, double delaySec, float feedback, double toneHz);

// Sums the mix into one stereo buffer (dry + echo + reverb); the mix's own
// buffers are used up on the way.
Stereo mixDown(Mix& mix, float room, float damp, double echoSec, float echoFeedback);

// Scales from a measured level to a target level (dBFS) and bends the rare
// peaks above a knee softly under the ceiling. Memoryless, so a loop stays a
// loop.
void levelTo(Stereo& s, double measuredDb, double targetDb, double ceilingDb);
// RMS over frames louder than -50 dBFS (an effect's active part), in dBFS.
double activeRmsDb(const Stereo& s);
double peakDb(const Stereo& s);
double rmsDb(const Stereo& s);

// A clean start and end for a one-shot: short raised-cosine fades.
void fadeEdges(Stereo& s, double inSec, double outSec);

}  // namespace sg
