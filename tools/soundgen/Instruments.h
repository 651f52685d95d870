#pragma once
// The instruments: each renders one note into an Out. A note is where it
// starts (frame), its pitch, how long it is held and how hard it is struck;
// the seed makes its noise its own.

#include <cstdint>

#include "Dsp.h"

namespace sg {

struct Note {
    long start = 0;
    double freq = 440.0;
    double hold = 0.25;  // seconds
    float velocity = 1.0f;
    uint32_t seed = 1;
};

using Instrument = void (*)(const Note&, const Out&);

// A two-operator FM tone with one extra sine partial: the keyboards and
// bells. The modulation index falls from bright to rest after the strike.
struct FmTone {
    double modRatio;  // modulator frequency over the note's
    float brightIndex;
    double brightTau;
    float restIndex;
    double partialRatio;
    float partialLevel;
    double partialTau;
    float level;
};
void fmTone(const Note& n, const Out& o, const FmTone& tone, const Adsr& adsr, double hold);

// Pitched
void electricPiano(const Note& n, const Out& o);  // soft FM tine, warm
void celesta(const Note& n, const Out& o);        // bright bell, rings on
void pad(const Note& n, const Out& o);            // three detuned saws, slow
void flute(const Note& n, const Out& o);          // breathy sine with vibrato
void softBass(const Note& n, const Out& o);       // round sine/triangle bass
void synthBass(const Note& n, const Out& o);      // plucky filtered saw bass
void brass(const Note& n, const Out& o);          // filtered saws that open on attack
void marimba(const Note& n, const Out& o);        // wooden bar
void pluck(const Note& n, const Out& o);          // short dark saw pluck

// Struck and noisy; freq tunes where it matters
void kick(const Note& n, const Out& o);
void snare(const Note& n, const Out& o);
void hat(const Note& n, const Out& o);       // hold > 0.1 s gives an open hat
void clank(const Note& n, const Out& o);     // metal pipe knock
void tick(const Note& n, const Out& o);      // wood block; freq sets the pitch
void shaker(const Note& n, const Out& o);
void steam(const Note& n, const Out& o);     // hiss that swells over the hold
void tom(const Note& n, const Out& o);       // low drum; freq sets the pitch

}  // namespace sg
