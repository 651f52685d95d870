/*
 * Runs the main menu as a scene of up to ten pictures built from MENUITEM lines. page holds the
 * index of the page picture on show, and selectedEntry holds the frame lit on it. Keys move
 * selectedEntry around a ring of entryCount entries and copy it into that picture's frame. Return
 * hands it to choose, which opens a page, changes an option, leaves a pending action for the
 * application, or quits. update fades the open page in and the others out, and draw runs the open
 * page's caption script over the pictures.
 */
#include "vQKMainMenu.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "vQKConstants.h"

const char* const vQKMainMenu::creditsAddress = "https://quillmoor.example.org/credits";
const char* const vQKMainMenu::optionsFile = "options.vqk";

namespace {

// Fields of a MENUITEM line, counted from 0.
constexpr size_t kMenuItemFields = 7;

const char* truth(bool value) { return value ? "TRUE" : "FALSE"; }

}  // namespace

vQKMainMenu::vQKMainMenu() : selectedEntry(1), page(MainPage), entryCount(5) {}

vQKMainMenu::~vQKMainMenu() = default;

void vQKMainMenu::setUpNPCs() {
    // Slot i takes npcLines[i]. Fields 1 to 6 are read as a flag, two positions, width, height and
    // the sheet path, in the order the vQKMenuItem constructor takes them.
    for (int i = 0; i < itemCount; ++i) {
        const std::string& line = npcLines[static_cast<size_t>(i)];
        if (line == "NONE") continue;
        std::vector<std::string> f = ofSplitString(line, ",", false, false);
        // A short MENUITEM line leaves the slot as it was built.
        if (f[0] != "MENUITEM" || f.size() < kMenuItemFields) continue;
        // The highlight is a frame of the item's sheet: its number times the
        // width has to stay an int, and no sheet is wider than the kit reads.
        int size[2] = {ofToInt(f[4]), ofToInt(f[5])};
        for (int k = 0; k < 2; ++k) {
            const int kept = std::clamp(size[k], 0, vQK::kLargestSheetSide);
            if (kept != size[k]) {
                std::cerr << "menu \"" << descriptionName << "\": npc" << i << " " << (k == 0 ? "width" : "height") << " \"" << f[4 + k]
                          << "\" is outside 0.." << vQK::kLargestSheetSide << "; " << kept << " used\n";
            }
            size[k] = kept;
        }
        menuItems[static_cast<size_t>(i)] =
            vQKMenuItem(ofToBool(f[1]), ofToFloat(f[2]), ofToFloat(f[3]), size[0], size[1], f[6]);
    }
    // Every page opens with its first entry highlighted.
    for (int item : {1, 4, 3, 2, 5}) menuItems[static_cast<size_t>(item)].setFrame(1);
    vQKEnvironment::setUpNPCs();
}

void vQKMainMenu::addTextures(ofTextureUploads& uploads) {
    vQKEnvironment::addTextures(uploads);
    for (vQKMenuItem& item : menuItems) uploads.add(item.image);
}

void vQKMainMenu::update() {
    vQKEnvironment::update();
    // The title and the main page follow the scene's alpha on every frame, so the main page stays
    // drawn under whichever page is open.
    for (size_t k = 0; k < 2; ++k) {
        menuItems[k].alpha = sceneAlpha;
        menuItems[k].updateMesh();
    }
    // The picture whose index equals page gains 0.02 a frame until it reaches 0.98, so a page
    // starting from 0 shows fully after about 49 frames. Every other picture loses 0.02 while
    // above zero. On the main page (1), every picture from 2 on fades out.
    for (int k = 2; k < itemCount; ++k) {
        vQKMenuItem& item = menuItems[static_cast<size_t>(k)];
        if (k == page && item.alpha < 0.98f) {
            item.alpha += 0.02f;
            item.updateMesh();
        } else if (k != page && item.alpha > 0.0f) {
            item.alpha -= 0.02f;
            item.updateMesh();
        }
    }
}

void vQKMainMenu::draw() {
    vQKEnvironment::draw();
    for (vQKMenuItem& item : menuItems) item.draw();
    // The open page's entry in npcScripts holds its caption script, which runs on every frame
    // after the pictures are drawn.
    const std::string& captions = npcScripts[static_cast<size_t>(page)];
    if (!captions.empty() && captions != "NONE") executeScript(captions);
}

