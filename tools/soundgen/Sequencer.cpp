/*
 * Turns text parts into notes for a Song: note names, chord names and drum or chord-letter
 * patterns are parsed into beat positions, lengths and pitches. Every public entry point ends in
 * play, which converts beats to frames and hands one Note to the part's instrument, writing
 * through an Out strip into mix. counter_ is shared by all calls and rises once per note, so the
 * order of calls decides each note's jitter, velocity spread and seed. Any malformed token ends
 * the program through fail.
 */
#include "Sequencer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace sg {

namespace {

// Any bad token stops generation with exit status 1, so a typo in a part cannot silently drop
// notes.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "soundgen: %s\n", what.c_str());
    std::exit(1);
}

// Pitch class of a letter with its accidentals at text[pos]; pos moves on.
int pitchClass(const std::string& text, size_t& pos) {
    // Semitones above C for A..G, indexed by letter minus 'A'. For example, "Bb" gives 11 - 1 =
    // 10, and "Cb" gives (0 - 1 + 12) % 12 = 11.
    static const int kLetters[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos])));
    if (c < 'A' || c > 'G') return -1;
    int pc = kLetters[c - 'A'];
    ++pos;
    while (pos < text.size() && (text[pos] == '#' || text[pos] == 'b')) {
        pc += text[pos] == '#' ? 1 : -1;
        ++pos;
    }
    return (pc + 12) % 12;
}

}  // namespace

// Splitting on whitespace after turning '|' into spaces means bar lines never become tokens, and
// empty text gives no tokens.
std::vector<std::string> splitTokens(const std::string& text) {
    // Bar lines are only for the reader.
    std::string spaced = text;
    for (char& c : spaced)
        if (c == '|') c = ' ';
    std::vector<std::string> out;
    std::istringstream in(spaced);
    std::string t;
    while (in >> t) out.push_back(t);
    return out;
}

int parseNote(const std::string& name) {
    if (name.empty()) return -1;
    size_t pos = 0;
    const int pc = pitchClass(name, pos);
    // A letter with no octave after it is not a note.
    if (pc < 0 || pos >= name.size()) return -1;
    // "C4" gives 0 + 12 * 5 = 60, and "F#5" gives 6 + 72 = 78.
    const int octave = std::atoi(name.c_str() + pos);
    // "Cb4"/"B#4" are not used; the octave follows the letter.
    return pc + 12 * (octave + 1);
}

Chord parseChord(const std::string& name) {
    Chord c;
    size_t pos = 0;
    const int pc = pitchClass(name, pos);
    if (pc < 0) fail("bad chord " + name);
    std::string quality = name.substr(pos);
    std::string bass;
    const size_t slash = quality.find('/');
    if (slash != std::string::npos) {
        bass = quality.substr(slash + 1);
        quality = quality.substr(0, slash);
    }
    // The root always lands in 60..71, and tones are added above it.
    c.root = 60 + pc;
    if (quality.empty()) c.tones = {0, 4, 7};
    else if (quality == "m") c.tones = {0, 3, 7};
    else if (quality == "7") c.tones = {0, 4, 7, 10};
    else if (quality == "m7") c.tones = {0, 3, 7, 10};
    else if (quality == "maj7") c.tones = {0, 4, 7, 11};
    else if (quality == "add9") c.tones = {0, 4, 7, 14};
    else if (quality == "madd9") c.tones = {0, 3, 7, 14};
    else if (quality == "sus4") c.tones = {0, 5, 7};
    else if (quality == "sus2") c.tones = {0, 2, 7};
    else if (quality == "dim") c.tones = {0, 3, 6};
    else fail("bad chord " + name);
    c.bass = c.root;
    if (!bass.empty()) {
        size_t bp = 0;
        const int b = pitchClass(bass, bp);
        if (b < 0) fail("bad chord " + name);
        // Only the pitch class of the slash bass is kept, so it can sit above the root; chordTone
        // lowers it in that case.
        c.bass = 60 + b;
    }
    return c;
}

// 120 bpm in 4/4 over 8 bars gives 0.5 * 4 * 8 = 16 seconds of frames.
Song::Song(double bpm, int beatsPerBar, int bars)
    : mix(secToFrames(60.0 / bpm * beatsPerBar * bars), true), bpm_(bpm), beatsPerBar_(beatsPerBar) {}

void Song::play(const Part& p, double beat, double beats, double freq, float velocity) {
    // The low 16 bits map to -1..1, times swingMs. The next byte scales velocity into 0.94..1.0,
    // and OR-ing 1 keeps the seed odd.
    const uint32_t h = hash32(++counter_ * 2654435761u);
    const double jitter = p.swingMs * 0.001 * ((h & 0xffff) / 32768.0 - 1.0);
    const float vel = velocity * (0.94f + 0.06f * static_cast<float>((h >> 16) & 0xff) / 255.0f);
    Note n;
    n.start = secToFrames(beat * beatSec() + jitter);
    n.freq = freq;
    n.hold = beats * beatSec();
    n.velocity = vel;
    n.seed = h | 1u;
    p.play(n, Out(mix, p.gain, p.pan, p.reverb, p.echo));
}

