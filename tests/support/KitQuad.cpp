#include "KitQuad.h"

ofMesh spriteQuadMesh(float x, float y, float w, float h, float sx, float sy, float alpha) {
    ofMesh m;
    const ofVec3f pos[4] = {{x, y, 0}, {x + w, y, 0}, {x, y + h, 0}, {x + w, y + h, 0}};
    const ofVec2f tex[4] = {{sx, sy}, {sx + w, sy}, {sx, sy + h}, {sx + w, sy + h}};
    for (int k = 0; k < 4; ++k) {
        m.addVertex(pos[k]);
        m.addIndex(static_cast<ofIndexType>(k));
        m.addColor(ofFloatColor(1, 1, 1, alpha));
    }
    for (int k = 0; k < 4; ++k) m.addTexCoord(tex[k]);
    for (int k = 0; k < 4; ++k) m.addNormal(ofVec3f(0, 0, 1));
    return m;
}
