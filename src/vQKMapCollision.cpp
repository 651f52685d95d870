#include "vQKMap.h"

#include <algorithm>
#include <string>

#include "vQKConstants.h"

// ---------------------------------------------------------------------------
// Collision image
// ---------------------------------------------------------------------------

namespace {

// Cuts toward zero; a position too far out to be an int (or not a number at
// all) is kept far outside every collision image instead of overflowing.
long long cutTowardZero(float v) {
    const float far = 1.0e9f;
    if (!(v > -far && v < far)) return v > 0 ? 1000000000LL : -1000000000LL;
    return static_cast<long long>(v);
}

}  // namespace

std::string vQKMap::positionCheck(float x, float y, int width, int height) {
    const float w = static_cast<float>(width);
    const vQK::BoxFactors& feet = vQK::kFootBox;
    const long long side = cutTowardZero(feet.side * w);
    const long long left = cutTowardZero(x + static_cast<float>(cutTowardZero(feet.left * w)));
    const long long top = cutTowardZero(y + static_cast<float>(cutTowardZero(feet.top * static_cast<float>(height))));
    if (side < 5) return std::string();
    // A level that names no collision image, or whose image could not be read,
    // has nothing to sample: every position is open ground.
    if (collisionMapPath.empty() || collisionPixels == nullptr || !collisionImage.isAllocated()) {
        return std::string();
    }

    const long long n = side / 5;
    const long long c0 = left / 5;
    const long long r0 = top / 5;
    const long long imageWidth = static_cast<long long>(collisionImage.getWidth());
    const long long imageHeight = static_cast<long long>(collisionImage.getHeight());

    bool black = false, cyan = false, blue = false, red = false, green = false;
    // Cells past the image's edge count as wall, so nothing walks or jumps out
    // of the scene.
    if (c0 < 0 || r0 < 0 || c0 + n > imageWidth || r0 + n > imageHeight) blue = true;

    const long long cBegin = std::max(c0, 0LL), cEnd = std::min(c0 + n, imageWidth);
    const long long rBegin = std::max(r0, 0LL), rEnd = std::min(r0 + n, imageHeight);
    for (long long r = rBegin; r < rEnd; ++r) {
        const unsigned char* cell = collisionPixels + (r * imageWidth + cBegin) * 4;
        for (long long c = cBegin; c < cEnd; ++c, cell += 4) {
            const unsigned char R = cell[0], G = cell[1], B = cell[2];
            if (R == 0 && G == 0 && B == 0) {
                black = true;
            } else if (R == 0 && G == 255 && B == 255) {
                cyan = true;
            } else if (R == 0 && G == 0 && B == 255) {
                blue = true;
            } else if (R == 255 && G == 0 && B == 0) {
                red = true;
            } else if (R == 0 && G == 255 && B == 0) {
                green = true;
            }
        }
    }

    std::string tokens;
    if (black) tokens += "black,";
    if (cyan) tokens += "cyan,";
    if (blue) tokens += "blue,";
    if (red) tokens += "red,";
    if (green) tokens += "green,";
    return tokens;
}

bool vQKMap::positionAllowed(float x, float y, int state, int width, int height) {
    const std::string tokens = positionCheck(x, y, width, height);
    const bool wall = ofIsStringInString(tokens, "red,") || ofIsStringInString(tokens, "blue,");
    switch (state) {
        case HeroState::Walk:
        case HeroState::Run:
            return !wall && !ofIsStringInString(tokens, "cyan,");
        case HeroState::Jump:
            return !wall;
        default:
            return true;
    }
}
