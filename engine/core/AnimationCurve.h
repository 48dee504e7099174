#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

namespace engine {

/// One key of a curve: the value at a time and the slopes arriving at it and leaving it.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

/// A curve given as keyframes, evaluated by cubic Hermite interpolation between neighbouring keys; before
/// the first key it holds the first value, after the last key the last value. An empty curve is 0
/// everywhere. Used as a tween's ease (evaluated on 0..1), as the curves of animation clips, and by screens
/// that animate along a curve.
class AnimationCurve {
public:
    /// An empty curve.
    AnimationCurve() = default;
    /// A curve through the keys (sorted by time here).
    explicit AnimationCurve(std::vector<Keyframe> keys);
    /// A straight line from (time0, value0) to (time1, value1).
    static AnimationCurve Linear(float time0, float value0, float time1, float value1);
    /// A curve from (time0, value0) to (time1, value1) with flat ends (slow start and end).
    static AnimationCurve EaseInOut(float time0, float value0, float time1, float value1);

    /// The curve's value at a time.
    float Evaluate(float time) const;
    /// The keys, sorted by time.
    const std::vector<Keyframe>& Keys() const { return keys_; }
    /// Adds a key (kept sorted by time).
    void AddKey(Keyframe key);

private:
    std::vector<Keyframe> keys_;
};

/// Reads a curve from `[{"time": 0, "value": 0, "inTangent": 0, "outTangent": 0}, ...]` (tangents
/// optional) or `{"keys": [...]}`, so template fields load through FieldReader.
void from_json(const nlohmann::json& json, AnimationCurve& curve);

}  // namespace engine
