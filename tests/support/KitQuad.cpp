#include "KitQuad.h"

#include "vQKSprite.h"

ofMesh spriteQuadMesh(float x, float y, float w, float h, float sx, float sy, float alpha) {
    // The game's own quad, moved to (x, y): the kit tests draw without the
    // sprite's matrix translation.
    ofMesh atOrigin;
    vQKAddQuad(atOrigin, w, h, sx, sy, alpha);
    ofMesh m;
    for (size_t k = 0; k < atOrigin.getNumVertices(); ++k) {
        const ofVec3f& v = atOrigin.getVertices()[k];
        m.addVertex(ofVec3f(v.x + x, v.y + y, v.z));
        m.addIndex(atOrigin.getIndices()[k]);
        m.addColor(atOrigin.getColors()[k]);
        m.addTexCoord(atOrigin.getTexCoords()[k]);
        m.addNormal(atOrigin.getNormals()[k]);
    }
    return m;
}
