#pragma once

#include <filesystem>
#include <string>

namespace engine {

/// A picture loaded by resource path: what the UI needs to place it. Pixels are never decoded.
struct Sprite {
    /// File name without folder ("Icon_01" for "UIAssets/Icon_01").
    std::string name;
    /// Resource path it was loaded from.
    std::string path;
    /// The picture file on disk; empty when only the manifest declares it.
    std::filesystem::path file;
    /// Width in pixels (from the manifest or the PNG header; 0 when unknown).
    int width = 0;
    /// Height in pixels (from the manifest or the PNG header; 0 when unknown).
    int height = 0;
};

}  // namespace engine
