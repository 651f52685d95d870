// The music loops. Each is written on a bar grid; the song buffer wraps,
// so the last bars ring into the first and the loop has no seam.

#include "Pieces.h"
#include "Sequencer.h"

namespace sg {

namespace {

Stereo finish(Song& s, float room, float damp, double echoBeats, float echoFeedback) {
    Stereo out = mixDown(s.mix, room, damp, echoBeats * s.beatSec(), echoFeedback);
    levelTo(out, rmsDb(out), kMusicRmsDb, kMusicCeilingDb);
    return out;
}

}  // namespace

// Calm and warm: D major at 80 bpm, 32 bars (96 s). An electric-piano
// arpeggio and a pad carry it; a flute sings the tune, a celesta answers.
Stereo mainMenuTheme() {
    // 4 beats to the bar and 32 bars: 128 beats of 0.75 s make 96 s. Each pattern below fills
    // exactly one bar, either 8 steps of 0.5 beats or 16 of 0.25.
    Song s(80.0, 4, 32);
    const Part piano{electricPiano, 0.55f, -0.25f, 0.35f, 0.12f, 4.0f};
    const Part warm{pad, 0.4f, 0.0f, 0.5f, 0.0f, 0.0f};
    const Part bass{softBass, 0.8f, 0.0f, 0.08f, 0.0f, 3.0f};
    const Part lead{flute, 0.6f, 0.12f, 0.4f, 0.2f, 3.0f};
    const Part bells{celesta, 0.5f, 0.35f, 0.5f, 0.25f, 2.0f};
    const Part shake{shaker, 0.45f, 0.45f, 0.2f, 0.0f, 5.0f};
    const Part thump{kick, 0.3f, 0.0f, 0.05f, 0.0f, 0.0f};

    const std::string verse = "D Bm G A D F#m G A";
    const std::string bridge = "Em A F#m Bm G D/F# Em A";
    const std::string last = "D Bm G A D F#m G A7";
    // The four 8-chord lines give 32 chords, one per bar. The piano lines start at bars 0, 16 and
    // 24 so that their chord slices line up with this one.
    const std::string all = verse + " " + verse + " " + bridge + " " + last;

    s.chords(warm, 0, all, 3, 0.8f);
    s.overChords(piano, 0, 0.5, verse + " " + verse, "r f R T F T R f", 3, 0.8f);
    s.overChords(piano, 16, 0.5, bridge, "r . f R T . R f", 3, 0.75f);
    s.overChords(piano, 24, 0.5, last, "r f R T F T R f", 3, 0.75f);
    s.bassNotes(bass, 0, verse, 2, 0.8f);
    // The bass plays plain roots for the first 8 bars, then a pattern over the 24 chords from bar
    // 8 to the end.
    s.overChords(bass, 8, 0.5, verse + " " + bridge + " " + last, "b - - - - - f -", 2, 0.85f);

    // The tune, first time round.
    const std::string tune =
        "F#5 - - E5 D5 - A4 - | B4 - C#5 D5 F#5 - E5 - | D5 - - B4 G4 - B4 D5 | E5 - - D5 C#5 - - - |"
        "F#5 - - E5 D5 - A4 - | C#5 - D5 E5 F#5 - A5 - | B5 - A5 - G5 - F#5 E5 | E5 - - - - - . .";
    const std::string tuneEnd =
        "F#5 - - E5 D5 - A4 - | B4 - C#5 D5 F#5 - E5 - | D5 - - B4 G4 - B4 D5 | E5 - - D5 C#5 - - - |"
        "F#5 - - E5 D5 - A4 - | C#5 - D5 E5 A5 - F#5 - | G5 - F#5 - E5 - D5 - | E5 - - - C#5 - - -";
    const std::string bridgeTune =
        "G5 - - F#5 E5 - B4 - | C#5 - - D5 E5 - - - | F#5 - - E5 C#5 - A4 - | D5 - - C#5 B4 - F#4 - |"
        "G4 - B4 - D5 - G5 - | F#5 - - E5 F#5 - A5 - | G5 - F#5 - E5 - D5 - | E5 - - - - - . .";
    // The bells preview the tune's opening in the second and fourth bars of the intro and leave
    // the bars between empty.
    s.melody(bells, 4, 0.5, ". . . . . . . . | F#6 - - E6 D6 - A5 - | . . . . . . . . | G6 - F#6 - E6 - D6 -",
             0, 0.7f);
    // Each tune string is 8 bars of 8 half-beat steps, so the tunes at bars 8, 16 and 24 each fill
    // one 8-bar section.
    s.melody(lead, 8, 0.5, tune);
    s.melody(lead, 16, 0.5, bridgeTune);
    s.overChords(bells, 16, 0.5, bridge, "T - - - F - - -", 5, 0.5f);
    s.melody(lead, 24, 0.5, tuneEnd);
    // The bells double the closing tune with a shift of 12 at lower gain.
    s.melody(bells, 24, 0.5, tuneEnd, 12, 0.45f);

    s.drums(shake, 8, 24, 0.5, "ioixioio", 0.0, 0.9f);
    // The kick plays only in bars 8-15 and 24-31 and leaves the bridge bare, while the shaker runs
    // through bars 8-31.
    s.drums(thump, 8, 8, 0.5, "x...o...", 50.0);
    s.drums(thump, 24, 8, 0.5, "x...o...", 50.0);
    return finish(s, 0.75f, 0.35f, 0.75, 0.35f);
}

// Busy and mechanical, a little cheeky: A dorian at 120 bpm, 48 bars (96 s).
// Clockwork ticks, pipe clanks, a bouncing bass and a marimba "gear train";
// a brass tune over the top, steam between the phrases.
Stereo workshopTheme() {
    // 48 bars at 120 bpm: 192 half-second beats make 96 s.
    Song s(120.0, 4, 48);
    const Part thump{kick, 0.65f, 0.0f, 0.04f, 0.0f, 0.0f};
    const Part pipe{clank, 0.55f, 0.3f, 0.25f, 0.0f, 1.0f};
    const Part snap{snare, 0.3f, -0.1f, 0.15f, 0.0f, 1.0f};
    const Part hats{hat, 0.45f, -0.3f, 0.05f, 0.0f, 1.5f};
    const Part tickHi{tick, 0.5f, 0.5f, 0.15f, 0.0f, 0.0f};
    const Part tickLo{tick, 0.5f, -0.5f, 0.15f, 0.0f, 0.0f};
    const Part bass{synthBass, 0.8f, 0.0f, 0.05f, 0.0f, 0.0f};
    const Part gears{marimba, 0.45f, -0.35f, 0.25f, 0.08f, 2.0f};
    const Part horn{brass, 0.7f, 0.1f, 0.3f, 0.12f, 4.0f};
    const Part bells{celesta, 0.3f, 0.3f, 0.4f, 0.25f, 2.0f};
    const Part warm{pad, 0.22f, 0.0f, 0.4f, 0.0f, 0.0f};
    const Part hiss{steam, 0.3f, 0.0f, 0.35f, 0.0f, 0.0f};
    const Part drum{tom, 0.5f, -0.15f, 0.2f, 0.0f, 1.0f};

    const std::string a = "Am D Am D F G Am E";
    const std::string c = "F G Em Am F G E E";
    // Six 8-chord lines give the 48 chords, one per bar.
    const std::string all = a + " " + a + " " + c + " " + a + " " + c + " " + a;

    s.chords(warm, 0, all, 3, 0.7f);
    // Bass and marimba use 16 quarter-beat steps per bar over every chord.
    s.overChords(bass, 0, 0.25, all, "r . R . r r . R . r f . r . R .", 1, 0.9f);
    s.overChords(gears, 0, 0.25, all, "0 2 3 2 1 2 3 2 0 2 3 2 1 2 4 2", 4, 0.75f);

    // Clockwork: tick on the beat, tock between, all the way through.
    s.drums(tickHi, 0, 48, 0.25, "x...x...x...x...", 1800.0, 0.8f);
    // The tock sits on the off-beats between the ticks, lower at 1250 Hz and panned to the other
    // side.
    s.drums(tickLo, 0, 48, 0.25, "..x...x...x...x.", 1250.0, 0.7f);
    // The full kit plays bars 8-23 and 32-47; bars 0-7 and 24-31 keep only the clockwork, a kick
    // lead-in and sparse clanks.
    for (int bar : {8, 16, 32, 40}) {
        s.drums(thump, bar, 8, 0.25, "x.....x.x.......", 50.0);
        s.drums(pipe, bar, 8, 0.25, "....x.......x...", 640.0);
        s.drums(snap, bar, 8, 0.25, "....x.......x..i", 0.0, 0.7f);
        s.drums(hats, bar, 8, 0.25, "xioixioixioixioi", 0.0);
    }
    // A kick lead-in for bars 4-7, before the kit enters.
    s.drums(thump, 4, 4, 0.25, "x.......x.......", 50.0, 0.8f);
    s.drums(pipe, 24, 8, 0.25, "........x.......", 520.0, 0.8f);
    // A tom fill in bar 31 leads into the return of the kit at bar 32.
    s.drums(drum, 31, 1, 0.25, "x...x...x.x.xxxx", 110.0, 0.8f);
    // Steam starts at beat 2 of bars 7, 15, 23, 31, 39 and 47 and lasts two beats, so each hiss
    // ends with its 8-bar phrase.
    for (int bar = 7; bar < 48; bar += 8) s.note(hiss, bar * 4 + 2, 2.0, 0.0);

    const std::string tuneA =
        "A4 . C5 E5 - D5 C5 . | B4 . D5 F#5 - E5 D5 . | C5 . E5 A5 - G5 E5 . | F#5 - - E5 D5 - . . |"
        "C5 . F5 A5 - G5 F5 . | D5 . G5 B5 - A5 G5 . | E5 - A5 - G5 - E5 - | B4 - - - G#4 - - .";
    const std::string tuneC =
        "A5 - G5 F5 - C5 - . | B5 - A5 G5 - D5 - . | G5 - E5 - B4 - E5 - | A5 - - - E5 - C5 - |"
        "F5 - E5 F5 A5 - G5 F5 | G5 - F5 G5 B5 - A5 G5 | G#5 - - - E5 - - - | B4 - - - - - . .";
    s.melody(horn, 8, 0.5, tuneA);
    s.melody(horn, 16, 0.5, tuneC);
    // In bars 24-31 the bells take tuneA with a shift of 12 while the horn rests.
    s.melody(bells, 24, 0.5, tuneA, 12, 0.7f);
    s.melody(horn, 32, 0.5, tuneC);
    s.melody(horn, 40, 0.5, tuneA);
    s.melody(bells, 40, 0.5, tuneA, 12, 0.4f);
    return finish(s, 0.6f, 0.4f, 0.75, 0.3f);
}

// Tenser: C minor at 100 bpm, 40 bars (96 s). A driving bass pulse and low
// drums, a restless pluck ostinato, clanks in the dark, the brass tune with
// the leading tone pulling upwards; a Neapolitan turn in the quiet middle.
Stereo coreTheme() {
    // 100 bpm and 40 bars: 160 beats of 0.6 s make 96 s.
    Song s(100.0, 4, 40);
    const Part bass{synthBass, 0.85f, 0.0f, 0.05f, 0.0f, 0.0f};
    const Part low{tom, 0.5f, -0.1f, 0.2f, 0.0f, 1.0f};
    const Part high{tom, 0.35f, 0.25f, 0.25f, 0.0f, 1.0f};
    const Part pipe{clank, 0.6f, 0.35f, 0.4f, 0.1f, 0.0f};
    const Part clock{tick, 0.3f, -0.45f, 0.15f, 0.0f, 0.0f};
    const Part hats{hat, 0.35f, 0.3f, 0.05f, 0.0f, 1.5f};
    const Part warm{pad, 0.38f, 0.0f, 0.5f, 0.0f, 0.0f};
    const Part strum{pluck, 0.5f, -0.3f, 0.3f, 0.15f, 2.0f};
    const Part horn{brass, 0.7f, 0.1f, 0.35f, 0.15f, 4.0f};
    const Part bells{celesta, 0.32f, 0.3f, 0.5f, 0.3f, 2.0f};
    const Part hiss{steam, 0.25f, 0.0f, 0.4f, 0.0f, 0.0f};

    const std::string s1 = "Cm Cm Ab Ab Fm Fm G G";
    const std::string s3 = "Ab Bb Cm Cm Ab Bb G G";
    const std::string s4 = "Fm Fm Cm Cm Db Db G G";
    const std::string all = s1 + " " + s1 + " " + s3 + " " + s4 + " " + s1;
    // The pad plays coloured versions of the bass's 40 chords, 8 per section, with | between the
    // sections.
    const std::string padLine =
        "Cmadd9 Cmadd9 Abmaj7 Abmaj7 Fm7 Fm7 Gsus4 G | Cmadd9 Cmadd9 Abmaj7 Abmaj7 Fm7 Fm7 Gsus4 G |"
        "Abmaj7 Bb Cmadd9 Cmadd9 Abmaj7 Bb Gsus4 G | Fm7 Fm7 Cmadd9 Cmadd9 Db Db Gsus4 G |"
        "Cmadd9 Cmadd9 Abmaj7 Abmaj7 Fm7 Fm7 Gsus4 G";

    s.chords(warm, 0, padLine, 3, 0.8f);
    // The bass pulses in bars 0-23, holds roots in the quiet bars 24-31 and pulses again in bars
    // 32-39.
    s.overChords(bass, 0, 0.5, s1 + " " + s1 + " " + s3, "r r r r r r R r", 1, 0.85f);
    s.bassNotes(bass, 24, s4, 1, 0.7f);
    s.overChords(bass, 32, 0.5, s1, "r r r r r r R r", 1, 0.9f);
    s.overChords(strum, 8, 0.25, s1 + " " + s3, "0 1 2 1 3 1 2 1 0 1 2 1 3 2 1 2", 4, 0.7f);
    s.overChords(strum, 32, 0.25, s1, "0 1 2 1 3 1 2 1 0 1 2 1 3 2 1 2", 4, 0.75f);

    s.drums(clock, 0, 40, 0.25, "xioixioixioixioi", 2300.0);
    for (int bar : {0, 8, 16, 32}) {
        // Bar 0 gets only the low tom at reduced gain; the high toms and hats join from bar 8.
        // Bars 24-31 get a single low hit per bar.
        s.drums(low, bar, 8, 0.25, "x..x..x...x.x...", 62.0, bar == 0 ? 0.7f : 1.0f);
        if (bar != 0) {
            s.drums(high, bar, 8, 0.25, "......x.......xx", 98.0, 0.8f);
            s.drums(hats, bar, 8, 0.25, "..x...x...x...x.", 0.0);
        }
    }
    s.drums(low, 24, 8, 0.25, "x...............", 62.0, 0.7f);
    // A low clank on the downbeat of each even bar is answered by a higher, quieter one at beat
    // 3.5 of each odd bar, twenty of each.
    for (int bar = 0; bar < 40; bar += 2) s.note(pipe, bar * 4, 0.5, 420.0, 0.8f);
    for (int bar = 1; bar < 40; bar += 2) s.note(pipe, bar * 4 + 3.5, 0.25, 900.0, 0.45f);
    // Steam closes each 8-bar phrase, starting at beat 2 of bars 7, 15, 23, 31 and 39.
    for (int bar = 7; bar < 40; bar += 8) s.note(hiss, bar * 4 + 2, 2.0, 0.0);

    const std::string tune1 =
        "C5 - - D5 Eb5 - - D5 | C5 - G4 - - - . . | Ab4 - - Bb4 C5 - - Eb5 | Eb5 - D5 - C5 - . . |"
        "F5 - - G5 Ab5 - - G5 | F5 - C5 - - - Eb5 - | D5 - - - B4 - - - | D5 - Eb5 - D5 - B4 -";
    const std::string tune2 =
        "C6 - - Bb5 Ab5 - Eb5 - | D6 - - C6 Bb5 - F5 - | Eb6 - - D6 C6 - G5 - | C6 - - - - - . . |"
        "Ab5 - G5 - Eb5 - C5 - | Bb5 - Ab5 - F5 - D5 - | B5 - - - D6 - - - | D6 - - C6 B5 - - -";
    const std::string motif =
        "C6 . . . Ab5 . . . | G5 . . . F5 . . . | Eb5 . . . G5 . . . | C6 - - - . . . . |"
        "Db6 . . . Ab5 . . . | F5 . . . Ab5 . . . | G5 . . . B5 . . . | D6 - - - B5 - - -";
    s.melody(horn, 8, 0.5, tune1);
    // The horn plays tune2 shifted by -12, while the bells play it unshifted at half gain.
    s.melody(horn, 16, 0.5, tune2, -12);
    s.melody(bells, 16, 0.5, tune2, 0, 0.5f);
    s.melody(bells, 24, 0.5, motif);
    s.melody(horn, 32, 0.5, tune1);
    s.melody(bells, 32, 0.5, tune1, 12, 0.4f);
    return finish(s, 0.7f, 0.45f, 0.75, 0.35f);
}

// Out of doors and breezy: G major at 90 bpm, 36 bars (96 s). A plucked
// arpeggio and a pad like wind over the moor, a flute tune, the works' clock
// ticking far off behind the wall.
Stereo yardTheme() {
    // 90 bpm and 36 bars: 144 beats make 96 s.
    Song s(90.0, 4, 36);
    const Part warm{pad, 0.36f, 0.0f, 0.55f, 0.0f, 0.0f};
    const Part strum{pluck, 0.5f, -0.3f, 0.35f, 0.15f, 2.0f};
    const Part bass{softBass, 0.75f, 0.0f, 0.08f, 0.0f, 3.0f};
    const Part lead{flute, 0.6f, 0.15f, 0.45f, 0.2f, 3.0f};
    const Part bells{celesta, 0.4f, 0.35f, 0.5f, 0.25f, 2.0f};
    const Part shake{shaker, 0.35f, 0.4f, 0.2f, 0.0f, 5.0f};
    const Part clock{tick, 0.18f, -0.5f, 0.3f, 0.0f, 0.0f};
    const Part thump{kick, 0.25f, 0.0f, 0.05f, 0.0f, 0.0f};

    const std::string a = "G D/F# Em C G Bm C D";
    const std::string b = "Am D G Em Am D G D";
    const std::string tail = "C D G G";
    // Four 8-bar sections and the 4-chord tail give 36 chords, one per bar.
    const std::string all = a + " " + a + " " + b + " " + a + " " + tail;

    s.chords(warm, 0, all, 3, 0.75f);
    // The arpeggio runs over bars 0-31, then plays a sparser pattern over the 4-bar tail.
    s.overChords(strum, 0, 0.5, a + " " + a + " " + b + " " + a, "0 1 2 3 2 1 2 1", 4, 0.65f);
    s.overChords(strum, 32, 0.5, tail, "0 . 2 . 3 . . .", 4, 0.6f);
    s.bassNotes(bass, 0, a, 2, 0.75f);
    // The bass plays roots alone in bars 0-7, then the pattern over the 28 chords to the end.
    s.overChords(bass, 8, 0.5, a + " " + b + " " + a + " " + tail, "b - - - f - b -", 2, 0.8f);

    const std::string tuneA =
        "D5 - B4 - G4 - B4 D5 | F#5 - - E5 D5 - A4 - | G4 - B4 - E5 - D5 - | C5 - - - E5 - - - |"
        "D5 - B4 - G4 - A4 B4 | A4 - - F#4 D5 - - - | E5 - D5 C5 E5 - G5 - | F#5 - - - A5 - . .";
    const std::string tuneB =
        "C5 - E5 - A5 - G5 - | F#5 - E5 - D5 - - - | B4 - D5 - G5 - F#5 - | E5 - - - B4 - - - |"
        "C5 - E5 - A5 - B5 - | A5 - F#5 - D5 - E5 F#5 | G5 - - - D5 - B4 - | A4 - - - - - . .";
    const std::string tuneEnd = "E5 - - - G5 - - - | F#5 - - - A5 - - - | G5 - - - - - - - | . . . . . . . .";
    // The bells hint at the tune in the second and fourth bars of the 4-bar intro.
    s.melody(bells, 4, 0.5, ". . . . . . . . | D6 - B5 - G5 - . . | . . . . . . . . | C6 - - - D6 - - -", 0,
             0.6f);
    s.melody(lead, 8, 0.5, tuneA);
    s.melody(lead, 16, 0.5, tuneB);
    s.melody(bells, 16, 0.5, tuneB, 12, 0.35f);
    s.melody(lead, 24, 0.5, tuneA);
    s.melody(bells, 24, 0.5, tuneA, 12, 0.4f);
    s.melody(lead, 32, 0.5, tuneEnd);

    // One step per beat, so xoxo fills a bar and the clock runs through all 36 bars.
    s.drums(clock, 0, 36, 1.0, "xoxo", 2100.0);
    s.drums(shake, 8, 24, 0.5, "ioixioio", 0.0, 0.8f);
    // Kick and shaker play bars 8-31 and drop out for the 4-bar ending.
    s.drums(thump, 8, 24, 0.5, "x.......", 55.0);
    return finish(s, 0.8f, 0.35f, 0.75, 0.35f);
}

}  // namespace sg
