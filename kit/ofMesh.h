/*
 * Five arrays grow independently through their add calls and empty together on clear, so their
 * lengths need not match.
 */
#pragma once
// Vertex data in memory: arrays appended in call order.

#include <vector>

#include "ofTypes.h"

class ofMesh {
public:
    void clear();
    void addVertex(const ofVec3f& v);
    void addIndex(ofIndexType i);
    void addColor(const ofFloatColor& c);
    void addTexCoord(const ofVec2f& t);
    void addNormal(const ofVec3f& n);

    const std::vector<ofVec3f>& getVertices() const;
    const std::vector<ofIndexType>& getIndices() const;
    const std::vector<ofFloatColor>& getColors() const;
    const std::vector<ofVec2f>& getTexCoords() const;
    const std::vector<ofVec3f>& getNormals() const;
    size_t getNumVertices() const;

private:
    std::vector<ofVec3f> vertices_;
    // Stored as given, never checked against the vertex count.
    std::vector<ofIndexType> indices_;
    std::vector<ofFloatColor> colors_;
    std::vector<ofVec2f> texCoords_;
    std::vector<ofVec3f> normals_;
};
