#include "vQKMap.h"

// ---------------------------------------------------------------------------
// Drawing and HUD
// ---------------------------------------------------------------------------

namespace {

// The HUD and the text box, in pixels from the view's top-left corner.
const float kViewHalfWidth = 512.0f;
const float kViewHalfHeight = 384.0f;
const float kItemSpacing = 46.0f;
const float kTextBoxTop = 570.0f;
const float kTextLineTop = 589.0f;
const float kTextLineSpacing = 25.0f;

// Health or stamina 0 shows the bar's 33-pixel cap, 40 the whole 230 pixels.
float barWidth(int value) { return static_cast<float>(value * 4.925 + 33); }

}  // namespace

void vQKMap::draw() {
    camera.begin(ofGetCurrentViewport());
    // Takes effect at the next begin: this frame is seen from where the camera
    // stood, while the HUD below follows camX and camY already.
    camera.setPosition(camX, camY, camZ);

    vQKEnvironment::draw();

    // Characters whose top edge is level with or above the hero's stand
    // behind it, the others in front.
    const float heroY = hero.getYPos();
    for (vQKNPC& npc : npcs) {
        if (npc.active && npc.getYPos() <= heroY) npc.draw();
    }
    for (vQKEnemy& enemy : enemies) {
        if (enemy.active && enemy.getYPos() <= heroY) enemy.draw();
    }
    hero.draw();
    for (vQKNPC& npc : npcs) {
        if (npc.active && npc.getYPos() > heroY) npc.draw();
    }
    for (vQKEnemy& enemy : enemies) {
        if (enemy.active && enemy.getYPos() > heroY) enemy.draw();
    }

    if (!upperLayerPath.empty()) {
        glPushMatrix();
        glTranslatef(0.0f, 0.0f, 0.0f);
        upperLayer.draw();
        glPopMatrix();
    }

    const float viewLeft = camX - kViewHalfWidth;
    const float viewTop = camY - kViewHalfHeight;
    ofPushMatrix();
    ofTranslate(viewLeft, viewTop, 0.0f);
    subBarImage.draw(112, 720);
    ofSetColor(255, 255, 0);
    largeFont.drawString("0", 360, 755);
    ofSetColor(255, 255, 255);
    for (int k = 0; k < itemIconCount; ++k) {
        if (itemIcons[k].getPixelsRef().isAllocated()) itemIcons[k].draw(395 + kItemSpacing * k, 737);
    }
    ofSetColor(0, 125, 255);
    for (int i = 0; i < itemStateCount; ++i) {
        if (itemStates[i] == 2) largeFont.drawString(">", 622 + kItemSpacing * i, 757);  // beside icon 5 + i
    }
    ofSetColor(255, 255, 255);
    healthOverlay.drawSubsection(112, 721, barWidth(hero.health), 23, 0, 0);
    staminaOverlay.drawSubsection(112, 743, barWidth(hero.stamina), 24, 0, 0);
    ofPopMatrix();
    ofSetColor(255, 255, 255);

    textBox.setPosition(viewLeft, viewTop + kTextBoxTop);
    textBox.draw();
    if (textBoxVisible) {
        for (int k = 0; k < textLineCount; ++k) {
            smallFont.drawString(textLines[k], viewLeft + 20, viewTop + kTextLineTop + kTextLineSpacing * k);
        }
    }

    camera.end();
}
