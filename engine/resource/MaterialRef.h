#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace engine {

/// A material description loaded by resource path; the render model builds its materials from it.
/// File or manifest shape: {"shader": "...", "floats": {"_X": 1}, "colors": {"_Color": [r,g,b,a]},
/// "vectors": {"_V": [x,y,z,w]}, "textures": {"_MainTex": "path"}, "keywords": ["..."]}.
struct MaterialRef {
    /// File name without folder.
    std::string name;
    /// Resource path it was loaded from.
    std::string path;
    /// Shader name ("" when not given).
    std::string shader;
    /// Float properties by name.
    std::map<std::string, float> floats;
    /// Colour properties by name (r, g, b, a).
    std::map<std::string, std::array<float, 4>> colors;
    /// Vector properties by name (x, y, z, w).
    std::map<std::string, std::array<float, 4>> vectors;
    /// Texture properties by name: resource paths.
    std::map<std::string, std::string> textures;
    /// Enabled shader keywords.
    std::vector<std::string> keywords;
};

}  // namespace engine
