#include "testApp.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <vector>

#include "vQKConstants.h"

const char* const testApp::firstLevel = "tech01.vqk";

namespace {

const char* const kMenuDescription = "mainmenu.vqk";
const char* const kLoadingPicture = "Sprites/Util/loading.png";
const char* const kOptionsFile = "options.vqk";

// Storage fresh from the system costs software GL a page fault every 4 KB,
// some milliseconds a megabyte, so textures are made a budget at a time.
// Between levels the loading screen has a single frame after the update that
// runs the setup steps. That update, long anyway, makes the scene's two large
// textures and the first megabytes of the characters' sheets; the loading
// frame makes more, and the level's first frame makes what it shows of the
// rest as it draws. A frame's budget is spent after its drawing, less what
// the drawing made; the sheets of the hero's other states follow so.
const size_t kTextureBytesInSetup = 16u << 20;
const size_t kTextureBytesPerFrame = 8u << 20;

bool levelExists(const std::string& levelName) {
    return !levelName.empty() && ofFile::doesFileExist("Maps/" + levelName, true);
}

}  // namespace

void* testApp::operator new(std::size_t size) {
    void* memory = ::operator new(size);
    std::memset(memory, 0, size);
    return memory;
}

void testApp::operator delete(void* memory) { ::operator delete(memory); }

testApp::testApp() : appState(AppState::None), saveSlot(0), musicOn(false), soundOn(false) {}

testApp::~testApp() = default;

void testApp::setup() {
    ofEnableAlphaBlending();
    glEnable(GL_ALPHA_TEST);
    ofSetFrameRate(60);
    loadingIndicator = vQKMenuItem(false, 0, 0, 128, 128, kLoadingPicture);
    setAppState(AppState::LoadingMenu);
}

void testApp::setIndicatorAlpha(float alpha) {
    loadingIndicator.alpha = alpha;
    loadingIndicator.updateMesh();
}

void testApp::setAppState(int state) {
    appState = state;
    if (state == AppState::LoadingMenu || state == AppState::LoadingLevel) {
        updateOptions();
        setIndicatorAlpha(0.0f);
        loadingIndicator.setFrame(0);
        loadingIndicator.setPosition(static_cast<float>(ofGetWindowWidth() / 2 - 64),
                                     static_cast<float>(ofGetWindowHeight() / 2 - 64));
    } else if (state == AppState::Menu || state == AppState::Playing) {
        setIndicatorAlpha(0.0f);
    }
}

void testApp::update() {
    switch (appState) {
        case AppState::LoadingMenu: updateMainMenuLoad(); break;
        case AppState::Menu: updateMainMenu(); break;
        case AppState::LoadingLevel: updateLoadMap(); break;
        case AppState::Playing: updatePlay(); break;
        default: break;
    }
}

void testApp::draw() {
    switch (appState) {
        case AppState::LoadingMenu:
            ofBackground(20, 20, 20, 255);
            loadingIndicator.draw();
            break;
        case AppState::Menu:
            ofBackground(20, 20, 20, 255);
            mainMenu.draw();
            break;
        case AppState::LoadingLevel:
            ofBackground(20, 20, 20, 255);
            mainMenu.draw();
            loadingIndicator.draw();
            break;
        case AppState::Playing:
            ofBackground(20, 20, 20, 255);
            map.draw();
            break;
        default:
            break;
    }
    textureUploads.upload(kTextureBytesPerFrame);
}

// The menu loads in the one update in which the indicator is fully visible.
void testApp::updateMainMenuLoad() {
    if (mainMenu.setupStep == 0) {
        if (loadingIndicator.alpha > 0.99f) {
            mainMenu.loadEnvironment(kMenuDescription);
            loadingIndicator.setFrame(1);
        } else {
            setIndicatorAlpha(loadingIndicator.alpha + 0.02f);
        }
    }
    if (mainMenu.setupStep == 1) {
        mainMenu.vQKEnvironment::setUpEnemies();
        mainMenu.vQKEnvironment::setUpTeleports();
        loadingIndicator.setFrame(2);
    }
    if (mainMenu.setupStep == 2) {
        mainMenu.vQKEnvironment::setUpEvents();
        mainMenu.setUpNPCs();
        loadingIndicator.setFrame(3);
    }
    if (mainMenu.setupStep == 3) {
        mainMenu.vQKEnvironment::finishSetUp();
        textureUploads.clear();
        mainMenu.addTextures(textureUploads);
        loadingIndicator.setFrame(4);
    }
    if (mainMenu.setupStep == 4) {
        if (loadingIndicator.alpha > 0.0f) {
            setIndicatorAlpha(loadingIndicator.alpha - 0.02f);
        } else {
            mainMenu.vQKEnvironment::setup(musicOn, soundOn);
            setAppState(AppState::Menu);
        }
    }
}

