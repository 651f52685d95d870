/*
 * Voices write through Out into a Mix of dry, reverb and echo buffers. mixDown then runs the echo,
 * feeds it into the reverb and dry busses, adds the reverb into dry and high-passes the result
 * into a new buffer. levelTo and the meters work on that result. Effects go through runOver, which
 * for a wrapping buffer plays the loop twice, so state built on the first lap rings into the start
 * of the kept second lap. The oscillator table, filter coefficients and envelopes are shared
 * helpers for the voices.
 */
#include "Dsp.h"

#include <algorithm>

namespace sg {

// Pan -1 gives a = 0, so the left gain is gain·√2 and the right is 0. Pan 0 gives a = π/4, so each
// side gets gain·0.707·√2 = gain. The sum of the squares stays at 2·gain².
Out::Out(Mix& mix, float gain, float pan, float reverbSend, float echoSend)
    : mix_(&mix), gain_(gain), rev_(reverbSend), echo_(echoSend), pan_(pan) {
    // Constant power, with the centre at unity gain.
    const double a = (pan + 1.0) * kPi / 4.0;
    gl_ = static_cast<float>(gain * std::cos(a) * std::sqrt(2.0));
    gr_ = static_cast<float>(gain * std::sin(a) * std::sqrt(2.0));
}

// Rebuilt from the stored pan rather than by scaling gl_ and gr_, so the pan law is applied
// afresh.
Out Out::withGain(float factor) const { return Out(*mix_, gain_ * factor, pan_, rev_, echo_); }

void Svf::set(double hz, double q) {
    // The 0.45·rate ceiling keeps tan's argument below 0.45π, so g stays finite; q must be
    // non-zero because k is its reciprocal.
    hz = std::clamp(hz, 10.0, kRate * 0.45);
    const double g = std::tan(kPi * hz / kRate);
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    a1_ = static_cast<float>(a1);
    a2_ = static_cast<float>(g * a1);
    a3_ = static_cast<float>(g * g * a1);
    k_ = static_cast<float>(k);
}

// The table has one extra entry (sin 2π) so table[i + 1] exists for the last cell. The clamp
// catches x rounding up to kSize. For example, turns 1.25 gives x = 1024, which is table[1024] =
// 1.
float sineTurns(double turns) {
    constexpr int kSize = 4096;
    static const std::vector<float> table = [] {
        std::vector<float> t(kSize + 1);
        for (int i = 0; i <= kSize; ++i) t[i] = static_cast<float>(std::sin(kTwoPi * i / kSize));
        return t;
    }();
    const double x = (turns - std::floor(turns)) * kSize;
    int i = static_cast<int>(x);
    if (i >= kSize) i = kSize - 1;
    const float f = static_cast<float>(x - i);
    return table[i] + (table[i + 1] - table[i]) * f;
}

// The attack is at least one frame so next() never divides by zero. Each decay step is the
// per-frame factor exp(-1/(decay·rate)), so after `decay` seconds it has fallen by e⁻¹.
Envelope::Envelope(const Adsr& a, double hold)
    : attackFrames_(std::max(1.0, a.attack * kRate)),
      holdFrames_(hold * kRate),
      sustain_(a.sustain),
      decayStep_(std::exp(-1.0 / (a.decay * kRate))),
      releaseStep_(std::exp(-1.0 / (a.release * kRate))) {}

// Attack, decay and release must be non-zero. With attack 0.01, decay 0.1 and sustain 0.5, t =
// 0.11 gives 0.5 + 0.5·e⁻¹ ≈ 0.684.
double Adsr::at(double t, double hold) const {
    auto held = [this](double u) {
        if (u < attack) return u / attack;
        return sustain + (1.0 - sustain) * std::exp(-(u - attack) / decay);
    };
    if (t < 0.0) return 0.0;
    if (t < hold) return held(t);
    return held(hold) * std::exp(-(t - hold) / release);
}

namespace {

// Runs a per-sample process over the input: once for a one-shot, twice
// around a loop with only the second pass kept.
template <typename Step>
void runOver(const Stereo& in, Stereo& out, Step step) {
    // The step's state persists between laps; the output is added to `out`, not assigned.
    const long n = in.frames();
    const int laps = in.wrap ? 2 : 1;
    for (int lap = 0; lap < laps; ++lap) {
        const bool keep = lap == laps - 1;
        for (long i = 0; i < n; ++i) {
            float l, r;
            step(in.l[i], in.r[i], l, r);
            if (keep) {
                out.l[i] += l;
                out.r[i] += r;
            }
        }
    }
}

class Comb {
public:
    explicit Comb(int size) : buf_(size, 0.0f) {}
    // Returns the sample delayed by the buffer size. The feedback passes through a one-pole
    // lowpass, where damp 0 means no damping.
    float process(float x, float feedback, float damp) {
        float y = buf_[pos_];
        store_ = y * (1.0f - damp) + store_ * damp;
        buf_[pos_] = x + store_ * feedback;
        if (++pos_ == static_cast<int>(buf_.size())) pos_ = 0;
        return y;
    }

private:
    std::vector<float> buf_;
    int pos_ = 0;
    float store_ = 0.0f;
};

class Allpass {
public:
    explicit Allpass(int size) : buf_(size, 0.0f) {}
    float process(float x) {
        float b = buf_[pos_];
        buf_[pos_] = x + b * 0.5f;
        if (++pos_ == static_cast<int>(buf_.size())) pos_ = 0;
        return b - x;
    }

private:
    std::vector<float> buf_;
    int pos_ = 0;
};

}  // namespace

void applyReverb(const Stereo& in, Stereo& out, float room, float damp) {
    static const int kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int kAllpasses[4] = {556, 441, 341, 225};
    const int spread = 23;
    std::vector<Comb> cl, cr;
    std::vector<Allpass> al, ar;
    for (int c : kCombs) { cl.emplace_back(c); cr.emplace_back(c + spread); }
    for (int a : kAllpasses) { al.emplace_back(a); ar.emplace_back(a + spread); }
    // Room 0..1 maps the comb feedback to 0.7..0.98.
    const float feedback = room * 0.28f + 0.7f;
    runOver(in, out, [&](float xl, float xr, float& yl, float& yr) {
        // Both channels are summed to mono and scaled down, because eight comb outputs add up per
        // side.
        const float x = (xl + xr) * 0.015f;
        float sl = 0.0f, sr = 0.0f;
        for (size_t k = 0; k < cl.size(); ++k) {
            sl += cl[k].process(x, feedback, damp);
            sr += cr[k].process(x, feedback, damp);
        }
        for (size_t k = 0; k < al.size(); ++k) {
            sl = al[k].process(sl);
            sr = ar[k].process(sr);
        }
        yl = sl;
        yr = sr;
    });
}

void applyEcho(const Stereo& in, Stereo& out, double delaySec, float feedback, double toneHz) {
    // The delay is rounded to whole frames, at least 1; 0.25 s gives 11025 frames.
    const int d = std::max(1, static_cast<int>(std::lround(delaySec * kRate)));
    std::vector<float> bl(d, 0.0f), br(d, 0.0f);
    int pos = 0;
    const float a = static_cast<float>(1.0 - std::exp(-kTwoPi * toneHz / kRate));
    float lpL = 0.0f, lpR = 0.0f;
    runOver(in, out, [&](float xl, float xr, float& yl, float& yr) {
        // Ping-pong: each repeat crosses to the other side, a little darker.
        yl = bl[pos];
        yr = br[pos];
        lpL += a * (yl - lpL);
        lpR += a * (yr - lpR);
        // Input enters only the left line. The first repeat plays left at d, then is filtered into
        // the right line to play at 2d, and back to the left at 3d.
        bl[pos] = (xl + xr) * 0.5f + lpR * feedback;
        br[pos] = lpL * feedback;
        if (++pos == d) pos = 0;
    });
}

Stereo mixDown(Mix& mix, float room, float damp, double echoSec, float echoFeedback) {
    // Summed in place: a track's buffers are large.
    const long n = mix.dry.frames();
    Stereo scratch(n, mix.dry.wrap);
    applyEcho(mix.echo, scratch, echoSec, echoFeedback, 3500.0);
    for (long i = 0; i < n; ++i) {
        // The echo is sent into the reverb bus at 0.3 before the reverb runs, so the echo must
        // come first.
        mix.reverb.l[i] += scratch.l[i] * 0.3f;
        mix.reverb.r[i] += scratch.r[i] * 0.3f;
        mix.dry.l[i] += scratch.l[i];
        mix.dry.r[i] += scratch.r[i];
    }
    applyReverb(mix.reverb, mix.dry, room, damp);
    // Struck drums leave a little offset behind; a gentle high-pass at 12 Hz
    // takes it out.
    std::fill(scratch.l.begin(), scratch.l.end(), 0.0f);
    std::fill(scratch.r.begin(), scratch.r.end(), 0.0f);
    // a = exp(-2π·12/44100) ≈ 0.9983, a one-pole high-pass: y = a·(y + x − previous x).
    const float a = static_cast<float>(std::exp(-kTwoPi * 12.0 / kRate));
    float xl = 0.0f, xr = 0.0f, yl = 0.0f, yr = 0.0f;
    runOver(mix.dry, scratch, [&](float inL, float inR, float& l, float& r) {
        yl = a * (yl + inL - xl);
        yr = a * (yr + inR - xr);
        xl = inL;
        xr = inR;
        l = yl;
        r = yr;
    });
    return scratch;
}

void levelTo(Stereo& s, double measuredDb, double targetDb, double ceilingDb) {
    // Measuring -20 with a target of -14 gives a gain of 10^(6/20) ≈ 2. A ceiling of -1 dB is
    // about 0.891 with the knee at 0.713, and tanh keeps the bent peaks under the ceiling.
    const float gain = static_cast<float>(std::pow(10.0, (targetDb - measuredDb) / 20.0));
    const float ceiling = static_cast<float>(std::pow(10.0, ceilingDb / 20.0));
    const float knee = ceiling * 0.8f;
    auto bend = [&](float x) {
        x *= gain;
        const float m = std::fabs(x);
        if (m <= knee) return x;
        const float room = ceiling - knee;
        const float y = knee + room * std::tanh((m - knee) / room);
        return x < 0 ? -y : y;
    };
    for (long i = 0; i < s.frames(); ++i) {
        s.l[i] = bend(s.l[i]);
        s.r[i] = bend(s.r[i]);
    }
}

// Silence is floored at 1e-12, which reads as -240 dB.
static double toDb(double v) { return 20.0 * std::log10(std::max(v, 1e-12)); }

double peakDb(const Stereo& s) {
    float m = 0.0f;
    for (long i = 0; i < s.frames(); ++i) m = std::max({m, std::fabs(s.l[i]), std::fabs(s.r[i])});
    return toDb(m);
}

double rmsDb(const Stereo& s) {
    double sum = 0.0;
    for (long i = 0; i < s.frames(); ++i) sum += s.l[i] * s.l[i] + s.r[i] * s.r[i];
    // max(1, frames) keeps an empty buffer from dividing by zero.
    return toDb(std::sqrt(sum / (2.0 * std::max(1L, s.frames()))));
}

double activeRmsDb(const Stereo& s) {
    // Measured in 10 ms blocks, so the silent ends of a short effect do not
    // count.
    const long block = kRate / 100;
    double sum = 0.0;
    long count = 0;
    for (long b = 0; b + block <= s.frames(); b += block) {
        double e = 0.0;
        for (long i = b; i < b + block; ++i) e += s.l[i] * s.l[i] + s.r[i] * s.r[i];
        if (toDb(std::sqrt(e / (2.0 * block))) > -50.0) {
            sum += e;
            count += 2 * block;
        }
    }
    return count ? toDb(std::sqrt(sum / count)) : -120.0;
}

void fadeEdges(Stereo& s, double inSec, double outSec) {
    const long n = s.frames();
    // Fades are clamped to the length; if they overlap, their gains multiply. The first and last
    // frames get gain 0.
    const long fi = std::min(n, secToFrames(inSec));
    const long fo = std::min(n, secToFrames(outSec));
    for (long i = 0; i < fi; ++i) {
        const float g = static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / fi));
        s.l[i] *= g;
        s.r[i] *= g;
    }
    for (long k = 0; k < fo; ++k) {
        const long i = n - 1 - k;
        const float g = static_cast<float>(0.5 - 0.5 * std::cos(kPi * k / fo));
        s.l[i] *= g;
        s.r[i] *= g;
    }
}

}  // namespace sg