void vQKMainMenu::setAlpha(float alpha) {
    vQKEnvironment::setAlpha(alpha);
    for (vQKMenuItem& item : menuItems) {
        // Pictures that have faded out keep their alpha, so a fade of the whole scene does not
        // bring back pages that are closed.
        if (item.alpha > 0.01f) {
            item.alpha = sceneAlpha;
            item.updateMesh();
        }
    }
}

void vQKMainMenu::keyPressed(int key) {
    switch (key) {
        case OF_KEY_LEFT:
        case OF_KEY_UP:
            // Selection wraps around: with five entries, up from 1 gives 0 and so 5, and down from
            // 5 gives 6 and so 1.
            if (--selectedEntry <= 0) selectedEntry = entryCount;
            menuItems[static_cast<size_t>(page)].setFrame(selectedEntry);
            break;
        case OF_KEY_RIGHT:
        case OF_KEY_DOWN:
            if (++selectedEntry > entryCount) selectedEntry = 1;
            menuItems[static_cast<size_t>(page)].setFrame(selectedEntry);
            break;
        case OF_KEY_RETURN:
            playSound(vQK::effectFile(vQK::kSoundMenuSelect));
            choose();
            break;
        default:
            break;
    }
}

void vQKMainMenu::choose() {
    switch (page) {
        case MainPage:
            switch (selectedEntry) {
                // Each page opens with its own entry count: four for both slot pages, five for
                // options and two for credits; entry 5 quits.
                case 1: openPage(NewGamePage, 4); break;
                case 2: openPage(LoadPage, 4); break;
                case 3: openPage(OptionsPage, 5); break;
                case 4: openPage(CreditsPage, 2); break;
                case 5: ofExit(0); break;
                default: break;
            }
            break;
        case LoadPage:
        case NewGamePage:
            // Slots 1 to 3 leave a request for the application, made of the kind and the slot
            // number as text (such as "2" for the second slot). The menu then goes back to its
            // first entry.
            if (selectedEntry >= 1 && selectedEntry <= 3) {
                pendingAction = page == LoadPage ? PendingAction::LoadGame : PendingAction::NewGame;
                actionArgument = ofToString(static_cast<int>(selectedEntry));
                returnToMainPage(1, page);
            } else if (selectedEntry == 4) {
                // Back lands on the entry that led here.
                returnToMainPage(page == LoadPage ? 2 : 1, page);
            }
            break;
        case OptionsPage:
            switch (selectedEntry) {
                case 1: musicOn = true; break;
                case 2: musicOn = false; break;
                case 3: soundOn = true; break;
                case 4: soundOn = false; break;
                case 5:
                    writeOptions();
                    returnToMainPage(3, OptionsPage);
                    break;
                default: break;
            }
            break;
        case CreditsPage:
            if (selectedEntry == 1) {
                returnToMainPage(4, CreditsPage);
            } else if (selectedEntry == 2) {
                ofLaunchBrowser(creditsAddress);
            }
            break;
        default:
            break;
    }
}

// Frames are left alone here: the new page's picture already shows frame 1, set by setUpNPCs or
// returnToMainPage, which matches selectedEntry 1.
void vQKMainMenu::openPage(int32_t newPage, int32_t entries) {
    page = newPage;
    selectedEntry = 1;
    entryCount = entries;
}

void vQKMainMenu::showSlotPage(int32_t slotPage, int32_t slot) {
    openPage(slotPage, 4);
    // A slot outside 1 to 3 keeps the first entry selected. The main page is lit at 2 for the load
    // page and at 1 for the new-game page, the entries choose opens them from.
    if (slot >= 1 && slot <= 3) selectedEntry = slot;
    menuItems[1].setFrame(slotPage == LoadPage ? 2 : 1);
    menuItems[static_cast<size_t>(slotPage)].setFrame(selectedEntry);
}

void vQKMainMenu::returnToMainPage(int32_t entry, int32_t leftPage) {
    page = MainPage;
    selectedEntry = entry;
    entryCount = 5;
    menuItems[static_cast<size_t>(leftPage)].setFrame(1);
}

void vQKMainMenu::writeOptions() {
    // Rewrites the whole file as two lines, such as MUSIC:TRUE and SOUND:FALSE. A failure is only
    // reported, and choose still returns to the main page.
    ofFile file(optionsFile, ofFile::WriteOnly, false);
    file << "MUSIC:" << truth(musicOn) << "\n";
    file << "SOUND:" << truth(soundOn) << "\n";
    if (!file.close()) std::cerr << "Could not save the options to " << optionsFile << "\n";
}
