/*
 * Holds small 3D vector math, a parallel projection tilted by a global view angle, and Stage,
 * which gathers puppet parts as screen-space paths and paints them. Each part method projects its
 * shape at the moment it is added and queues a paint closure with a depth. paint() then draws the
 * ground shadows first and the parts in depth order, with ties kept in insertion order. kViewSin
 * and kViewCos are shared state, so setView must be called before parts are added for the new
 * angle to take effect.
 */
#include "Puppet.h"
#include "vQKConstants.h"

#include <algorithm>
#include <cmath>

namespace art {

double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(V3 a) { return std::sqrt(dot(a, a)); }
// A near-zero vector returns straight up instead of dividing by zero.
V3 normalised(V3 a) {
    const double l = length(a);
    return l > 1e-9 ? a * (1.0 / l) : V3{0, 0, 1};
}

Mat3 yaw(double a) {
    const double c = std::cos(a), s = std::sin(a);
    return Mat3{{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
}
Mat3 pitch(double a) {
    const double c = std::cos(a), s = std::sin(a);
    return Mat3{{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
}
// The view starts at the prop angle. setView overwrites both values for every projection made
// afterwards.
double kViewSin = std::sin(kPropView * M_PI / 180.0);
double kViewCos = std::cos(kPropView * M_PI / 180.0);

void setView(double degrees) {
    kViewSin = std::sin(degrees * M_PI / 180.0);
    kViewCos = std::cos(degrees * M_PI / 180.0);
}

// Depth along the view is dropped. Screen y is y·sin − z·cos, so +y moves down the screen and
// height moves up. At a 30° view, (0, 10, 20) maps to y ≈ 5 − 17.3 = −12.3.
V2 project(V3 p) { return {p.x, p.y * kViewSin - p.z * kViewCos}; }
V3 towardsCamera() { return {0, kViewCos, kViewSin}; }
double facingCamera(V3 n) { return dot(normalised(n), towardsCamera()); }

// The four rows face the diagonals (-1,1), (1,1), (1,-1) and (-1,-1). The row wraps mod 4,
// including negatives, so −1 becomes 3. The matrix rows are forward, forward turned left, and up.
Mat3 facingForRow(int row) {
    static const int dirs[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    row = ((row % 4) + 4) % 4;
    const V3 f = normalised(V3{double(dirs[row][0]), double(dirs[row][1]), 0});
    return Mat3{f, {-f.y, f.x, 0}, {0, 0, 1}};
}

Mat3 turnedTowardsViewer(const Mat3& m, double share) {
    const V3 toViewer{0, 1, 0};
    // az is the bearing of the viewer (+y) in the matrix's own x/y frame. If the viewer is in the
    // front half, the matrix is yawed by share of that bearing; otherwise it is returned
    // unchanged.
    const double az = std::atan2(dot(m * V3{0, 1, 0}, toViewer), dot(m * V3{1, 0, 0}, toViewer));
    return std::fabs(az) < M_PI / 2 ? m * yaw(az * share) : m;
}

V2 footPoint(int frameW, int frameH) {
    // The middle of the foot box.
    const vQK::BoxFactors& foot = vQK::kFootBox;
    // Both offsets use side·frameW, so the foot box is square in pixels even on frames that are
    // not square.
    return {(foot.left + foot.side / 2) * frameW, foot.top * frameH + foot.side / 2 * frameW};
}

V2 Stage::screen(V3 p) const {
    V2 s = project(p);
    return {s.x * k_ + ox_, s.y * k_ + oy_};
}

PathFn Stage::ellipsoidPath(V3 c, V3 a1, V3 a2, V3 a3) const {
    // The outline of an ellipsoid under a parallel projection is the ellipse
    // whose covariance is the sum of the projected axes' outer products.
    V2 m[3] = {project(a1 * k_), project(a2 * k_), project(a3 * k_)};
    double sxx = 0, sxy = 0, syy = 0;
    for (const V2& v : m) {
        sxx += v.x * v.x;
        sxy += v.x * v.y;
        syy += v.y * v.y;
    }
    // These are the eigen-decomposition of the summed covariance: the angle of the major axis, and
    // radii equal to the square roots of mid ± dev. The clamp keeps flat shapes, such as discs, at
    // a tiny non-zero radius.
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    const double mid = (sxx + syy) / 2, dev = std::sqrt((sxx - syy) * (sxx - syy) / 4 + sxy * sxy);
    const double rx = std::sqrt(std::max(mid + dev, 1e-6)), ry = std::sqrt(std::max(mid - dev, 1e-6));
    const V2 p = screen(c);
    return [=](cairo_t* cr) { ellipsePath(cr, p.x, p.y, rx, ry, angle); };
}

PathFn Stage::limbPath(V3 a, V3 b, double ra, double rb) const {
    const V2 pa = screen(a), pb = screen(b);
    ra *= k_;
    rb *= k_;
    const double dx = pb.x - pa.x, dy = pb.y - pa.y, d = std::sqrt(dx * dx + dy * dy);
    // When one end circle lies inside the other, the capsule is simply the larger circle.
    if (d <= std::fabs(ra - rb) + 1e-6) {
        const V2 c = ra >= rb ? pa : pb;
        const double r = std::max(ra, rb);
        return [=](cairo_t* cr) { ellipsePath(cr, c.x, c.y, r, r); };
    }
    // alpha is where the outer tangents touch each circle. With equal radii it is 90°, which makes
    // a stadium shape. The path takes the far arc of a, then the near arc of b, and closing it
    // draws the tangent lines.
    const double base = std::atan2(dy, dx), alpha = std::acos((ra - rb) / d);
    return [=](cairo_t* cr) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, pa.x, pa.y, ra, base + alpha, base + 2 * M_PI - alpha);
        cairo_arc(cr, pb.x, pb.y, rb, base - alpha, base + alpha);
        cairo_close_path(cr);
    };
}

PathFn Stage::platePath(const std::vector<V3>& pts) const {
    std::vector<std::pair<double, double>> s;
    for (const V3& p : pts) {
        const V2 q = screen(p);
        s.emplace_back(q.x, q.y);
    }
    return [s](cairo_t* cr) { polyPath(cr, s, true); };
}

PathFn Stage::hullPath(const std::vector<V3>& pts) const {
    std::vector<V2> p;
    for (const V3& v : pts) p.push_back(screen(v));
    // This is a monotone-chain convex hull: a lower pass left to right, then an upper pass back.
    // Points that turn ≤ 0 are dropped, which removes collinear ones.
    std::sort(p.begin(), p.end(), [](V2 a, V2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto turn = [](V2 o, V2 a, V2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<V2> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && turn(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // Starting t at k + 1 keeps the upper pass from popping points of the finished lower hull.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && turn(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    // The upper pass ends on the first point again, so that repeated point is trimmed.
    h.resize(k > 1 ? k - 1 : k);
    std::vector<std::pair<double, double>> outline;
    for (const V2& v : h) outline.emplace_back(v.x, v.y);
    return [outline](cairo_t* cr) { polyPath(cr, outline, true); };
}

void Stage::frustum(double depth, V3 c0, V3 a0, V3 b0, V3 c1, V3 a1, V3 b1, const Material& m,
                    double outline) {
    std::vector<V3> pts;
    // Thirty-two points on each ring, joined in one hull, give the outline of a tapered cylinder
    // seen from any angle.
    for (int i = 0; i < 32; ++i) {
        const double t = 2 * M_PI * i / 32;
        pts.push_back(c0 + a0 * std::cos(t) + b0 * std::sin(t));
        pts.push_back(c1 + a1 * std::cos(t) + b1 * std::sin(t));
    }
    PathFn path = hullPath(pts);
    const double size = std::min(length(a0), length(a1));
    custom(depth, [=](cairo_t* cr) { paintShaded(cr, path, m, size, outline); });
}

void Stage::ball(double depth, V3 c, double r, const Material& m, double outline) {
    ellipsoid(depth, c, {r, 0, 0}, {0, r, 0}, {0, 0, r}, m, outline);
}

void Stage::ellipsoid(double depth, V3 c, V3 a1, V3 a2, V3 a3, const Material& m, double outline) {
    PathFn path = ellipsoidPath(c, a1, a2, a3);
    // The shading size is the mean of the shortest and longest semi-axes.
    const double size = std::min({length(a1), length(a2), length(a3)}) * 0.5 +
                        std::max({length(a1), length(a2), length(a3)}) * 0.5;
    custom(depth, [=](cairo_t* cr) { paintShaded(cr, path, m, size, outline); });
}

void Stage::limb(double depth, V3 a, V3 b, double ra, double rb, const Material& m, double outline) {
    PathFn path = limbPath(a, b, ra, rb);
    const double size = std::min(ra, rb);
    custom(depth, [=](cairo_t* cr) { paintShaded(cr, path, m, size, outline); });
}

void Stage::plate(double depth, const std::vector<V3>& pts, const Material& m, double size,
                  double outline) {
    PathFn path = platePath(pts);
    custom(depth, [=](cairo_t* cr) { paintShaded(cr, path, m, size, outline); });
}

void Stage::disc(double depth, V3 c, V3 normal, double r1, double r2, Rgb fill, double alpha, V3 up) {
    const V3 n = normalised(normal);
    // The two in-plane axes come from the normal and up. If the normal is parallel to up, x is
    // used instead. The 0.01 thickness turns the ellipsoid outline into the disc's projected
    // ellipse.
    V3 t1 = cross(up, n);
    if (length(t1) < 1e-6) t1 = {1, 0, 0};
    t1 = normalised(t1);
    const V3 t2 = normalised(cross(n, t1));
    PathFn path = ellipsoidPath(c, t1 * r1, t2 * r2, n * 0.01);
    custom(depth, [=](cairo_t* cr) { paintFlat(cr, path, fill, alpha); });
}

void Stage::line(double depth, V3 a, V3 b, Rgb c, double width, double alpha) {
    const V2 p = screen(a), q = screen(b);
    custom(depth, [=](cairo_t* cr) {
        strokePath(cr, [&](cairo_t* c2) { polyPath(c2, {{p.x, p.y}, {q.x, q.y}}, false); }, c, width, alpha);
    });
}

void Stage::custom(double depth, std::function<void(cairo_t*)> paint) {
    // order records the insertion index, which paint() uses to break depth ties.
    parts_.push_back(Part{depth, int(parts_.size()), std::move(paint)});
}

void Stage::shadowBlob(V3 groundPoint, double rx, double ry) {
    // The shadow is forced onto the floor. Its radii are scaled but not projected, so they are
    // screen-plane sizes.
    groundPoint.z = 0;
    shadows_.push_back(Blob{screen(groundPoint), rx * k_, ry * k_});
}

void Stage::paint(cairo_t* cr) {
    if (!shadows_.empty()) {
        // Blobs joined in a group so overlaps do not darken twice.
        cairo_push_group(cr);
        for (const Blob& b : shadows_) softShadow(cr, b.c.x, b.c.y, b.rx, b.ry, 1.0);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.36);
    }
    // Only a copy is sorted, so parts_ keeps its insertion order for later adds or repaints. Each
    // part runs inside save/restore so its source and operator changes do not leak into the next
    // part.
    std::vector<Part> sorted = parts_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Part& a, const Part& b) {
        if (a.depth != b.depth) return a.depth < b.depth;
        return a.order < b.order;
    });
    for (const Part& p : sorted) {
        cairo_save(cr);
        p.paint(cr);
        cairo_restore(cr);
    }
}

}  // namespace art
