#pragma once

#include <filesystem>
#include <string>

namespace engine {

/// A sound loaded by resource path: its identity and length. Samples are never decoded here.
struct AudioClipRef {
    /// File name without folder ("UI_Button_Tap" for "Audio/UI_Button_Tap").
    std::string name;
    /// Resource path it was loaded from.
    std::string path;
    /// The sound file on disk; empty when only the manifest declares it.
    std::filesystem::path file;
    /// Length in seconds (from the manifest or a WAV header; 0 when unknown).
    float length = 0.0f;
};

}  // namespace engine
