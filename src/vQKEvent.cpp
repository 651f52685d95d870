#include "vQKEvent.h"

#include "vQKConstants.h"

namespace {

// Whether some whole-pixel point start + k, 0 <= k < count, summed in single
// precision, lies strictly between low and high. The points never decrease
// with k, so the first one past low is found by halving the range, and the
// answer is whether it is also below high: a long area costs no more than a
// short one.
bool somePointStrictlyInside(float start, int count, float low, float high) {
    auto point = [start](int k) { return start + static_cast<float>(k); };
    int lo = 0;
    int hi = count;  // the first k whose point lies past low, in [lo, hi]
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (point(mid) > low) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo < count && point(lo) < high;
}

}  // namespace

void vQKEvent::setup(float x, float y, int w, int h) {
    xPos = x;
    yPos = y;
    width = w;
    height = h;
    active = true;
}

void vQKEvent::clear() {
    width = 0;
    height = 0;
    xPos = 0.0f;
    yPos = 0.0f;
    active = false;
}

bool vQKEvent::collidesWith(vQKSprite& sprite) {
    if (!active) return false;
    const float sx = sprite.getXPos();
    const float sy = sprite.getYPos();
    const float sw = static_cast<float>(sprite.getWidth());
    const float sh = static_cast<float>(sprite.getHeight());
    const vQK::BoxFactors& feet = vQK::kFootBox;
    const float left = sx + feet.left * sw;
    const float right = left + feet.side * sw;
    const float top = sy + feet.top * sh;
    const float bottom = top + feet.side * sw;
    return somePointStrictlyInside(xPos, width, left, right) && somePointStrictlyInside(yPos, height, top, bottom);
}