// Positions here are absolute beats from the loop start, not bar-relative.
void Song::note(const Part& p, double beat, double beats, double freq, float velocity) {
    play(p, beat, beats, freq, velocity);
}

void Song::melody(const Part& p, int bar, double stepBeats, const std::string& text, int transpose,
                  float velocity) {
    const auto tokens = splitTokens(text);
    // Bars are 0-based, so bar 2 in 4/4 starts at beat 8.
    const double start = static_cast<double>(bar) * beatsPerBar_;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == "." || tokens[i] == "-") continue;
        const int midi = parseNote(tokens[i]);
        if (midi < 0) fail("bad note " + tokens[i]);
        size_t len = 1;
        while (i + len < tokens.size() && tokens[i + len] == "-") ++len;
        // A note is let go a little before its full length: phrasing.
        play(p, start + i * stepBeats, (len - 0.15) * stepBeats, midiToHz(midi + transpose), velocity);
    }
}

void Song::drums(const Part& p, int bar, int bars, double stepBeats, const std::string& text, double freq,
                 float velocity) {
    std::string steps;
    for (char c : text)
        if (c != ' ' && c != '|') steps += c;
    const double barBeats = beatsPerBar_;
    const size_t perPass = steps.size();
    const double passBeats = perPass * stepBeats;
    // In 4/4 over 2 bars, 16 steps of 0.25 beat make a 4-beat pass, so round(8 / 4) = 2 passes.
    const int passes = static_cast<int>(std::lround(bars * barBeats / passBeats));
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t i = 0; i < perPass; ++i) {
            float v;
            switch (steps[i]) {
                case 'x': v = 1.0f; break;
                case 'o': v = 0.6f; break;
                case 'i': v = 0.3f; break;
                // Here continue skips to the next step of the for loop, and no note is played.
                case '.': continue;
                default: fail(std::string("bad drum step ") + steps[i]);
            }
            play(p, bar * barBeats + pass * passBeats + i * stepBeats, stepBeats, freq, v * velocity);
        }
    }
}

namespace {

int chordTone(const Chord& c, char letter, int octave) {
    // For Am (root 69) at octave 3, base is 9 + 48 = 57. Digits wrap through the tones: for a
    // triad, '4' is tones[1] + 12. For D/F#, the bass 66 is above root 62, so F# drops an octave
    // below D.
    const int base = c.root - 60 + 12 * (octave + 1);
    const int n = static_cast<int>(c.tones.size());
    auto tone = [&](int idx) { return base + c.tones[idx % n] + 12 * (idx / n); };
    if (letter >= '0' && letter <= '9') return tone(letter - '0');
    const bool up = std::isupper(static_cast<unsigned char>(letter));
    const int shift = up ? 12 : 0;
    switch (std::tolower(static_cast<unsigned char>(letter))) {
        case 'r': return base + shift;
        case 't': return base + c.tones[1] + shift;
        case 'f': return base + c.tones[2] + shift;
        case 's': return base + (n > 3 ? c.tones[3] : 12) + shift;
        case 'b': return c.bass - 60 + 12 * (octave + 1) - (c.bass > c.root ? 12 : 0) + shift;
        default: fail(std::string("bad chord step ") + letter);
    }
}

}  // namespace

void Song::overChords(const Part& p, int bar, double stepBeats, const std::string& chords,
                      const std::string& pattern, int octave, float velocity) {
    const auto names = splitTokens(chords);
    const auto steps = splitTokens(pattern);
    for (size_t b = 0; b < names.size(); ++b) {
        const Chord c = parseChord(names[b]);
        const double start = static_cast<double>(bar + b) * beatsPerBar_;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i] == "." || steps[i] == "-") continue;
            size_t len = 1;
            while (i + len < steps.size() && steps[i + len] == "-") ++len;
            // Only the first character of each step token counts.
            const int midi = chordTone(c, steps[i][0], octave);
            play(p, start + i * stepBeats, (len - 0.1) * stepBeats, midiToHz(midi), velocity);
        }
    }
}

void Song::chords(const Part& p, int bar, const std::string& chords, int octave, float velocity) {
    const auto names = splitTokens(chords);
    // Repeated names merge. "C C G" holds C for 2 * 4 - 0.05 beats in 4/4, and G starts at bar + 2
    // because b jumps by run.
    for (size_t b = 0; b < names.size();) {
        // The same chord bar after bar is held, not struck again.
        size_t run = 1;
        while (b + run < names.size() && names[b + run] == names[b]) ++run;
        const Chord c = parseChord(names[b]);
        const double start = static_cast<double>(bar + b) * beatsPerBar_;
        for (int t : c.tones) {
            const int midi = c.root - 60 + 12 * (octave + 1) + t;
            play(p, start, run * beatsPerBar_ - 0.05, midiToHz(midi), velocity);
        }
        b += run;
    }
}

void Song::bassNotes(const Part& p, int bar, const std::string& chords, int octave, float velocity) {
    // A single "b" step one bar long sounds each chord's bass for 0.9 of a bar. Unlike chords,
    // equal neighbouring chords are struck again.
    overChords(p, bar, static_cast<double>(beatsPerBar_), chords, "b", octave, velocity);
}

}  // namespace sg
