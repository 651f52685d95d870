/*
 * Renders one note of each instrument into an Out, writing frame by frame from the note's start
 * frame. Most voices hand a per-frame lambda to render, which calls it once per output frame with
 * the seconds since the note began, so the oscillators, decays and envelopes the lambda captures
 * advance one step per frame. The voices that retune a filter every 16, 32 or 64 frames, or stop
 * partials after a set frame count, run their own loop instead. Every oscillator, filter and noise
 * source is a local of the call, so notes share no state, and noise is seeded from n.seed.
 * Sustained voices take their length from adsr.length(hold), struck ones from a fixed duration.
 */
#include "Instruments.h"

#include <algorithm>

namespace sg {

namespace {

// Renders `seconds` of a voice: f(t) gives the next sample, t seconds into
// the note.
template <typename F>
void render(const Note& n, const Out& o, double seconds, F f) {
    const long len = secToFrames(seconds);
    // The lambda is called for every frame in order, even when it ignores t, because its captured
    // generators step once per call; skipping or repeating a call would shift pitch and envelope
    // timing.
    for (long k = 0; k < len; ++k) o.put(n.start + k, f(static_cast<double>(k) / kRate));
}

// Very short linear ramp so a struck sound does not click.
inline float onset(double t, double sec = 0.0015) { return t < sec ? static_cast<float>(t / sec) : 1.0f; }

}  // namespace

void fmTone(const Note& n, const Out& o, const FmTone& tone, const Adsr& adsr, double hold) {
    Envelope env(adsr, hold);
    Decay bright(tone.brightTau), partial(tone.partialTau);
    Phasor car, mod, extra;
    // Length comes from the envelope with the hold passed in, not from n.hold, so each caller
    // picks the hold: electricPiano caps it, celesta passes n.hold unchanged.
    render(n, o, adsr.length(hold), [&](double) {
        // Velocity enters twice, here so that harder notes are brighter, and again in the output
        // gain.
        const float idx = n.velocity * (tone.brightIndex * bright.next() + tone.restIndex);
        const float m = sine(mod.step(n.freq * tone.modRatio)) * idx;
        // The modulator output is divided by kTwoPi before it is added to the carrier phase given
        // to sineTurns, so idx acts as a modulation index in radians while the phasors count in
        // turns.
        const float body = sineTurns(car.step(n.freq) + m / kTwoPi);
        // The extra partial has its own decay, so it can fade before or after the body does.
        const float over = sine(extra.step(n.freq * tone.partialRatio)) * tone.partialLevel * partial.next();
        return (body + over) * env.next() * n.velocity * tone.level;
    });
}

void electricPiano(const Note& n, const Out& o) {
    // Lower notes ring longer, as on the real thing; a faint tine on top.
    const double tau = 1.1 * std::pow(440.0 / n.freq, 0.35);
    const FmTone tone{1.0, 1.6f, 0.22, 0.25f, 7.0, 0.06f, 0.05, 0.5f};
    // Example: at 220 Hz tau is 1.1 * 2^0.35, about 1.40 s, and at 880 Hz about 0.86 s. Capping
    // the hold at four decay constants bounds how long a held note is rendered, whatever n.hold
    // says.
    fmTone(n, o, tone, Adsr{0.003, tau, 0.0, 0.25}, std::min(n.hold, tau * 4.0));
}

void celesta(const Note& n, const Out& o) {
    // A modulator at four times the note and a strong octave partial (level 0.25 against the
    // piano's 0.06) give the bell; the note's own hold is passed on unchanged.
    const FmTone tone{4.0, 1.2f, 0.08, 0.15f, 2.0, 0.25f, 0.3, 0.4f};
    fmTone(n, o, tone, Adsr{0.002, 0.9, 0.0, 0.6}, n.hold);
}

void pad(const Note& n, const Out& o) {
    const Adsr adsr{0.6, 1.0, 1.0, 0.9};
    Envelope env(adsr, n.hold);
    const double detune[3] = {-0.0046, 0.0, 0.0052};  // about 8 cents
    Phasor ph[3];
    Rng rng(n.seed);
    // (uniform + 1) * 0.5 maps a value in -1..1 into 0..1, so the three detuned saws of a note
    // start at different phases taken from its seed.
    for (auto& p : ph) p.phase = (rng.uniform() + 1.0) * 0.5;
    Svf fl, fr;
    const long len = secToFrames(adsr.length(n.hold));
    for (long k = 0; k < len; ++k) {
        const double t = static_cast<double>(k) / kRate;
        // Retuning every 64 frames keeps set() out of most frames. At 220 Hz the cutoff centres on
        // 220 * 2.5 + 500 = 1050 Hz and swings by 25%, between 787.5 and 1312.5 Hz.
        if (k % 64 == 0) {
            // A slow sweep per note keeps long chords moving.
            const double cut = (n.freq * 2.5 + 500.0) * (1.0 + 0.25 * sine(0.15 * t));
            fl.set(cut, 0.8);
            // The right filter sits 7% above the left, and each side gets a different outer saw
            // plus the centre one at 0.6, which spreads the pad across the two channels.
            fr.set(cut * 1.07, 0.8);
        }
        float s[3];
        for (int v = 0; v < 3; ++v) {
            const double f = n.freq * (1.0 + detune[v]);
            s[v] = saw(ph[v].step(f), f / kRate);
        }
        fl.process(s[0] + 0.6f * s[1]);
        fr.process(s[2] + 0.6f * s[1]);
        const float g = env.next() * n.velocity * 0.22f;
        o.put2(n.start + k, fl.low * g, fr.low * g);
    }
}

void flute(const Note& n, const Out& o) {
    const Adsr adsr{0.06, 0.4, 0.8, 0.14};
    Envelope env(adsr, n.hold);
    Decay chiffDecay(0.05);
    Phasor ph, vib;
    Rng rng(n.seed);
    Svf breath;
    // The breath noise band sits an octave above the note.
    breath.set(n.freq * 2.0, 1.5);
    render(n, o, adsr.length(n.hold), [&](double t) {
        // Vibrato grows in after the note has settled.
        const double depth = 0.004 * std::clamp((t - 0.25) / 0.4, 0.0, 1.0);
        // Depth is zero until 0.25 s and reaches 0.004 (about 7 cents) at 0.65 s; at 0.45 s it is
        // 0.002.
        const double f = n.freq * (1.0 + depth * sine(vib.step(5.2)));
        const double p = ph.step(f);
        const float tone = sine(p) + 0.14f * sine(2.0 * p) + 0.05f * sine(3.0 * p);
        breath.process(rng.uniform());
        // The breath level falls from 0.30 toward a floor of 0.05, so some breath stays under the
        // sustained tone.
        const float chiff = 0.25f * chiffDecay.next() + 0.05f;
        return (tone + breath.band * chiff) * env.next() * n.velocity * 0.4f;
    });
}

void softBass(const Note& n, const Out& o) {
    const Adsr adsr{0.006, 0.5, 0.55, 0.12};
    Envelope env(adsr, n.hold);
    Decay overtone(0.15);
    Phasor ph;
    render(n, o, adsr.length(n.hold), [&](double) {
        const double p = ph.step(n.freq);
        // Only the octave harmonic decays; the sine and triangle at the fundamental carry the
        // sustained body.
        const float s = 0.75f * sine(p) + 0.3f * triangle(p) + 0.12f * sine(2.0 * p) * overtone.next();
        return s * env.next() * n.velocity * 0.55f;
    });
}

void synthBass(const Note& n, const Out& o) {
    const Adsr adsr{0.002, 0.25, 0.7, 0.04};
    Envelope env(adsr, n.hold);
    Phasor a, sub;
    Svf f;
    const long len = secToFrames(adsr.length(n.hold));
    for (long k = 0; k < len; ++k) {
        const double t = static_cast<double>(k) / kRate;
        // Cutoff example at velocity 1: 220 + 1700 = 1920 Hz at the start, about 845 Hz after 0.09
        // s, settling toward 220 Hz. Softer notes open less.
        if (k % 16 == 0) f.set(220.0 + n.velocity * 1700.0 * std::exp(-t / 0.09), 1.6);
        // The square an octave down at half level adds weight under the saw.
        const float s = saw(a.step(n.freq), n.freq / kRate) + 0.5f * square(sub.step(n.freq * 0.5), n.freq * 0.5 / kRate);
        f.process(s);
        o.put(n.start + k, f.low * env.next() * n.velocity * 0.32f);
    }
}

void brass(const Note& n, const Out& o) {
    const Adsr adsr{0.025, 0.3, 0.8, 0.09};
    Envelope env(adsr, n.hold);
    // This second envelope shapes only the filter. It is read by time with at(t, n.hold) rather
    // than stepped, since it is only consulted every 16 frames.
    const Adsr bright{0.05, 0.25, 0.45, 0.1};
    Phasor p[3], vib;
    Svf f;
    const double detune[3] = {-0.0035, 0.0, 0.0035};
    const long len = secToFrames(adsr.length(n.hold));
    for (long k = 0; k < len; ++k) {
        const double t = static_cast<double>(k) / kRate;
        // At velocity 1 the cutoff is 6.2 times the note when bright reads 1, and 1.2 times the
        // note when it reads 0.
        if (k % 16 == 0) f.set(n.freq * (1.2 + 5.0 * n.velocity * bright.at(t, n.hold)), 0.9);
        // Vibrato depth ramps from 0 at 0.3 s to 0.003 at 0.6 s and moves all three detuned saws
        // alike.
        const double v = 1.0 + 0.003 * std::clamp((t - 0.3) / 0.3, 0.0, 1.0) * sine(vib.step(5.5));
        float s = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const double fr = n.freq * v * (1.0 + detune[i]);
            s += saw(p[i].step(fr), fr / kRate);
        }
        f.process(s);
        o.put(n.start + k, f.low * env.next() * n.velocity * 0.2f);
    }
}