// The level's description is already read; the rest loads in the first update
// in which the menu has faded out.
void testApp::updateLoadMap() {
    if (map.setupStep != 4) {
        if (mainMenu.sceneAlpha > 0.0f) mainMenu.setAlpha(mainMenu.sceneAlpha - 0.02f);
        if (loadingIndicator.alpha < 1.0f) setIndicatorAlpha(loadingIndicator.alpha + 0.01f);
        if (map.setupStep == 1) {
            if (!(mainMenu.sceneAlpha < 0.01f)) return;
            map.setUpEnemies();
            map.setUpTeleports();
            // Between levels the loading screen has a single frame after the
            // setup steps: the scene's two large textures are made here, while
            // the read-ahead still decodes the pictures of the steps to come.
            textureUploads.clear();
            map.addSceneTextures(textureUploads);
            textureUploads.upload(SIZE_MAX);
            loadingIndicator.setFrame(2);
        }
        if (map.setupStep == 2) {
            map.setUpEvents();
            map.setUpNPCs();
            loadingIndicator.setFrame(3);
        }
        if (map.setupStep == 3) {
            map.vQKEnvironment::finishSetUp();
            textureUploads.clear();
            map.addTextures(textureUploads);
            textureUploads.upload(kTextureBytesInSetup);
            loadingIndicator.setFrame(4);
        }
        if (map.setupStep != 4) return;
    }
    if (mainMenu.sceneAlpha > 0.0f) {
        mainMenu.setAlpha(mainMenu.sceneAlpha - 0.02f);
        return;
    }
    if (loadingIndicator.alpha > 0.0f) {
        setIndicatorAlpha(loadingIndicator.alpha - 0.02f);
        return;
    }
    map.vQKEnvironment::setup(musicOn, soundOn);
    // A parameter line cut short before its slot field must not save into the
    // slot of whatever level was played before.
    map.saveSlot = saveSlot;
    map.applyParameters(levelParameters);
    setAppState(AppState::Playing);
}

void testApp::updateMainMenu() {
    mainMenu.update();
    map.vQKEnvironment::fadeOutMusic();
    if (mainMenu.pendingAction == PendingAction::None) return;
    const int32_t slotPage =
        mainMenu.pendingAction == PendingAction::NewGame ? vQKMainMenu::NewGamePage : vQKMainMenu::LoadPage;
    if (mainMenu.pendingAction == PendingAction::NewGame) {
        saveSlot = ofToInt(mainMenu.actionArgument);
        newGame(vQK::slotFileName(mainMenu.actionArgument));
    }
    if (mainMenu.pendingAction == PendingAction::LoadGame) {
        saveSlot = ofToInt(mainMenu.actionArgument);
        const std::string file = vQK::slotFileName(mainMenu.actionArgument);
        // A slot without a file starts a new game in it.
        if (ofFile::doesFileExist(file, true)) {
            loadGame(file);
        } else {
            newGame(file);
        }
    }
    // The game that ended leaves no hint up and no talk to go on with.
    if (appState == AppState::LoadingLevel) map.clearScriptState();
    // A refused slot leaves the player on the page it was chosen from, so
    // what is lit is what Return does.
    if (appState == AppState::Menu &&
        (mainMenu.pendingAction == PendingAction::NewGame || mainMenu.pendingAction == PendingAction::LoadGame))
        mainMenu.showSlotPage(slotPage, ofToInt(mainMenu.actionArgument));
    mainMenu.pendingAction = PendingAction::None;
    mainMenu.actionArgument.clear();
}

void testApp::updatePlay() {
    map.update();
    mainMenu.vQKEnvironment::fadeOutMusic();
    if (map.pendingAction == PendingAction::None) return;
    if (map.pendingAction == PendingAction::ReloadSlot) {
        map.vQKEnvironment::fadeOutMusic();
        if (map.sceneAlpha > 0.0f) {
            map.setAlpha(map.sceneAlpha - 0.03f);
            return;
        }
        saveSlot = ofToInt(map.actionArgument);
        const std::string file = vQK::slotFileName(map.actionArgument);
        if (!map.unsavedSlotText.empty() && map.unsavedSlotFile == file) {
            // The disk refused the save: the level changes all the same, with
            // what it would have held.
            loadSlot(file, ofBuffer(map.unsavedSlotText));
        } else if (ofFile::doesFileExist(file, true)) {
            loadGame(file);
        } else {
            // Waiting for a file that is gone would leave the screen dark for good.
            std::cerr << "Save slot " << file << " is gone; back to the menu\n";
            backToLoadPage();
        }
        return;
    }
    if (map.pendingAction == PendingAction::BackToMenu) {
        if (map.sceneAlpha > 0.0f) {
            map.setAlpha(map.sceneAlpha - 0.03f);
            return;
        }
        backToLoadPage();
    }
}

