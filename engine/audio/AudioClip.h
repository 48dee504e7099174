#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AudioClip;
/// Clips are shared: sources and callers hold the same clip, and comparing pointers compares clips.
using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// A sound by its identity and length. Samples are never decoded: headless output is silent, and a clip
/// declared only in the resource manifest plays (silently) for its length, so the game runs with no sound
/// files at all.
class AudioClip {
public:
    /// A clip made in code (tests, generated sounds); a negative or NaN length becomes 0 with a warning.
    static AudioClipPtr Create(std::string name, float length);
    /// The clip at a resource path ("Audio/coin"), loaded once and shared while the assets root stays; null
    /// (no error) when no clip file or manifest entry is there, or when the path leaves the root.
    static AudioClipPtr Load(std::string_view path);
    /// Forgets the loaded clips (clips held elsewhere stay valid).
    static void ClearCache();

    /// File name without folder ("coin" for "Audio/coin").
    const std::string& Name() const { return name_; }
    /// Resource path it was loaded from (empty for a made clip).
    const std::string& Path() const { return path_; }
    /// The sound file on disk (empty when only the manifest declares it).
    const std::filesystem::path& File() const { return file_; }
    /// Length in seconds.
    float Length() const { return length_; }

    /// Use Create or Load.
    AudioClip(std::string name, std::string path, std::filesystem::path file, float length);

private:
    std::string name_;
    std::string path_;
    std::filesystem::path file_;
    float length_;
};

}  // namespace engine
