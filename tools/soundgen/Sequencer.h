#pragma once
// A pattern sequencer on a bar grid. Parts are written as text, one token a
// step: note names ("C4", "F#5", "Bb3"), "." a rest, "-" holds the note
// before; drum lines use one character a step ("x" full, "o" softer, "i"
// ghost, "." nothing). Chord lines name one chord a bar ("Am", "D7", "F#m",
// "Asus4", "D/F#") and patterns over them use chord letters: "b" the bass
// note, "r" root, "t" third, "f" fifth, "s" the fourth chord tone (or the
// octave), upper case an octave higher, digits the n-th tone counted up
// through the octaves. "|" marks bars for the reader only.

#include <string>
#include <vector>

#include "Dsp.h"
#include "Instruments.h"

namespace sg {

struct Chord {
    int root = 60;            // MIDI note of the root in octave 4
    int bass = 60;            // the bass note (the root unless a slash chord)
    std::vector<int> tones;   // semitones above the root, ascending
};
Chord parseChord(const std::string& name);
int parseNote(const std::string& name);  // "C4" = 60; -1 when not a note

// One instrument on one mixer strip.
struct Part {
    Instrument play;
    float gain = 1.0f;
    float pan = 0.0f;
    float reverb = 0.0f;
    float echo = 0.0f;
    float swingMs = 0.0f;  // timing spread, played a little loose
};

class Song {
public:
    // A loop of whole bars; notes that ring past the end sound at the start.
    Song(double bpm, int beatsPerBar, int bars);

    long frames() const { return mix.dry.frames(); }
    double beatSec() const { return 60.0 / bpm_; }

    // Notes from bar `bar` (0-based), each token `stepBeats` long.
    void melody(const Part& p, int bar, double stepBeats, const std::string& text, int transpose = 0,
                float velocity = 1.0f);
    void drums(const Part& p, int bar, int bars, double stepBeats, const std::string& text, double freq,
               float velocity = 1.0f);
    // A pattern over a chord line: the pattern is repeated once per chord.
    void overChords(const Part& p, int bar, double stepBeats, const std::string& chords,
                    const std::string& pattern, int octave, float velocity = 1.0f);
    // Sustained chords, one a bar, voiced from `octave` upwards.
    void chords(const Part& p, int bar, const std::string& chords, int octave, float velocity = 1.0f);
    // The bass note of each chord, held for the bar.
    void bassNotes(const Part& p, int bar, const std::string& chords, int octave, float velocity = 1.0f);
    // One note of any length at a beat position.
    void note(const Part& p, double beat, double beats, double freq, float velocity = 1.0f);

    Mix mix;

private:
    void play(const Part& p, double beat, double beats, double freq, float velocity);
    double bpm_;
    int beatsPerBar_;
    uint32_t counter_ = 0;
};

std::vector<std::string> splitTokens(const std::string& text);

}  // namespace sg
