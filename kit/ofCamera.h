#pragma once
// A position in space, and a perspective camera looking down the z axis.

#include "ofTypes.h"

class ofNode {
public:
    void setPosition(float x, float y, float z);
    void setPosition(const ofVec3f& p);
    ofVec3f getPosition() const;

protected:
    ofVec3f position_;
};

class ofCamera : public ofNode {
public:
    ofCamera();
    // Places the camera at the centre of the current viewport, at the distance
    // at which the viewport's height fills the field of view, so one unit is
    // one pixel. A near or far distance of 0 becomes a tenth and ten times
    // that distance. vFlip: y grows downward.
    void setupPerspective(bool vFlip = true, float fov = 60, float nearDist = 0, float farDist = 0);
    // Sets the projection and the view from the position at this moment.
    void begin(ofRectangle viewport);
    void begin();
    // Restores the projection and view from before begin.
    void end();

private:
    bool vFlip_;
    float fov_;
    float nearDist_;
    float farDist_;
};
