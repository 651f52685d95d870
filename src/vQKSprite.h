#pragma once
// One textured quad cut from a sprite sheet: columns are frames, rows are
// animations. Every character and menu picture is drawn with one.

#include "ofMain.h"

class vQKSprite {
public:
    vQKSprite();

    // Rebuilds the whole quad from the fields and uploads it; a change to the
    // size, frame, row or alpha shows only after this.
    void updateMesh();
    void setUpVertices();
    void setUpTextures();
    void draw();
    // Steps the frame on the clock: at most one frame per call.
    void update();
    void setAnimation(int animation, bool animated, int loopStartFrame);
    void setPosition(float x, float y);
    int getWidth() const;
    int getHeight() const;
    float getXPos() const;
    float getYPos() const;
    // Contact on the foot box and nearness on the near box. Not symmetric:
    // this sprite is sampled at whole pixels, the other's box is exact.
    bool collidesWith(const vQKSprite& other) const;
    bool isNear(const vQKSprite& other) const;
    // Zeroes every number and flag; the sheet stays loaded.
    void clear();
    void switchSprites(ofImage_<unsigned char> image);

    int width;
    int height;
    int frame;
    int animation;
    int loopStartFrame;
    int frameDuration;
    int frameTimer;
    int lastUpdateTime;
    float alpha;
    float xPos;
    float yPos;
    bool active;
    bool animated;
    bool frozen;
    bool staticMesh;
    ofImage_<unsigned char> image;
    ofVbo vbo;
    ofMesh mesh;
};

// The quad that every sprite and the scene's background are drawn with: a
// w x h triangle strip from the origin (top left, top right, bottom left,
// bottom right) showing the w x h pixels from (s, t) of its texture, with
// white vertex colours of the alpha. The vertices (with their indices and
// colours) and the texture half (coordinates and normals) are added
// separately, as the sprite and the scene build them in two steps;
// vQKAddQuad adds both. The normals repeat the corners: nothing is lit, so GL
// never reads them, and a quad read back (by the tests, the benchmark) shows
// its size in them as in its vertices.
void vQKAddQuadVertices(ofMesh& mesh, float w, float h, float alpha);
void vQKAddQuadTexture(ofMesh& mesh, float w, float h, float s, float t);
void vQKAddQuad(ofMesh& mesh, float w, float h, float s, float t, float alpha);

// The timed step of every mover: velocity (vx, vy) pixels per period ms, made
// on each axis and never more than the velocity itself, however long the gap.
// With no step recorded since the last stop (lastMoveTime 0) it only records
// the clock.
void vQKTimedStep(float& x, float& y, int& lastMoveTime, float vx, float vy, float period);
