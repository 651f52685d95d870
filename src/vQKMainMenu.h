#pragma once
// The main menu: a scene whose pictures are its pages. Item 0 is the title,
// item 1 the main page, items 2 to 5 the load, options, credits and new-game
// pages; a page picture's frame is its highlighted entry. Choosing a save slot
// raises a request the application carries out.

#include <array>
#include <cstdint>
#include <string>

#include "vQKEnvironment.h"
#include "vQKMenuItem.h"

class vQKMainMenu : public vQKEnvironment {
public:
    static constexpr int itemCount = 10;

    // The pages, as the values of page.
    enum Page : int32_t { MainPage = 1, LoadPage = 2, OptionsPage = 3, CreditsPage = 4, NewGamePage = 5 };

    // The page the credits entry opens; the README names it too.
    static const char* const creditsAddress;
    // Written by "save and back", read by the application.
    static const char* const optionsFile;

    std::array<vQKMenuItem, itemCount> menuItems;
    int32_t selectedEntry;
    int32_t page;
    int32_t entryCount;

    vQKMainMenu();
    ~vQKMainMenu();

    // Builds the items from the MENUITEM lines; setup step 3.
    void setUpNPCs();
    // The menu's pictures to the queue that makes their textures.
    void addTextures(ofTextureUploads& uploads);
    void update();
    void draw();
    // The scene and every item still visible take the alpha.
    void setAlpha(float alpha);
    void keyPressed(int key);
    // Shows the new-game or load page with `slot` selected, and the main page
    // lit at the entry that leads there, as if the player had just opened it.
    void showSlotPage(int32_t slotPage, int32_t slot);

private:
    void choose();
    // Back to the main page with `entry` selected; `leftPage`'s picture shows
    // its first entry again for the next visit.
    void returnToMainPage(int32_t entry, int32_t leftPage);
    void openPage(int32_t newPage, int32_t entries);
    void writeOptions();
};