void marimba(const Note& n, const Out& o) {
    // Lower bars ring longer: 330 Hz gives tau 0.32 s, 660 Hz about 0.23 s.
    const double tau = 0.32 * std::pow(330.0 / n.freq, 0.5);
    Decay body(tau), second(tau * 0.15), third(0.012), knock(0.002);
    Phasor a, b, c;
    Rng rng(n.seed);
    // The bright partials and the mallet knock are gone after a few hundredths
    // of a second; the long tail is the fundamental alone.
    const long attack = secToFrames(std::max(0.08, tau * 0.15 * 7.0));
    // With tau 0.32 s the attack window is max(0.08, 0.336) = 0.336 s and the note runs tau * 6 =
    // 1.92 s. Past the window the partials, noise and onset are skipped, so their phasors and
    // decays stop advancing.
    const long len = secToFrames(tau * 6.0);
    for (long k = 0; k < len; ++k) {
        float s = sine(a.step(n.freq)) * body.next();
        if (k < attack) {
            s += 0.3f * sine(b.step(n.freq * 4.0)) * second.next();
            s += 0.08f * sine(c.step(n.freq * 9.9)) * third.next();
            s += 0.15f * rng.uniform() * knock.next();
            // The 1.5 ms onset ramp always lies inside the attack window, which is at least 0.08 s
            // long.
            s *= onset(static_cast<double>(k) / kRate);
        }
        o.put(n.start + k, s * n.velocity * 0.45f);
    }
}

