/*
 * Stores keys in time order and interpolates between the two around a given time. The constructor
 * and AddKey both keep that order, which Evaluate relies on for its binary search. Reading from
 * JSON collects and checks the keys first, then builds the curve through the same sorting
 * constructor.
 */
#include "engine/core/AnimationCurve.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/JsonInput.h"

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Stable, so keys sharing a time keep their given order, which decides the value on each side
    // of a jump.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float time0, float value0, float time1, float value1) {
    // Both inner tangents equal the slope, which makes the cubic a straight line. Equal times
    // would divide by zero, so they get slope 0.
    const float slope = time1 != time0 ? (value1 - value0) / (time1 - time0) : 0.0f;
    return AnimationCurve({{time0, value0, 0.0f, slope}, {time1, value1, slope, 0.0f}});
}

AnimationCurve AnimationCurve::EaseInOut(float time0, float value0, float time1, float value1) {
    return AnimationCurve({{time0, value0, 0.0f, 0.0f}, {time1, value1, 0.0f, 0.0f}});
}

void AnimationCurve::AddKey(Keyframe key) {
    // Inserts after any keys with the same time, matching the order the stable sort gives.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float time, const Keyframe& k) { return time < k.time; });
    keys_.insert(at, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // Finds the first key later than the time. For a time between the ends this is neither the
    // first key nor past the last, so the key before it exists too.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    const float s = (time - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Hermite weights for the two values and two tangents. Tangents are slopes per unit of time,
    // so they are scaled by the span. For a line from (0, 0) to (2, 4) at time 0.5, s is 0.25 and
    // the terms 0 + 0.5625 + 0.625 - 0.1875 give 1.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

void from_json(const nlohmann::json& json, AnimationCurve& curve) {
    const nlohmann::json& keys = json.is_object() && json.contains("keys") ? json.at("keys") : json;
    if (!keys.is_array()) throw nlohmann::json::type_error::create(302, "a curve is an array of keys", &json);
    std::vector<Keyframe> read;
    // Numbers come from files: one a float cannot hold is refused, never converted.
    auto number = [](const nlohmann::json& key, const char* name, bool required) {
        auto it = key.find(name);
        if (it == key.end()) {
            if (required)
                throw nlohmann::json::out_of_range::create(403, std::string("key '") + name + "' not found",
                                                           &key);
            return 0.0f;
        }
        auto value = JsonInput::Number<float>(*it);
        if (!value)
            throw nlohmann::json::out_of_range::create(
                406, std::string("'") + name + "' is not a number a float holds", &key);
        return *value;
    };
    for (const auto& key : keys) {
        if (!key.is_object()) throw nlohmann::json::type_error::create(302, "a key is an object", &key);
        Keyframe k;
        k.time = number(key, "time", true);
        k.value = number(key, "value", true);
        k.inTangent = number(key, "inTangent", false);
        k.outTangent = number(key, "outTangent", false);
        read.push_back(k);
    }
    // Assigned only after every key has been read, so a throw above leaves the curve as it was.
    curve = AnimationCurve(std::move(read));
}

}  // namespace engine
