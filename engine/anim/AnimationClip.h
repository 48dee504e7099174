#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/tween/AnimationCurve.h"

namespace engine {

/// What a clip does past its end: stop (Once), start over (Loop), run back and forth (PingPong), or hold
/// its last value and keep playing (ClampForever).
enum class WrapMode { Once = 0, Loop = 1, PingPong = 2, ClampForever = 3 };

/// A property a clip curve drives on a node below the player (or on one of its components).
enum class ClipProperty {
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalScaleX,
    LocalScaleY,
    LocalScaleZ,
    LocalEulerX,
    LocalEulerY,
    LocalEulerZ,
    Active,  ///< the node is active while the value is above 0.5
    CanvasGroupAlpha,
    ColorR,
    ColorG,
    ColorB,
    ColorA,      ///< of the node's UI graphic (image, raw image or text)
    FillAmount,  ///< of the node's image
    AnchoredPositionX,
    AnchoredPositionY,
    SizeDeltaX,
    SizeDeltaY,
};

/// One curve of a clip: a node path from the player's node ("" for the node itself) and a property.
struct ClipCurve {
    std::string path;
    ClipProperty property = ClipProperty::LocalPositionX;
    AnimationCurve curve;
};

/// A named clip of keyframed curves and timed messages, read from JSON: {"name", "length", "wrapMode"
/// ("Once", "Loop", "PingPong", "ClampForever"), "curves": [{"path", "property", "keys": [...]}], "events":
/// [{"time", "message", optional "int" | "float" | "string"}]}. Properties: "localPosition.x" (.y, .z),
/// "localScale.*", "localEulerAngles.*", "active", "CanvasGroup.alpha", "color.r" (.g, .b, .a),
/// "Image.fillAmount", "anchoredPosition.x" (.y), "sizeDelta.x" (.y).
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
    static void ClearCache();

    const std::string& Name() const { return name_; }
    float Length() const { return length_; }
    WrapMode Wrap() const { return wrapMode_; }
    const std::vector<ClipCurve>& Curves() const { return curves_; }
    const std::vector<AnimatorEventDef>& Events() const { return events_; }

private:
    std::string name_;
    float length_ = 1.0f;
    WrapMode wrapMode_ = WrapMode::Once;
    std::vector<ClipCurve> curves_;
    std::vector<AnimatorEventDef> events_;
};

}  // namespace engine