void pluck(const Note& n, const Out& o) {
    const Adsr adsr{0.002, 0.22, 0.0, 0.08};
    // Hold is capped at 0.6 s, so a long note still renders as a short pluck.
    const double hold = std::min(n.hold, 0.6);
    Envelope env(adsr, hold);
    Phasor a, b;
    Svf f;
    const long len = secToFrames(adsr.length(hold));
    for (long k = 0; k < len; ++k) {
        const double t = static_cast<double>(k) / kRate;
        // The cutoff starts at n.freq * (1.5 + 7 * velocity) and falls toward 1.5 times the note
        // with a 0.06 s time constant.
        if (k % 16 == 0) f.set(n.freq * (1.5 + 7.0 * n.velocity * std::exp(-t / 0.06)), 1.2);
        const float s = saw(a.step(n.freq), n.freq / kRate) + 0.5f * saw(b.step(n.freq * 1.003), n.freq / kRate);
        f.process(s);
        o.put(n.start + k, f.low * env.next() * n.velocity * 0.3f);
    }
}

void kick(const Note& n, const Out& o) {
    Phasor ph;
    Rng rng(n.seed);
    Decay body(0.2), click(0.003), drop(0.035);
    render(n, o, 0.5, [&](double t) {
        // Pitch falls from 48 + 110 = 158 Hz toward 48 Hz as drop decays.
        const double f = 48.0 + 110.0 * drop.next();
        float s = sine(ph.step(f)) * body.next();
        s += 0.2f * rng.uniform() * click.next();
        // Fade the last part smoothly to nothing.
        const float tail = t > 0.4 ? static_cast<float>((0.5 - t) / 0.1) : 1.0f;
        // From 0.4 s the tail falls linearly to 0 at 0.5 s, the end of the render; at 0.45 s it is
        // 0.5.
        return s * onset(t, 0.001) * tail * n.velocity * 0.9f;
    });
}

void snare(const Note& n, const Out& o) {
    Phasor ph;
    Rng rng(n.seed);
    Svf hp;
    hp.set(1200.0, 0.7);
    Decay rattle(0.09), body(0.05), drop(0.01);
    render(n, o, 0.35, [&](double t) {
        hp.process(rng.uniform());
        const float noise = hp.high * rattle.next();
        // The 185 Hz body starts 30% sharp, about 240 Hz, and drops back within about 10 ms.
        const float tone = sine(ph.step(185.0 * (1.0 + 0.3 * drop.next()))) * body.next();
        return (0.55f * noise + 0.5f * tone) * onset(t, 0.001) * n.velocity * 0.6f;
    });
}

