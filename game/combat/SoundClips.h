#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace game {

/// The clip lists of the weapon sound components: read from a template field (a list of clip resource
/// paths) and played one at random from the shared pool of 3D sources.
class SoundClips {
public:
    /// Reads the list at key; an entry that is not a text, or names no clip, stays empty with a warning
    /// naming the component type and the field (an empty text is an empty entry, no warning).
    static void Read(const nlohmann::json& fields, std::string_view key, std::string_view type,
                     std::vector<engine::AudioClipPtr>& clips);
    /// Plays a uniformly chosen clip once at the position with volume 1; nothing for an empty list or an
    /// empty entry.
    static void PlayRandom(const std::vector<engine::AudioClipPtr>& clips, glm::vec3 position);
};

}  // namespace game
