/*
 * Creates audio clips, either from a bare name and length or through the resources, and shares the
 * loaded ones. Load keeps one clip per requested path, so repeated calls return the same object
 * until the resource generation changes or the cache is cleared.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/resource/Resources.h"

namespace engine {

namespace {

struct ClipCache {
    uint64_t generation = 0;
    // The transparent comparison lets Load search with a string_view without building a string
    // first.
    std::map<std::string, AudioClipPtr, std::less<>> clips;
};

ClipCache& Cache() {
    static ClipCache cache;
    return cache;
}

// A length as given, or 0 with a warning when it is negative or not a number.
float ValidLength(std::string_view name, float length) {
    // NaN needs its own test, since comparing it with 0 is false.
    if (std::isnan(length) || length < 0.0f) {
        Log::Warning("Audio clip {} length {} is not a non-negative number; 0 is used", name, length);
        return 0.0f;
    }
    return length;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::string path, std::filesystem::path file, float length)
    : name_(std::move(name)), path_(std::move(path)), file_(std::move(file)), length_(length) {}

AudioClipPtr AudioClip::Create(std::string name, float length) {
    // Computed before the call below, which moves name away.
    const float valid = ValidLength(name, length);
    return std::make_shared<const AudioClip>(std::move(name), std::string(), std::filesystem::path(), valid);
}

AudioClipPtr AudioClip::Load(std::string_view path) {
    ClipCache& cache = Cache();
    // A new generation makes the cached clips stale, so they are dropped before the lookup.
    if (cache.generation != Resources::Generation()) {
        cache.clips.clear();
        cache.generation = Resources::Generation();
    }
    if (auto found = cache.clips.find(path); found != cache.clips.end()) return found->second;
    std::optional<AudioClipRef> ref = Resources::LoadClip(path);
    if (!ref) return nullptr;  // not cached: the file may appear later
    auto clip = std::make_shared<const AudioClip>(ref->name, ref->path, ref->file,
                                                  ValidLength(ref->path, ref->length));
    cache.clips.emplace(std::string(path), clip);
    return clip;
}

void AudioClip::ClearCache() {
    Cache().clips.clear();
}

}  // namespace engine
