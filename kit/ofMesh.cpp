/*
 * Each add call appends one element to its own array, and each getter returns that array by const
 * reference, whose elements may move when the mesh next grows.
 */
#include "ofMesh.h"

// Empties all five arrays at once; no other call shortens them.
void ofMesh::clear() {
    vertices_.clear();
    indices_.clear();
    colors_.clear();
    texCoords_.clear();
    normals_.clear();
}

void ofMesh::addVertex(const ofVec3f& v) { vertices_.push_back(v); }
void ofMesh::addIndex(ofIndexType i) { indices_.push_back(i); }
void ofMesh::addColor(const ofFloatColor& c) { colors_.push_back(c); }
void ofMesh::addTexCoord(const ofVec2f& t) { texCoords_.push_back(t); }
void ofMesh::addNormal(const ofVec3f& n) { normals_.push_back(n); }

const std::vector<ofVec3f>& ofMesh::getVertices() const { return vertices_; }
const std::vector<ofIndexType>& ofMesh::getIndices() const { return indices_; }
const std::vector<ofFloatColor>& ofMesh::getColors() const { return colors_; }
const std::vector<ofVec2f>& ofMesh::getTexCoords() const { return texCoords_; }
const std::vector<ofVec3f>& ofMesh::getNormals() const { return normals_; }
// Counts vertices only; the other arrays may be longer or shorter.
size_t ofMesh::getNumVertices() const { return vertices_.size(); }
