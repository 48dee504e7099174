/*
 * Loads sprite atlases and single sprites through Resources and shares them from one static cache.
 * A reference with a '#' goes to an atlas and is then searched for by name there; one without goes
 * straight to a single sprite. Both routes enter through TheCache, which empties itself when the
 * resource generation has moved on. Failed loads are cached as null too, so they are not retried
 * until the cache is emptied.
 */
#include "engine/ui/SpriteAtlas.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/resource/Resources.h"

namespace engine {

namespace {

struct Cache {
    uint64_t generation = 0;
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, std::shared_ptr<const SpriteAtlas>, std::less<>> atlases;
    std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> sprites;
};

Cache& TheCache() {
    static Cache cache;
    if (cache.generation != Resources::Generation()) {
        // Both maps go together on a generation change; pointers already handed out stay valid, as
        // their holders share ownership.
        cache.atlases.clear();
        cache.sprites.clear();
        cache.generation = Resources::Generation();
    }
    return cache;
}

}  // namespace

std::shared_ptr<const SpriteAtlas> SpriteAtlas::Load(std::string_view path) {
    Cache& cache = TheCache();
    if (auto it = cache.atlases.find(path); it != cache.atlases.end()) return it->second;
    std::shared_ptr<SpriteAtlas> atlas;
    if (auto json = Resources::LoadJson(path)) {
        const auto list = json->is_object() ? json->find("sprites") : json->end();
        if (!json->is_object() || list == json->end() || !list->is_array()) {
            Log::Error("Sprite atlas {0}: \"sprites\" must be an array", path);
        } else {
            atlas = std::make_shared<SpriteAtlas>();
            atlas->path_ = std::string(path);
            for (size_t i = 0; i < list->size(); ++i) {
                const auto& entry = (*list)[i];
                Sprite sprite;
                sprite.path = atlas->path_;
                if (entry.is_string()) {
                    sprite.name = entry.get<std::string>();
                } else if (entry.is_object() && entry.contains("name") && entry["name"].is_string()) {
                    sprite.name = entry["name"].get<std::string>();
                    sprite.width = entry.value("width", 0);
                    sprite.height = entry.value("height", 0);
                } else {
                    // A bad entry is skipped and the rest still load: ["A", 5, "B"] logs
                    // sprites[1] and yields A and B, so positions in sprites_ can differ from
                    // those in the file.
                    Log::Error("Sprite atlas {0}: sprites[{1}] needs a name", path, i);
                    continue;
                }
                atlas->sprites_.push_back(std::make_shared<const Sprite>(std::move(sprite)));
            }
        }
    }
    cache.atlases.emplace(std::string(path), atlas);
    return atlas;
}

std::shared_ptr<const Sprite> SpriteAtlas::LoadSprite(std::string_view reference) {
    if (reference.empty()) return nullptr;
    // The split is at the first '#', so "a#b#c" looks up "b#c" in atlas "a".
    if (size_t hash = reference.find('#'); hash != std::string_view::npos) {
        auto atlas = Load(reference.substr(0, hash));
        return atlas ? atlas->GetSprite(reference.substr(hash + 1)) : nullptr;
    }
    Cache& cache = TheCache();
    if (auto it = cache.sprites.find(reference); it != cache.sprites.end()) return it->second;
    std::shared_ptr<const Sprite> sprite;
    if (auto loaded = Resources::LoadSprite(reference))
        sprite = std::make_shared<const Sprite>(std::move(*loaded));
    cache.sprites.emplace(std::string(reference), sprite);
    return sprite;
}

void SpriteAtlas::ClearCache() {
    Cache& cache = TheCache();
    cache.atlases.clear();
    cache.sprites.clear();
}

std::shared_ptr<const Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
    // Scans in file order, so the first of two sprites with the same name wins.
    for (const auto& sprite : sprites_) {
        if (sprite->name == name) return sprite;
    }
    return nullptr;
}

}  // namespace engine