// After a game has ended: the menu comes back on its load page.
void testApp::backToLoadPage() {
    map.pendingAction = PendingAction::None;
    map.actionArgument.clear();
    mainMenu.vQKEnvironment::setup(musicOn, soundOn);
    mainMenu.showSlotPage(vQKMainMenu::LoadPage, 1);
    setAppState(AppState::Menu);
}

void testApp::loadGame(std::string fileName) {
    ofFile file(fileName, ofFile::ReadOnly, false);
    ofBuffer buffer = file.readToBuffer();
    file.close();
    loadSlot(fileName, buffer);
}

void testApp::loadSlot(const std::string& fileName, ofBuffer buffer) {
    std::string levelName;
    std::string parameterLine;
    while (!buffer.isLastLine()) {
        const std::string line = buffer.getNextLine();
        if (line == "NEW") {
            levelName = firstLevel;
            continue;
        }
        std::vector<std::string> fields = ofSplitString(line, ":", false, false);
        if (fields.size() < 2) continue;
        if (fields[0] == "LEVELNAME") levelName = fields[1];
        if (fields[0] == "LEVELPARAMS") parameterLine = fields[1];
    }
    // An empty level would have no hero to play: refuse the slot, keep its file.
    if (!levelExists(levelName)) {
        std::cerr << "Save slot " << fileName << " names "
                  << (levelName.empty() ? std::string("no level") : "a missing level \"" + levelName + "\"")
                  << "; not started\n";
        if (appState == AppState::Playing) backToLoadPage();
        return;
    }
    setAppState(AppState::LoadingLevel);
    loadLevel(levelName, parameterLine);
}

void testApp::newGame(std::string fileName) {
    // Without the first level the new game could not start; an old save in
    // the slot is worth more than an unplayable new one.
    if (!levelExists(firstLevel)) {
        std::cerr << "The first level \"" << firstLevel << "\" is missing; no new game in " << fileName
                  << "\n";
        return;
    }
    const std::string text =
        std::string("LEVELNAME:") + firstLevel + "\nLEVELPARAMS:" + vQK::newGameParameters(saveSlot) + "\n";
    ofFile file(fileName, ofFile::WriteOnly, true);
    file << text;
    if (file.close()) {
        loadGame(fileName);
        return;
    }
    // The disk refused the slot: the new game starts all the same, not the
    // old save the slot still holds.
    std::cerr << "Could not write the new game to " << fileName << "\n";
    loadSlot(fileName, ofBuffer(text));
}

void testApp::loadLevel(std::string levelName, std::string parameterLine) {
    // Whatever a refused save held is played from now on or given up.
    map.unsavedSlotFile.clear();
    map.unsavedSlotText.clear();
    map.vQKEnvironment::loadEnvironment(levelName);
    levelParameters = parameterLine;
    loadingIndicator.setFrame(1);
}

void testApp::updateOptions() {
    ofFile file(kOptionsFile, ofFile::ReadOnly, false);
    ofBuffer buffer = file.readToBuffer();
    file.close();
    while (!buffer.isLastLine()) {
        std::vector<std::string> fields = ofSplitString(buffer.getNextLine(), ":", false, false);
        // A key without a value leaves its flag as it was.
        if (fields[0].empty() || fields.size() < 2) continue;
        if (fields[0] == "MUSIC") musicOn = fields[1] == "TRUE";
        if (fields[0] == "SOUND") soundOn = fields[1] == "TRUE";
    }
}

void testApp::keyPressed(int key) {
    if (appState == AppState::Menu) {
        mainMenu.keyPressed(key);
    } else if (appState == AppState::Playing) {
        map.keyPressed(key);
    }
}

void testApp::keyReleased(int key) {
    if (appState == AppState::Playing) map.keyReleased(key);
}

void testApp::windowResized(int, int) { ofSetWindowShape(1024, 758); }

void testApp::mouseMoved(int, int) {}
void testApp::mouseDragged(int, int, int) {}
void testApp::mousePressed(int, int, int) {}
void testApp::mouseReleased(int, int, int) {}
void testApp::dragEvent(ofDragInfo) {}
void testApp::gotMessage(ofMessage) {}
