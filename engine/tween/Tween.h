#pragma once

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>

#include "engine/core/AnimationCurve.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Spline.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Node;
class Object;
class RectTransform;
struct TweenState;

/// How a looping tween starts its next loop: from the start again, or back the way it came.
enum class LoopType : uint8_t { Restart, Yoyo };

/// A tween: a change of a node's transform or of any value over time, run by the tween pass of the
/// current frame loop every frame after Update. A `Tween` is a weak handle (an index and a generation):
/// cheap to copy, and every call on a tween that has ended does nothing, so a handle can be kept and
/// used freely. Settings chain: `Tween::Move(node, to, 0.5f).SetEase(Ease::OutSine).OnComplete(done)`.
///
/// A tween starts playing at once; its start value is read when its delay has passed, in its first
/// update. Transform tweens are linked to their node, widget tweens to their widget: when the linked
/// object is destroyed the tween ends quietly, without touching it and without callbacks. Value tweens
/// link with `SetLink`. Callbacks run on the main thread in the tween pass; one that throws is logged.
/// The default ease is `Ease::OutQuad`; eases apply to each loop.
class Tween {
public:
    /// An empty handle (not active).
    Tween() = default;

    /// Moves the node's world position to a point.
    static Tween Move(Node* node, glm::vec3 position, float duration);
    /// Moves the node's local position to a point.
    static Tween LocalMove(Node* node, glm::vec3 position, float duration);
    /// Moves only the local x coordinate.
    static Tween LocalMoveX(Node* node, float x, float duration);
    /// Moves only the local y coordinate.
    static Tween LocalMoveY(Node* node, float y, float duration);
    /// Turns the node's world rotation to Euler angles (degrees), the short way.
    static Tween Rotate(Node* node, glm::vec3 euler, float duration);
    /// Turns the node's local rotation to Euler angles (degrees), the short way.
    static Tween LocalRotate(Node* node, glm::vec3 euler, float duration);
    /// Scales the node's local scale to a value.
    static Tween Scale(Node* node, glm::vec3 scale, float duration);
    /// Scales the node's local scale uniformly.
    static Tween Scale(Node* node, float scale, float duration);
    /// Jolts the local position by up to `punch` and back: `vibrato` swings, each smaller than the last;
    /// `elasticity` (0..1) is how far the swings go past the start on the way back. Ends where it began.
    static Tween PunchPosition(Node* node, glm::vec3 punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f);
    /// Jolts the local scale by up to `punch` and back (1 vibrato: one swell and back).
    static Tween PunchScale(Node* node, glm::vec3 punch, float duration, int vibrato = 10,
                            float elasticity = 1.0f);
    /// Jolts the local rotation by up to `punch` Euler degrees and back.
    static Tween PunchRotation(Node* node, glm::vec3 punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f);
    /// Shakes the local position randomly within `strength` per axis, `vibrato` shakes over the
    /// duration, fading out; ends where it began. Random from the engine's seeded generator.
    static Tween ShakePosition(Node* node, float duration, glm::vec3 strength, int vibrato = 10);
    /// Shakes the local scale.
    static Tween ShakeScale(Node* node, float duration, glm::vec3 strength, int vibrato = 10);
    /// Shakes the local rotation (Euler degrees).
    static Tween ShakeRotation(Node* node, float duration, glm::vec3 strength, int vibrato = 10);
    /// Moves the node's world position along a path from its start to its end (steady speed).
    static Tween MovePath(Node* node, std::shared_ptr<const Spline> path, float duration);
    /// Moves along a path through the waypoints.
    static Tween MovePath(Node* node, std::vector<glm::vec3> waypoints, float duration);
    /// Moves a UI rectangle's anchored position (linked to the rectangle).
    static Tween AnchoredMove(RectTransform* rect, glm::vec2 position, float duration);
    /// Fades a widget's alpha (image, raw image, text; linked to the widget).
    static Tween Fade(Graphic* graphic, float alpha, float duration);
    /// Fades a canvas group's alpha (linked to the group).
    static Tween Fade(CanvasGroup* group, float alpha, float duration);
    /// Changes a widget's colour (linked to the widget).
    static Tween Color(Graphic* graphic, glm::vec4 color, float duration);
    /// Changes a float from the getter's value (read at the start) to end, writing it with the setter.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end,
                    float duration);
    /// Changes a 2D value.
    static Tween To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, glm::vec2 end,
                    float duration);
    /// Changes a 3D value.
    static Tween To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 end,
                    float duration);
    /// Changes a 4D value (a colour).
    static Tween To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, glm::vec4 end,
                    float duration);

    /// Sets the ease.
    Tween& SetEase(Ease ease);
    /// Eases along a keyframe curve evaluated on 0..1.
    Tween& SetEase(AnimationCurve curve);
    /// Plays `loops` times (-1: forever; 0 counts as 1), restarting or going back and forth.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// Waits this many seconds before starting (once, not per loop).
    Tween& SetDelay(float seconds);
    /// Runs on unscaled time (true: keeps going while the time scale is 0) or on game time (false).
    Tween& SetIgnoreTimeScale(bool ignore = true);
    /// Multiplies the time this tween sees (1 by default).
    Tween& SetTimeScale(float scale);
    /// Ends the tween quietly when the object (node or component) is destroyed.
    Tween& SetLink(const Object* object);
    /// Whether the tween ends once complete (true) or stays at its end, able to restart (false).
    Tween& SetAutoKill(bool autoKill);
    /// Called once, when the delay has passed and the tween begins.
    Tween& OnStart(std::function<void()> callback);
    /// Called after every update of the value.
    Tween& OnUpdate(std::function<void()> callback);
    /// Called at the end of every loop (also the last).
    Tween& OnStepComplete(std::function<void()> callback);
    /// Called when the last loop ends; may be replaced while the tween runs.
    Tween& OnComplete(std::function<void()> callback);
    /// Path tweens: called with the index of each waypoint the path reaches, in the order reached.
    Tween& OnWaypoint(std::function<void(int)> callback);
    /// Path tweens: follows another path from now on, at the same fraction of time.
    Tween& ChangePath(std::shared_ptr<const Spline> path);

    /// Ends the tween; with complete, it first jumps to its end (callbacks included). A tween inside a
    /// sequence is ended with its sequence.
    void Kill(bool complete = false);
    /// Stops advancing.
    void Pause();
    /// Continues after Pause.
    void Play();
    /// Goes back to the start (delay included) and plays.
    void Restart();
    /// Jumps to the end of the last loop (one loop for an endless tween) and completes.
    void Complete();

    /// True until the tween ended (killed, completed with auto-kill, or its link destroyed).
    bool IsActive() const;
    /// True while active and not paused.
    bool IsPlaying() const;
    /// True once the tween began (its delay passed).
    bool IsStarted() const;
    /// Loops completed so far.
    int CompletedLoops() const;
    /// Seconds of the tween's own time since it began, delay excluded.
    float Elapsed() const;
    /// Length of one loop in seconds.
    float Duration() const;

    /// Ends every tween linked to the object (with complete: completes them first). Returns how many.
    static int KillTarget(const Object* target, bool complete = false);
    /// Completes every tween linked to the object. Returns how many.
    static int CompleteTarget(const Object* target);
    /// Pauses every tween linked to the object. Returns how many.
    static int PauseTarget(const Object* target);
    /// Plays every paused tween linked to the object. Returns how many.
    static int PlayTarget(const Object* target);
    /// Restarts every tween linked to the object. Returns how many.
    static int RestartTarget(const Object* target);
    /// Number of active tweens of the current frame loop (a sequence counts once, its inner tweens not).
    static int ActiveCount();

    /// True when both handles refer to the same tween.
    friend bool operator==(const Tween& a, const Tween& b) = default;

protected:
    friend class TweenManager;
    friend class Sequence;
    Tween(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
    TweenState* State() const;

    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
