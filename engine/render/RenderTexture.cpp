/*
 * Keeps a render target's description in range and tracks whether it has been created.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>

namespace engine {

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : width_(std::max(1, width)), height_(std::max(1, height)), depth_(depthBits) {
    // Other depths snap: 8 becomes 16, 20 and 48 become 24.
    if (depth_ != 0 && depth_ != 16 && depth_ != 24 && depth_ != 32) depth_ = depth_ < 16 ? 16 : 24;
}

bool RenderTexture::Create() {
    created_ = true;
    return true;
}

void RenderTexture::Release() {
    created_ = false;
}

}  // namespace engine
