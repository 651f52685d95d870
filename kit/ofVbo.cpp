#include "ofVbo.h"

#include "ofGLContext.h"
#include "ofGraphics.h"
#include "ofPixels.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// ---------------------------------------------------------------------------
// Clear parts of a quad are not drawn.
//
// Under the usual alpha blending (SRC_ALPHA, ONE_MINUS_SRC_ALPHA, nothing
// depth- or stencil-tested) a fragment whose alpha is 0 leaves the target
// exactly as it was. So a quad whose colour has alpha 0 (a faded-out text box)
// is not drawn at all, and of a textured quad only the tiles of its picture
// that hold some texel with alpha above 0 are: most of a level's upper layer
// and the margins of every sprite frame never reach the rasteriser. Nothing
// else changes: the tiles are drawn with the quad's own colour and texture
// mapping, and any other case is drawn whole as before. The software
// rasteriser pays for every pixel it touches, so this is most of a frame.
// ---------------------------------------------------------------------------
namespace {

bool clearFragmentsChangeNothing() {
    if (!glIsEnabled(GL_BLEND) || glIsEnabled(GL_DEPTH_TEST) || glIsEnabled(GL_STENCIL_TEST) ||
        glIsEnabled(GL_COLOR_LOGIC_OP))
        return false;
    GLint v[6] = {0, 0, 0, 0, 0, 0};
    glGetIntegerv(GL_BLEND_SRC_RGB, &v[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &v[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &v[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &v[3]);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &v[4]);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &v[5]);
    return v[0] == GL_SRC_ALPHA && v[1] == GL_ONE_MINUS_SRC_ALPHA && v[2] == GL_SRC_ALPHA &&
           v[3] == GL_ONE_MINUS_SRC_ALPHA && v[4] == GL_FUNC_ADD && v[5] == GL_FUNC_ADD;
}

// One rectangle of the quad: positions and texture coordinates.
struct Piece {
    float x0, y0, x1, y1, s0, t0, s1, t1;
};

// The quad as the sprites and scenes build it: corners top-left, top-right,
// bottom-left, bottom-right, axis-aligned in place and in the picture, one
// colour. False for anything else.
bool asRectangle(const ofMesh& mesh, Piece& q, ofFloatColor& colour) {
    const std::vector<ofVec3f>& v = mesh.getVertices();
    const std::vector<ofVec2f>& t = mesh.getTexCoords();
    const std::vector<ofFloatColor>& c = mesh.getColors();
    if (v.size() != 4 || t.size() != 4 || c.size() != 4) return false;
    for (int k = 1; k < 4; ++k) {
        if (v[k].z != v[0].z || c[k].r != c[0].r || c[k].g != c[0].g || c[k].b != c[0].b || c[k].a != c[0].a)
            return false;
    }
    if (v[0].y != v[1].y || v[2].y != v[3].y || v[0].x != v[2].x || v[1].x != v[3].x) return false;
    if (t[0].y != t[1].y || t[2].y != t[3].y || t[0].x != t[2].x || t[1].x != t[3].x) return false;
    q = {v[0].x, v[0].y, v[1].x, v[2].y, t[0].x, t[0].y, t[1].x, t[2].y};
    colour = c[0];
    return true;
}

// Draws the covered tiles of a textured rectangle, or tells the caller to
// draw it whole (false): when its texture's tiles are unknown, its texture coordinates
// reach past the picture (clamped texels would repeat the edge), or every
// tile it shows is covered anyway.
bool drawCoveredTiles(const Piece& q, const ofFloatColor& colour, float z) {
    const ofPixelsCoverage* cover = ofGLBoundCoverage();
    if (!cover || !glIsEnabled(GL_TEXTURE_RECTANGLE) || cover->columns == 0) return false;
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    if (mode != GL_MODULATE && mode != GL_REPLACE) return false;
    const float w = static_cast<float>(cover->width), h = static_cast<float>(cover->height);
    if (!(q.s0 >= 0 && q.s1 > q.s0 && q.s1 <= w && q.t0 >= 0 && q.t1 > q.t0 && q.t1 <= h)) return false;
    if (q.x1 == q.x0 || q.y1 == q.y0) return false;

    const int side = ofPixelsCoverage::tileSide;
    const int c0 = static_cast<int>(q.s0) / side, c1 = (static_cast<int>(std::ceil(q.s1)) - 1) / side;
    const int r0 = static_cast<int>(q.t0) / side, r1 = (static_cast<int>(std::ceil(q.t1)) - 1) / side;
    // Place of a picture coordinate; the quad's own edges are kept exactly.
    auto xAt = [&](float s) { return s == q.s0 ? q.x0 : s == q.s1 ? q.x1 : q.x0 + (s - q.s0) * (q.x1 - q.x0) / (q.s1 - q.s0); };
    auto yAt = [&](float t) { return t == q.t0 ? q.y0 : t == q.t1 ? q.y1 : q.y0 + (t - q.t0) * (q.y1 - q.y0) / (q.t1 - q.t0); };

    static std::vector<Piece> pieces;
    pieces.clear();
    bool all = true;
    for (int r = r0; r <= r1; ++r) {
        const unsigned char* row = &cover->covered[static_cast<size_t>(r) * static_cast<size_t>(cover->columns)];
        const float t0 = std::max(q.t0, static_cast<float>(r * side));
        const float t1 = std::min(q.t1, static_cast<float>((r + 1) * side));
        for (int c = c0; c <= c1;) {
            if (!row[c]) {
                all = false;
                ++c;
                continue;
            }
            const int start = c;
            while (c <= c1 && row[c]) ++c;
            const float s0 = std::max(q.s0, static_cast<float>(start * side));
            const float s1 = std::min(q.s1, static_cast<float>(c * side));
            pieces.push_back({xAt(s0), yAt(t0), xAt(s1), yAt(t1), s0, t0, s1, t1});
        }
    }
    if (all) return false;
    if (pieces.empty()) return true;

    static std::vector<float> positions, texCoords, colours;
    positions.clear();
    texCoords.clear();
    colours.clear();
    for (const Piece& p : pieces) {
        const float corners[4][4] = {{p.x0, p.y0, p.s0, p.t0}, {p.x1, p.y0, p.s1, p.t0},
                                     {p.x1, p.y1, p.s1, p.t1}, {p.x0, p.y1, p.s0, p.t1}};
        for (const auto& k : corners) {
            positions.insert(positions.end(), {k[0], k[1], z});
            texCoords.insert(texCoords.end(), {k[2], k[3]});
            colours.insert(colours.end(), {colour.r, colour.g, colour.b, colour.a});
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, colours.data());
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    ofGLBeginTintedVertexColours(true);
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(positions.size() / 3));
    ofGLEndTintedVertexColours(true);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    return true;
}

// True when the quad has been drawn (or needed nothing drawn) here.
bool drawClearPartsSkipped(const ofMesh& mesh) {
    Piece q;
    ofFloatColor colour;
    if (!asRectangle(mesh, q, colour) || !clearFragmentsChangeNothing()) return false;
    if (colour.a == 0) return true;
    return drawCoveredTiles(q, colour, mesh.getVertices()[0].z);
}

}  // namespace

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
    if (drawMode == GL_TRIANGLE_STRIP && first == 0 && count == 4 && drawClearPartsSkipped(b.mesh)) return;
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
