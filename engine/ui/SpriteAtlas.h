#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resource/Sprite.h"

namespace engine {

/// A named set of sprites loaded by resource path: "<path>.json" holding
/// {"sprites": ["Name", {"name": "Other", "width": 8, "height": 8}, ...]}. Sprites are looked up by name.
class SpriteAtlas {
public:
    /// The atlas at a resource path, loaded once and cached; null when missing or malformed (an error line
    /// names the path and the entry for a malformed one).
    static std::shared_ptr<const SpriteAtlas> Load(std::string_view path);
    /// A sprite named by a resource path ("UIAssets/Icon") or by an atlas path and a sprite name
    /// ("Skins/Chunk#Chunk_2"); null (none) when missing.
    static std::shared_ptr<const Sprite> LoadSprite(std::string_view reference);
    /// Drops the cached atlases and sprites.
    static void ClearCache();

    /// The atlas's resource path.
    const std::string& Path() const { return path_; }
    /// Number of sprites.
    int SpriteCount() const { return static_cast<int>(sprites_.size()); }
    /// The sprites in file order.
    const std::vector<std::shared_ptr<const Sprite>>& Sprites() const { return sprites_; }
    /// The sprite with the name (null when the atlas has none).
    std::shared_ptr<const Sprite> GetSprite(std::string_view name) const;

private:
    std::string path_;
    std::vector<std::shared_ptr<const Sprite>> sprites_;
};

}  // namespace engine
