/*
 * Turns template lists of clip paths into loaded clips and plays one of them at a point. Problems
 * in the data are logged and become empty entries, which PlayRandom treats as silence.
 */
#include "game/combat/SoundClips.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/core/audio/AudioManager.h"

namespace game {

void SoundClips::Read(const nlohmann::json& fields, std::string_view key, std::string_view type,
                      std::vector<engine::AudioClipPtr>& clips) {
    auto it = fields.find(key);
    if (it == fields.end()) return;
    if (!it->is_array()) {
        engine::Log::Warning("{} field '{}' is not a list of clip paths; it is kept empty", type, key);
        return;
    }
    // Both early returns above leave clips as the caller passed it; only a real list replaces the
    // content.
    clips.clear();
    for (const auto& entry : *it) {
        if (!entry.is_string()) {
            engine::Log::Warning("{} field '{}': an entry is not a clip path; it stays empty", type, key);
            // The empty entry keeps its place, so it still takes its share of the random draws.
            clips.emplace_back();
            continue;
        }
        const std::string& path = entry.get_ref<const std::string&>();
        engine::AudioClipPtr clip = path.empty() ? nullptr : engine::AudioClip::Load(path);
        if (!path.empty() && !clip)
            engine::Log::Warning("{} field '{}': no clip at '{}'; it stays empty", type, key, path);
        clips.push_back(std::move(clip));
    }
}

void SoundClips::PlayRandom(const std::vector<engine::AudioClipPtr>& clips, glm::vec3 position) {
    if (clips.empty()) return;
    // The index must stay below size(), so this needs an integer Range that leaves out its upper
    // bound.
    const engine::AudioClipPtr& clip =
        clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
    if (clip) AudioManager::PlayClipAtPoint(clip, position, 1.0f);
}

}  // namespace game
