// qm_soundgen NAME OUTPUT: renders one of the game's sounds into an MP3 file.
// The build runs it once per file.

#include <cstdio>
#include <cstring>
#include <string>

#include "Mp3Writer.h"
#include "Pieces.h"

namespace {

struct Entry {
    const char* name;
    sg::Stereo (*make)();
    float vbrQuality;  // LAME's VBR scale: 0 best .. 9 smallest
};

const Entry kEntries[] = {
    {"mainmenu_theme", sg::mainMenuTheme, 2.0f},
    {"tech01_theme", sg::workshopTheme, 2.0f},
    {"core_theme", sg::coreTheme, 2.0f},
    {"yard_theme", sg::yardTheme, 2.0f},
    {"sword", sg::swordSwish, 0.0f},
    {"yelbor_get_hit", sg::heroHit, 0.0f},
    {"door_open", sg::doorOpen, 0.0f},
    {"potion_take", sg::potionTake, 0.0f},
    {"menu_select", sg::menuSelect, 0.0f},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qm_soundgen NAME OUTPUT.mp3\n");
        return 2;
    }
    for (const Entry& e : kEntries) {
        if (std::strcmp(e.name, argv[1]) != 0) continue;
        const sg::Stereo pcm = e.make();
        if (!sg::writeMp3(argv[2], pcm, e.vbrQuality)) return 1;
        std::printf("soundgen: %s %.2f s, peak %.1f dBFS, rms %.1f dBFS\n", e.name,
                    static_cast<double>(pcm.frames()) / sg::kRate, sg::peakDb(pcm), sg::rmsDb(pcm));
        return 0;
    }
    std::fprintf(stderr, "soundgen: no sound named %s\n", argv[1]);
    return 2;
}
