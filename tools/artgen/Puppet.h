#pragma once
// A small 3D puppet stage: characters are built from balls, ellipsoids,
// tapered limbs and flat plates placed in the world, seen from above at an
// angle, and painted back to front with the shared shading.

#include <functional>
#include <vector>

#include "Art.h"

namespace art {

struct V3 {
    double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline V3 operator*(double k, V3 a) { return a * k; }
double dot(V3 a, V3 b);
V3 cross(V3 a, V3 b);
double length(V3 a);
V3 normalised(V3 a);

struct V2 {
    double x = 0, y = 0;
};

// Rotation matrix; columns are the images of the local axes
// (x forward, y right, z up).
struct Mat3 {
    V3 c0{1, 0, 0}, c1{0, 1, 0}, c2{0, 0, 1};
    V3 operator*(V3 v) const { return c0 * v.x + c1 * v.y + c2 * v.z; }
    Mat3 operator*(const Mat3& o) const { return Mat3{*this * o.c0, *this * o.c1, *this * o.c2}; }
};
Mat3 yaw(double a);    // turns forward towards the right
Mat3 pitch(double a);  // tips up towards forward

// The view: the camera looks down at the floor from some degrees above the
// horizon. World x is screen right, world y runs towards the viewer (screen
// down), z is up. People are drawn from lower down than the floor and the
// props, so that faces read; setView picks the angle for what follows.
extern double kViewSin, kViewCos;
constexpr double kPeopleView = 24.0;
constexpr double kPropView = 34.0;
void setView(double degrees);
V2 project(V3 p);               // relative to the stage origin
V3 towardsCamera();             // unit vector from the scene to the camera
double facingCamera(V3 normal);  // > 0 when a surface with that normal is seen

// Facing of a character for the four screen diagonals (row 0 down-left,
// 1 down-right, 2 up-right, 3 up-left): turned 45 degrees from the viewer.
Mat3 facingForRow(int row);

// The frame turned part of the way towards the viewer about its up axis,
// when its forward is seen at all: heads and eyes read better so.
Mat3 turnedTowardsViewer(const Mat3& m, double share);

// Screen position of the ground point of a frame's foot box centre.
V2 footPoint(int frameW, int frameH);

class Stage {
public:
    // `scale` enlarges everything placed on the stage about its origin.
    Stage(double originX, double originY, double scale = 1.0) : ox_(originX), oy_(originY), k_(scale) {}

    V2 screen(V3 p) const;

    // Parts are painted in order of `depth`, then in the order they were added.
    void ball(double depth, V3 c, double r, const Material& m, double outline = 1.5);
    void ellipsoid(double depth, V3 c, V3 a1, V3 a2, V3 a3, const Material& m,
                   double outline = 1.5);
    void limb(double depth, V3 a, V3 b, double ra, double rb, const Material& m,
              double outline = 1.5);
    void plate(double depth, const std::vector<V3>& pts, const Material& m, double size,
               double outline = 1.5);
    // A truncated cone between two rings (skirts, coats): ring i is
    // centre ci + ai cos t + bi sin t.
    void frustum(double depth, V3 c0, V3 a0, V3 b0, V3 c1, V3 a1, V3 b1, const Material& m,
                 double outline = 1.5);
    // A flat disc on a surface with the given normal (eyes, buttons, lenses).
    void disc(double depth, V3 c, V3 normal, double r1, double r2, Rgb fill, double alpha = 1.0,
              V3 up = {0, 0, 1});
    void line(double depth, V3 a, V3 b, Rgb c, double width, double alpha = 1.0);
    void custom(double depth, std::function<void(cairo_t*)> paint);

    // Ground shadows: soft blobs on the floor under the given points, joined.
    void shadowBlob(V3 groundPoint, double rx, double ry);

    void paint(cairo_t* cr);

    // Path builders in screen space (the stage origin applied).
    PathFn ellipsoidPath(V3 c, V3 a1, V3 a2, V3 a3) const;
    PathFn limbPath(V3 a, V3 b, double ra, double rb) const;
    PathFn platePath(const std::vector<V3>& pts) const;
    PathFn hullPath(const std::vector<V3>& pts) const;  // the outline round all the points

private:
    struct Part {
        double depth;
        int order;
        std::function<void(cairo_t*)> paint;
    };
    struct Blob {
        V2 c;
        double rx, ry;
    };
    double ox_, oy_, k_;
    std::vector<Part> parts_;
    std::vector<Blob> shadows_;
};

}  // namespace art