void hat(const Note& n, const Out& o) {
    Rng rng(n.seed);
    Svf hp, bp;
    hp.set(7000.0, 0.7);
    bp.set(10000.0, 1.0);
    // An open hat rings with tau 0.12 s for 0.84 s, a closed one with tau 0.025 s for 0.175 s; the
    // render always lasts seven time constants.
    const double tau = n.hold > 0.1 ? 0.12 : 0.025;
    Decay d(tau);
    render(n, o, tau * 7.0, [&](double t) {
        hp.process(rng.uniform());
        // The band-pass is fed the high-passed noise rather than raw noise, and its output adds
        // the 10 kHz part of the hat.
        bp.process(hp.high);
        return (0.6f * hp.high + 0.4f * bp.band) * d.next() * onset(t, 0.0005) * n.velocity * 0.35f;
    });
}

void clank(const Note& n, const Out& o) {
    // Inharmonic partials of a struck pipe, with a metallic FM edge.
    Phasor c, m, p2, p3;
    Rng rng(n.seed);
    Decay edge(0.03), body(0.16), second(0.09), third(0.05), knock(0.004);
    render(n, o, 1.1, [&](double t) {
        const float idx = 2.5f * edge.next() + 0.6f;
        // The modulator at 1.414 and the partials at 2.76 and 5.4 times the note are not whole
        // multiples, which makes the pipe inharmonic; the FM index falls from 3.1 toward 0.6 as
        // edge decays.
        const float mod = sine(m.step(n.freq * 1.414)) * idx;
        float s = sineTurns(c.step(n.freq) + mod / kTwoPi) * body.next();
        s += 0.45f * sine(p2.step(n.freq * 2.76)) * second.next();
        s += 0.25f * sine(p3.step(n.freq * 5.4)) * third.next();
        s += 0.4f * rng.uniform() * knock.next();
        return s * onset(t, 0.0008) * n.velocity * 0.3f;
    });
}

void tick(const Note& n, const Out& o) {
    Phasor a, b;
    Rng rng(n.seed);
    Svf bp;
    // The knock noise is band-passed at twice the note frequency, so the block's click follows its
    // pitch.
    bp.set(n.freq * 2.0, 3.0);
    Decay wood(0.014), ring(0.006), knock(0.004);
    render(n, o, 0.1, [&](double t) {
        bp.process(rng.uniform());
        float s = sine(a.step(n.freq)) * wood.next() + 0.4f * sine(b.step(n.freq * 2.7)) * ring.next();
        s += 0.6f * bp.band * knock.next();
        return s * onset(t, 0.0005) * n.velocity * 0.4f;
    });
}

void shaker(const Note& n, const Out& o) {
    Rng rng(n.seed);
    Svf bp;
    bp.set(6500.0, 1.2);
    Decay d(0.035);
    render(n, o, 0.14, [&](double t) {
        bp.process(rng.uniform());
        // A linear 6 ms rise times the decay gives each shake a soft front instead of a click.
        const float env = static_cast<float>(std::min(t / 0.006, 1.0)) * d.next();
        return bp.band * env * n.velocity * 0.5f;
    });
}

void steam(const Note& n, const Out& o) {
    Rng rng(n.seed);
    Svf bp;
    // The attack takes 80% of the hold, so the hiss swells over nearly all of it.
    const Adsr adsr{n.hold * 0.8, 0.2, 0.6, 0.25};
    Envelope env(adsr, n.hold);
    const long len = secToFrames(adsr.length(n.hold));
    for (long k = 0; k < len; ++k) {
        const double t = static_cast<double>(k) / kRate;
        // The band centre moves from 2200 Hz at the start to 5000 Hz at the end of the hold and
        // stays there; the max with 0.01 s keeps the division finite when hold is 0.
        if (k % 32 == 0) bp.set(2200.0 + 2800.0 * std::min(t / std::max(n.hold, 0.01), 1.0), 1.1);
        bp.process(rng.uniform());
        o.put(n.start + k, bp.band * env.next() * n.velocity * 0.3f);
    }
}

void tom(const Note& n, const Out& o) {
    Phasor ph;
    Rng rng(n.seed);
    Svf lp;
    lp.set(900.0, 0.7);
    Decay body(0.28), drop(0.025), thud(0.03);
    render(n, o, 0.9, [&](double t) {
        // Pitch starts 60% above n.freq and falls to it. The tail below fades linearly from 0.75 s
        // to 0 at 0.9 s, the end of the render.
        const double f = n.freq * (1.0 + 0.6 * drop.next());
        float s = sine(ph.step(f)) * body.next();
        lp.process(rng.uniform());
        s += 0.5f * lp.low * thud.next();
        const float tail = t > 0.75 ? static_cast<float>((0.9 - t) / 0.15) : 1.0f;
        return s * onset(t, 0.001) * tail * n.velocity * 0.8f;
    });
}

}  // namespace sg
