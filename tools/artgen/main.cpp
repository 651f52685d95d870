// The art generator: draws every picture the game loads into the built data
// folder, and a contact sheet of each into the preview folder.
//   qm_artgen DATA_DIR PREVIEW_DIR FONT_FILE

#include <cstdio>

#include "Art.h"
#include "Generators.h"
#include "Level.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DATA_DIR PREVIEW_DIR FONT_FILE\n", argv[0]);
        return 2;
    }
    if (!art::Font::load(argv[3])) {
        std::fprintf(stderr, "artgen: cannot load the font %s\n", argv[3]);
        return 1;
    }
    art::Output out(argv[1], argv[2]);
    art::drawHero(out);
    art::drawCast(out);
    art::drawSlime(out);
    art::drawProps(out);
    art::drawHud(out);
    art::drawMenu(out);
    const bool levels = art::drawLevels(out, QM_ARTGEN_LEVELS_DIR, argv[2]);
    const bool ok = out.finish();
    art::Font::release();
    if (!ok || !levels) return 1;
    std::printf("artgen: %d pictures\n", out.count());
    return 0;
}
