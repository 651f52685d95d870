#pragma once
// A vertex buffer. Copies share the buffer objects (counted references), so a
// copy stays valid after its source is destroyed.

#include <memory>

#include "ofMesh.h"

class ofVbo {
public:
    ofVbo();
    ~ofVbo();
    ofVbo(const ofVbo& other);
    ofVbo& operator=(const ofVbo& other);

    // Replaces all of the buffer's data with the mesh's, with the usage hint
    // (GL_STATIC_DRAW or GL_DYNAMIC_DRAW). Works without a GL context too: the
    // data reaches the GPU at the next draw with one current.
    void setMesh(const ofMesh& mesh, int usage);
    // Draws count vertices from first in the primitive mode, from the buffer's
    // arrays in their order; the mesh's indices are kept but not used.
    void draw(int drawMode, int first, int count);

    // What the buffer holds, for tests: the usage of the last upload (0 before
    // any) and the data of that upload.
    int getUsage() const;
    const ofMesh& getMesh() const;

private:
    struct Buffers;
    std::shared_ptr<Buffers> buffers_;
};
