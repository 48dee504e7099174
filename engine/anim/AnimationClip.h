#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/ClipTargets.h"
#include "engine/core/AnimationCurve.h"

namespace engine {

/// What a clip does past its end: stop (Once), start over (Loop), run back and forth (PingPong), or hold
/// its last value and keep playing (ClampForever).
enum class WrapMode { Once = 0, Loop = 1, PingPong = 2, ClampForever = 3 };

/// One curve of a clip: a node path from the player's node ("" for the node itself) and what it drives
/// there.
struct ClipCurve {
    std::string path;
    ClipProperty property = ClipProperty::LocalPositionX;
    const ClipTarget* target = nullptr;  ///< the component property, when property is Component
    AnimationCurve curve;
};

/// A named clip of keyframed curves and timed messages, read from JSON: {"name", "length", "wrapMode"
/// ("Once", "Loop", "PingPong", "ClampForever"), "curves": [{"path", "property", "keys": [...]}], "events":
/// [{"time", "message", optional "int" | "float" | "string"}]}. Properties: the node's own
/// ("localPosition.x" (.y, .z), "localScale.*", "localEulerAngles.*", "active") and those ClipTargets
/// holds when the clip is read (the UI module's "CanvasGroup.alpha", "color.r", ...).
class AnimationClip {
public:
    /// The shortest clip length in seconds: a shorter positive "length" is read as this, so a looping clip
    /// cannot wrap thousands of times a frame.
    static constexpr float MinLength = AnimatorController::MinStateLength;

    /// Reads a clip; none with the reason (naming the field) on the first problem.
    static std::shared_ptr<const AnimationClip> Parse(const nlohmann::json& json, std::string name,
                                                      std::string& error);
    /// Loads "<path>.json" under the assets root once and caches it; null with an error line for a missing or
    /// malformed clip. The clip's name is its "name", else the file's name.
    static std::shared_ptr<const AnimationClip> Load(std::string_view path);
    /// Drops the loaded clips: the next Load reads the file again.
    static void ClearCache();

    /// The name a player knows the clip by.
    const std::string& Name() const { return name_; }
    /// The clip's length in seconds.
    float Length() const { return length_; }
    /// What the clip does past its end.
    WrapMode Wrap() const { return wrapMode_; }
    /// The curves, in file order.
    const std::vector<ClipCurve>& Curves() const { return curves_; }
    /// The timed messages, sorted by time.
    const std::vector<AnimatorEventDef>& Events() const { return events_; }

private:
    std::string name_;
    float length_ = 1.0f;
    WrapMode wrapMode_ = WrapMode::Once;
    std::vector<ClipCurve> curves_;
    std::vector<AnimatorEventDef> events_;
};

}  // namespace engine
