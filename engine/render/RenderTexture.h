#pragma once

#include <string>

namespace engine {

/// An off-screen colour target with an optional depth buffer that a camera renders into and a raw image
/// shows. Headless it only records its description; the window build gives it pixels.
class RenderTexture {
public:
    /// A target of the given size in pixels (at least 1 x 1) and depth-buffer bits (0, 16, 24 or 32).
    RenderTexture(int width, int height, int depthBits);

    /// Width in pixels.
    int Width() const { return width_; }
    /// Height in pixels.
    int Height() const { return height_; }
    /// Bits of the depth buffer (0: none).
    int Depth() const { return depth_; }
    /// Name shown in diagnostics.
    const std::string& Name() const { return name_; }
    /// Sets the diagnostic name.
    void SetName(std::string name) { name_ = std::move(name); }
    /// Creates the target's storage (headless: marks it created). True on success.
    bool Create();
    /// Frees the storage; the description stays.
    void Release();
    /// True between Create and Release.
    bool IsCreated() const { return created_; }

private:
    int width_;
    int height_;
    int depth_;
    bool created_ = false;
    std::string name_;
};

}  // namespace engine
