/*
 * Turns clip JSON into AnimationClip objects and keeps the loaded ones for reuse. Load looks in a
 * shared cache first, then reads the JSON through Resources, hands it to Parse and stores the
 * result under its path. Parse builds a complete clip or gives up at the first bad field, so a
 * caller gets a whole clip or null with a reason. Finished clips are handed out as shared pointers
 * to const, so many players can use one clip while each keeps its own time elsewhere.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/resource/Resources.h"

namespace engine {

namespace {

// Words match exactly, including case: "loop" gives an empty optional, which Parse turns into an
// error and not into a default mode.
std::optional<WrapMode> WrapFromText(std::string_view text) {
    if (text == "Once") return WrapMode::Once;
    if (text == "Loop") return WrapMode::Loop;
    if (text == "PingPong") return WrapMode::PingPong;
    if (text == "ClampForever") return WrapMode::ClampForever;
    return std::nullopt;
}

// A loaded clip and the Resources generation it was read under. The entry counts as a hit only
// while that generation is still the current one.
struct CacheEntry {
    std::shared_ptr<const AnimationClip> clip;
    uint64_t generation = 0;
};

// The map is built on the first call. The transparent std::less<> lets Load search with a
// string_view without making a std::string for the lookup.
std::map<std::string, CacheEntry, std::less<>>& Cache() {
    static std::map<std::string, CacheEntry, std::less<>> cache;
    return cache;
}

}  // namespace

std::shared_ptr<const AnimationClip> AnimationClip::Parse(const nlohmann::json& json, std::string name,
                                                          std::string& error) {
    // Writes "field: reason" into error and returns a plain nullptr, which converts to the shared
    // pointer Parse returns. Every failing branch goes through it, and the half-built clip is
    // freed on the way out.
    auto fail = [&](std::string where, std::string what) {
        error = std::move(where) + ": " + std::move(what);
        return nullptr;
    };
    if (!json.is_object()) return fail("clip", "not a JSON object");
    auto clip = std::make_shared<AnimationClip>();
    clip->name_ = std::move(name);
    // A "name" in the JSON replaces the name passed in; without one the caller's name stays.
    if (auto it = json.find("name"); it != json.end()) {
        if (!it->is_string()) return fail("name", "not a text");
        clip->name_ = it->get<std::string>();
    }
    if (auto it = json.find("length"); it != json.end()) {
        auto length = JsonInput::Number<float>(*it);
        // Written as a negated comparison so that NaN would be refused along with 0 and negative
        // lengths.
        if (!length || !(*length > 0.0f)) return fail("length", "not a positive number of seconds");
        clip->length_ = std::max(*length, MinLength);
    }
    if (auto it = json.find("wrapMode"); it != json.end()) {
        auto mode = it->is_string() ? WrapFromText(it->get<std::string>()) : std::nullopt;
        if (!mode) return fail("wrapMode", "not Once, Loop, PingPong or ClampForever");
        clip->wrapMode_ = *mode;
    }
    if (auto it = json.find("curves"); it != json.end()) {
        if (!it->is_array()) return fail("curves", "not a list");
        for (size_t i = 0; i < it->size(); ++i) {
            const std::string where = "curves[" + std::to_string(i) + "]";
            const nlohmann::json& entry = (*it)[i];
            if (!entry.is_object()) return fail(where, "not an object");
            ClipCurve curve;
            // A missing path leaves the string empty, which means the player's own node.
            if (auto path = entry.find("path"); path != entry.end()) {
                if (!path->is_string()) return fail(where + ".path", "not a text");
                curve.path = path->get<std::string>();
            }
            auto property = entry.find("property");
            if (property == entry.end() || !property->is_string())
                return fail(where + ".property", "missing or not a text");
            const std::string& name = property->get_ref<const std::string&>();
            // The node's own properties are tried before the registered ones, so they win if a
            // name exists in both. For a registered one the curve keeps a pointer, not a copy. A
            // module must register its properties before a clip using them is parsed, or the clip
            // is refused as a whole.
            if (auto own = ClipTargets::NodeProperty(name)) {
                curve.property = *own;
            } else if (const ClipTarget* target = ClipTargets::Find(name)) {
                curve.property = ClipProperty::Component;
                curve.target = target;
            } else {
                return fail(where + ".property", "unknown property '" + name + "'");
            }
            auto keys = entry.find("keys");
            if (keys == entry.end() || !keys->is_array())
                return fail(where + ".keys", "missing or not a list");
            std::vector<Keyframe> frames;
            for (size_t k = 0; k < keys->size(); ++k) {
                const nlohmann::json& key = (*keys)[k];
                const std::string at = where + ".keys[" + std::to_string(k) + "]";
                if (!key.is_object()) return fail(at, "not an object");
                Keyframe frame;
                // Pairs each JSON field with the member it fills, so one loop reads and checks all
                // four. The pointers aim at this pass's frame, which is why the table is rebuilt
                // for each key. An absent field keeps the Keyframe default.
                const std::pair<const char*, float*> fields[] = {{"time", &frame.time},
                                                                 {"value", &frame.value},
                                                                 {"inTangent", &frame.inTangent},
                                                                 {"outTangent", &frame.outTangent}};
                for (const auto& [field, target] : fields) {
                    auto value = key.find(field);
                    if (value == key.end()) continue;
                    auto number = JsonInput::Number<float>(*value);
                    if (!number) return fail(at + "." + field, "not a number a float holds");
                    *target = *number;
                }
                frames.push_back(frame);
            }
            curve.curve = AnimationCurve(std::move(frames));
            clip->curves_.push_back(std::move(curve));
        }
    }
    if (auto it = json.find("events"); it != json.end()) {
        if (!it->is_array()) return fail("events", "not a list");
        for (size_t i = 0; i < it->size(); ++i) {
            const std::string where = "events[" + std::to_string(i) + "]";
            const nlohmann::json& entry = (*it)[i];
            if (!entry.is_object()) return fail(where, "not an object");
            AnimatorEventDef event;
            if (auto time = entry.find("time"); time != entry.end()) {
                auto number = JsonInput::Number<float>(*time);
                if (!number) return fail(where + ".time", "not a number a float holds");
                event.time = *number;
            }
            auto message = entry.find("message");
            if (message == entry.end() || !message->is_string())
                return fail(where + ".message", "missing or not a text");
            event.message = message->get<std::string>();
            // An event carries at most one argument, and the first kind found wins: int, then
            // float, then string. An entry with both "int" and "float" takes the int, and its
            // "float" is not even checked.
            if (auto v = entry.find("int"); v != entry.end()) {
                auto number = JsonInput::Number<int>(*v);
                if (!number) return fail(where + ".int", "not a whole number an int holds");
                event.argument = AnimatorEventDef::Argument::Int;
                event.intValue = *number;
            } else if (auto f = entry.find("float"); f != entry.end()) {
                auto number = JsonInput::Number<float>(*f);
                if (!number) return fail(where + ".float", "not a number a float holds");
                event.argument = AnimatorEventDef::Argument::Float;
                event.floatValue = *number;
            } else if (auto t = entry.find("string"); t != entry.end()) {
                if (!t->is_string()) return fail(where + ".string", "not a text");
                event.argument = AnimatorEventDef::Argument::String;
                event.stringValue = t->get<std::string>();
            }
            clip->events_.push_back(std::move(event));
        }
        // Events() promises time order, whatever the file's order. The sort is stable so that
        // messages at the same time are kept in the order they were written.
        std::stable_sort(
            clip->events_.begin(), clip->events_.end(),
            [](const AnimatorEventDef& a, const AnimatorEventDef& b) { return a.time < b.time; });
    }
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(std::string_view path) {
    auto& cache = Cache();
    // Read before the file is loaded: if the generation moves on during the load, the entry is
    // stored with the old number and the next Load reads the file again.
    const uint64_t generation = Resources::Generation();
    if (auto it = cache.find(path); it != cache.end() && it->second.generation == generation)
        return it->second.clip;
    std::optional<nlohmann::json> json = Resources::LoadJson(path);
    // Failures are not cached. Each later Load of the same path tries again and logs again, so a
    // file that appears or is corrected afterwards is picked up.
    if (!json) {
        Log::Error("Animation clip '{}' not found or not readable", path);
        return nullptr;
    }
    const size_t slash = path.rfind('/');
    std::string error;
    // The fallback name is the part after the last slash: "clips/door/Open" gives "Open", and a
    // path without a slash is used whole.
    auto clip =
        Parse(*json, std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)), error);
    if (!clip) {
        Log::Error("Animation clip '{}' does not load: {}", path, error);
        return nullptr;
    }
    // Replaces an outdated entry for this path. Players that hold the earlier clip keep it alive
    // through their own shared pointer.
    cache[std::string(path)] = CacheEntry{clip, generation};
    return clip;
}

void AnimationClip::ClearCache() {
    Cache().clear();
}

}  // namespace engine
