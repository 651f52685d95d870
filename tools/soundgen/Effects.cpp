// The five effects: short, centred, a touch of room, silent at both ends.

#include <algorithm>

#include "Instruments.h"
#include "Pieces.h"

namespace sg {

namespace {

// A one-shot of `seconds`: the voices are drawn into `mix` by `draw`, then it
// gets a little room, clean edges and the effects' level.
template <typename Draw>
Stereo oneShot(double seconds, float room, Draw draw) {
    Mix mix(secToFrames(seconds), false);
    draw(mix);
    Stereo out = mixDown(mix, room, 0.5f, 0.1, 0.0f);
    // 12 ms of silence before the attack: the encoder smears a hit's noise
    // back over a granule, and with the hit at the very start that noise
    // would be the first thing heard.
    const long lead = secToFrames(0.012);
    out.l.insert(out.l.begin(), lead, 0.0f);
    out.r.insert(out.r.begin(), lead, 0.0f);
    fadeEdges(out, 0.002, 0.03);
    levelTo(out, activeRmsDb(out), kEffectRmsDb, kEffectCeilingDb);
    return out;
}

Note at(double sec, double freq, double hold, float velocity, uint32_t seed) {
    Note n;
    n.start = secToFrames(sec);
    n.freq = freq;
    n.hold = hold;
    n.velocity = velocity;
    n.seed = seed;
    return n;
}

// A short FM chime that dies within a few tenths of a second.
void chime(const Note& n, const Out& o, double tau) {
    const FmTone tone{3.0, 1.0f, 0.04, 0.2f, 1.0, 0.0f, 1.0, 1.0f};
    fmTone(n, o, tone, Adsr{0.001, tau, 0.0, tau}, tau * 5.0);
}

}  // namespace

// A practice blade through the air: band-passed noise whose pitch rises and
// falls with the swing and which crosses from left to right.
Stereo swordSwish() {
    return oneShot(0.42, 0.3f, [](Mix& mix) {
        Rng rng(7);
        Svf bp, bp2;
        const long len = secToFrames(0.38);
        for (long k = 0; k < len; ++k) {
            const double t = static_cast<double>(k) / kRate;
            const double x = t / 0.38;  // 0..1 through the swing
            if (k % 16 == 0) {
                const double hz = 600.0 + 2600.0 * std::sin(kPi * std::pow(x, 0.7));
                bp.set(hz, 3.5);
                bp2.set(hz * 1.9, 4.0);
            }
            const float nz = rng.uniform();
            bp.process(nz);
            bp2.process(nz);
            const double env = std::pow(std::sin(kPi * std::min(1.0, x * 1.6 / (x + 0.6))), 2.0) *
                               std::exp(-std::max(0.0, x - 0.35) * 3.0);
            const float s = static_cast<float>((bp.band + 0.5f * bp2.band) * env);
            const double pan = -0.6 + 1.2 * x;
            Out(mix, 1.0f, static_cast<float>(pan), 0.15f, 0.0f).put(k, s);
        }
        // The faint ring of the blade.
        Out ring(mix, 0.05f, 0.2f, 0.3f, 0.0f);
        chime(at(0.09, 3150.0, 0.1, 1.0f, 11), ring, 0.06);
    });
}

// Yelbor is hit: a body thump, a crack and a short cartoon "bonk" that falls.
Stereo heroHit() {
    return oneShot(0.4, 0.25f, [](Mix& mix) {
        const Out centre(mix, 1.0f, 0.0f, 0.1f, 0.0f);
        Rng rng(23);
        Svf hp, lp;
        hp.set(900.0, 0.7);
        lp.set(1800.0, 0.9);
        Phasor thump, bonk;
        const long len = secToFrames(0.34);
        for (long k = 0; k < len; ++k) {
            const double t = static_cast<double>(k) / kRate;
            const double on = std::min(1.0, t / 0.001);
            const double ft = 55.0 + 110.0 * std::exp(-t / 0.03);
            double s = 0.9 * std::sin(kTwoPi * thump.step(ft)) * std::exp(-t / 0.07);
            hp.process(rng.uniform());
            s += 0.6 * hp.high * std::exp(-t / 0.012);
            const double fb = 520.0 * std::pow(0.5, t / 0.16);
            lp.process(square(bonk.step(fb), fb / kRate));
            s += 0.35 * lp.low * std::min(1.0, t / 0.006) * std::exp(-t / 0.11);
            centre.put(k, static_cast<float>(s * on));
        }
    });
}

// The brass door: a latch clicks, a geared motor hums up as the door slides,
// a puff of steam, and a soft clunk as it comes to rest.
Stereo doorOpen() {
    return oneShot(0.95, 0.35f, [](Mix& mix) {
        const Out centre(mix, 1.0f, 0.0f, 0.15f, 0.0f);
        clank(at(0.0, 1100.0, 0.05, 0.5f, 3), centre);
        tick(at(0.045, 1600.0, 0.05, 0.8f, 4), centre);
        // Motor and slide.
        Rng rng(5);
        Svf lpHum, lpRumble;
        lpRumble.set(450.0, 0.7);
        Phasor hum, gear;
        const long start = secToFrames(0.07);
        const long len = secToFrames(0.68);
        for (long k = 0; k < len; ++k) {
            const double t = static_cast<double>(k) / kRate;
            const double x = t / 0.68;
            const double f = 70.0 + 45.0 * x;
            if (k % 32 == 0) lpHum.set(300.0 + 500.0 * x, 1.2);
            lpHum.process(saw(hum.step(f), f / kRate));
            lpRumble.process(rng.uniform());
            // The gear teeth: a rattle at 28 a second.
            const double teeth = 0.6 + 0.4 * std::sin(kTwoPi * gear.step(28.0));
            const double env = std::sin(kPi * x) * std::min(1.0, t / 0.04);
            const double s = (0.5 * lpHum.low + 0.6 * lpRumble.low * teeth) * env;
            centre.put(start + k, static_cast<float>(s));
        }
        const Out air(mix, 0.6f, 0.25f, 0.2f, 0.0f);
        steam(at(0.12, 0.0, 0.12, 0.7f, 6), air);
        tom(at(0.74, 85.0, 0.1, 0.7f, 7), centre.withGain(0.8f));
        clank(at(0.745, 330.0, 0.1, 0.5f, 8), centre.withGain(0.5f));
    });
}

// A potion drunk: three gulps rising in pitch, then a bright sparkle.
Stereo potionTake() {
    return oneShot(0.85, 0.4f, [](Mix& mix) {
        const Out centre(mix, 1.0f, 0.0f, 0.1f, 0.0f);
        for (int g = 0; g < 3; ++g) {
            Phasor ph;
            const long start = secToFrames(0.11 * g);
            const long len = secToFrames(0.07);
            const double base = 260.0 + 40.0 * g;
            for (long k = 0; k < len; ++k) {
                const double t = static_cast<double>(k) / kRate;
                const double f = base * (1.0 + 1.2 * t / 0.07);
                const double env = std::sin(kPi * t / 0.07);
                centre.put(start + k, static_cast<float>(0.9 * std::sin(kTwoPi * ph.step(f)) * env * env));
            }
        }
        const double notes[4] = {1046.5, 1318.5, 1568.0, 2093.0};  // C6 E6 G6 C7
        for (int i = 0; i < 4; ++i)
            chime(at(0.33 + 0.055 * i, notes[i], 0.05, 1.0f - 0.1f * i, 30 + i),
                  Out(mix, 0.45f, -0.3f + 0.2f * i, 0.35f, 0.0f), 0.09);
    });
}

// The menu's choice: a small click under a rising two-note chime.
Stereo menuSelect() {
    return oneShot(0.3, 0.3f, [](Mix& mix) {
        const Out centre(mix, 1.0f, 0.0f, 0.2f, 0.0f);
        tick(at(0.0, 2000.0, 0.02, 0.6f, 41), centre);
        chime(at(0.0, 1318.5, 0.05, 0.8f, 42), centre.withGain(0.6f), 0.05);   // E6
        chime(at(0.05, 1975.5, 0.05, 0.8f, 43), centre.withGain(0.6f), 0.06);  // B6
    });
}

}  // namespace sg
