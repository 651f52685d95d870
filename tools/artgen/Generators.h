#pragma once
// One generator per kind of picture; each writes its sheets through the output.

#include "Art.h"

namespace art {

void drawHero(Output& out);   // Yelbor's eight sheets
void drawCast(Output& out);   // the talking characters
void drawSlime(Output& out);  // the slime enemy
void drawProps(Output& out);  // crate, door, door switch, potion
void drawHud(Output& out);    // loading picture, HUD bars and icons, text box
void drawMenu(Output& out);   // main menu background, title and pages

}  // namespace art
