#include "ofVbo.h"

#include "ofGLContext.h"
#include "ofGraphics.h"

// The arrays the buffer objects hold, shared by every copy of the ofVbo.
struct ofVbo::Buffers {
    ofMesh mesh;
    int usage = 0;
    bool dirty = false;
    // vertices, colours, texture coordinates, normals, indices
    GLuint names[5] = {0, 0, 0, 0, 0};
    size_t capacity[5] = {0, 0, 0, 0, 0};
    int glUsage = 0;
    unsigned generation = 0;

    ~Buffers() {
        if (names[0] != 0 && generation == ofGLContextGeneration() && ofGLHasContext())
            glDeleteBuffers(5, names);
    }

    // Fills one buffer object; reuses its storage when the data fits and the usage is unchanged.
    void fill(int slot, GLenum target, const void* data, size_t bytes) {
        glBindBuffer(target, names[slot]);
        if (bytes == 0) return;
        if (bytes <= capacity[slot] && glUsage == usage) {
            glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
        } else {
            glBufferData(target, static_cast<GLsizeiptr>(bytes), data, static_cast<GLenum>(usage));
            capacity[slot] = bytes;
        }
    }

    void upload() {
        if (names[0] == 0 || generation != ofGLContextGeneration()) {
            glGenBuffers(5, names);
            generation = ofGLContextGeneration();
            for (size_t& c : capacity) c = 0;
            dirty = true;
        }
        if (!dirty) return;
        fill(0, GL_ARRAY_BUFFER, mesh.getVertices().data(), mesh.getVertices().size() * sizeof(ofVec3f));
        fill(1, GL_ARRAY_BUFFER, mesh.getColors().data(), mesh.getColors().size() * sizeof(ofFloatColor));
        fill(2, GL_ARRAY_BUFFER, mesh.getTexCoords().data(), mesh.getTexCoords().size() * sizeof(ofVec2f));
        fill(3, GL_ARRAY_BUFFER, mesh.getNormals().data(), mesh.getNormals().size() * sizeof(ofVec3f));
        fill(4, GL_ELEMENT_ARRAY_BUFFER, mesh.getIndices().data(), mesh.getIndices().size() * sizeof(ofIndexType));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glUsage = usage;
        dirty = false;
    }
};

ofVbo::ofVbo() : buffers_(std::make_shared<Buffers>()) {}
ofVbo::~ofVbo() {}
ofVbo::ofVbo(const ofVbo& other) : buffers_(other.buffers_) {}

ofVbo& ofVbo::operator=(const ofVbo& other) {
    buffers_ = other.buffers_;
    return *this;
}

void ofVbo::setMesh(const ofMesh& mesh, int usage) {
    buffers_->mesh = mesh;
    buffers_->usage = usage;
    buffers_->dirty = true;
}

int ofVbo::getUsage() const { return buffers_->usage; }

const ofMesh& ofVbo::getMesh() const { return buffers_->mesh; }

void ofVbo::draw(int drawMode, int first, int count) {
    Buffers& b = *buffers_;
    if (!ofGLHasContext() || b.usage == 0 || first < 0 || count <= 0) return;
    size_t n = b.mesh.getNumVertices();
    // Never read past the arrays that were given.
    if (static_cast<size_t>(first) + static_cast<size_t>(count) > n) return;
    b.upload();
    const bool colours = b.mesh.getColors().size() >= n;
    const bool texCoords = b.mesh.getTexCoords().size() >= n;
    const bool normals = b.mesh.getNormals().size() >= n;

    glBindBuffer(GL_ARRAY_BUFFER, b.names[0]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(ofVec3f), nullptr);
    if (colours) {
        glBindBuffer(GL_ARRAY_BUFFER, b.names[1]);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, sizeof(ofFloatColor), nullptr);
    }
    if (texCoords) {
        glBindBuffer(GL_ARRAY_BUFFER, b.names[2]);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(ofVec2f), nullptr);
    }
    if (normals) {
        glBindBuffer(GL_ARRAY_BUFFER, b.names[3]);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, sizeof(ofVec3f), nullptr);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    ofGLBeginTintedVertexColours(colours);
    glDrawArrays(static_cast<GLenum>(drawMode), first, count);
    ofGLEndTintedVertexColours(colours);

    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}
