#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/resource/AudioClipRef.h"
#include "engine/resource/MaterialRef.h"
#include "engine/resource/Sprite.h"

namespace engine {

/// Loads assets by resource path: a path relative to the assets root, written with '/' and without
/// extension ("Datas/texts", "Audio/UI_Button_Tap"). A path that could leave the root (a ".." segment, an
/// absolute path, a backslash) is refused with an error line and loads nothing. A missing resource is
/// not an error: the loaders return none.
///
/// Sprites, clips and materials are light descriptions. One exists when a file of its kind lies at the
/// path (sprites: .png .jpg .jpeg; clips: .wav .ogg .mp3; materials: .json holding an object) or when the
/// manifest "ResourceManifest.json" at the root declares it under "sprites", "clips" or "materials"
/// (path to its fields); the manifest wins over what a file tells. Text loads are cached and re-read when
/// the file changes. Main thread only.
class Resources {
public:
    /// Sets the assets root and forgets every cached load.
    static void SetRoot(const std::filesystem::path& root);
    /// The assets root: the last SetRoot, else $REDOUBT_ASSETS, else the source tree's assets/, else
    /// <executable dir>/assets.
    static const std::filesystem::path& Root();

    /// True when the path stays under the root; logs an error naming the path when it does not.
    static bool IsSafePath(std::string_view path);
    /// The file for the path: the first of "<path><ext>" for each extension, then the exact path.
    static std::optional<std::filesystem::path> Find(std::string_view path,
                                                     std::initializer_list<std::string_view> extensions);

    /// The text at the path (tries .json, .txt, .bytes, then the exact path), or none.
    static std::optional<std::string> LoadText(std::string_view path);
    /// The JSON at the path, or none; a parse failure logs the path and the byte position.
    static std::optional<nlohmann::json> LoadJson(std::string_view path);
    /// The sprite at the path, or none.
    static std::optional<Sprite> LoadSprite(std::string_view path);
    /// The audio clip at the path, or none.
    static std::optional<AudioClipRef> LoadClip(std::string_view path);
    /// The material at the path, or none.
    static std::optional<MaterialRef> LoadMaterial(std::string_view path);

    /// Forgets cached text and the manifest (they are re-read on the next load).
    static void ClearCache();
    /// Grows on every SetRoot and ClearCache, so caches built on loaded resources know when to drop.
    static uint64_t Generation();
};

}  // namespace engine
