#pragma once

#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/KeyCode.h"

namespace engine {

class FrameLoop;

/// Where a touch is in its life.
enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

/// One finger on the screen this frame (screen pixels, origin bottom left).
struct Touch {
    /// Stays the same while the finger is down.
    int fingerId = 0;
    /// Where it is.
    glm::vec2 position{0.0f};
    /// Movement since the last frame.
    glm::vec2 deltaPosition{0.0f};
    /// Where it was the last frame.
    glm::vec2 rawPosition{0.0f};
    /// Seconds since the last frame (the unscaled frame step).
    float deltaTime = 0.0f;
    /// Taps in quick succession at this place (always 1: the headless build counts no series).
    int tapCount = 1;
    /// Where it is in its life.
    TouchPhase phase = TouchPhase::Began;
};

/// Touches, mouse, keys, named buttons and axes, polled during the frame. Platform events and injected
/// ones queue up and apply at the start of the next frame (`Update`, run by the input hook `Install`
/// adds): at most one change per finger, button or key per frame, so a press and a release injected
/// together span two frames. With the mouse as a touch (the default) mouse button 0 acts as finger 0,
/// and the mouse reads always follow the primary touch (the first finger down). Without multi-touch only
/// the first finger down is reported.
///
/// Named buttons: "Fire1" (Mouse0, LeftControl), "Fire2" (Mouse1), "Jump" (Space), "Submit" (Return),
/// "Cancel" (Escape), "Reload" (R), "Run" (LeftShift), "Climb" (C).
/// Named axes, -1..1: "Horizontal" (A/D, Left/Right arrows), "Vertical" (S/W, Down/Up arrows), unless a
/// value was injected with `SetAxis`. The back key is Escape.
class Input {
public:
    /// Adds the input hook (script steps, then this frame's state) to a loop; the App does this.
    static void Install(FrameLoop& loop);
    /// Applies the queued events: the state the frame's code reads.
    static void Update();
    /// Forgets every touch, key, button, axis and queued event; multi-touch on, mouse as touch on.
    static void Reset();

    /// Number of touches this frame.
    static int TouchCount();
    /// A touch by index (0..TouchCount()-1); a default touch when out of range.
    static Touch GetTouch(int index);
    /// Every touch this frame.
    static const std::vector<Touch>& Touches();
    /// True when several fingers are reported at once.
    static bool MultiTouchEnabled();
    /// Switches multi-touch on or off.
    static void SetMultiTouchEnabled(bool enabled);
    /// True when mouse button 0 acts as finger 0.
    static bool MouseAsTouch();
    /// Lets mouse button 0 act as finger 0 (or not).
    static void SetMouseAsTouch(bool enabled);

    /// The primary pointer: the first touch's position, else the mouse's.
    static glm::vec2 MousePosition();
    /// The primary pointer's movement this frame.
    static glm::vec2 MouseDelta();
    /// True while the button is held (button 0 also while a touch is down).
    static bool GetMouseButton(int button);
    /// True in the frame the button went down.
    static bool GetMouseButtonDown(int button);
    /// True in the frame the button went up.
    static bool GetMouseButtonUp(int button);
    /// True while the key is held.
    static bool GetKey(KeyCode key);
    /// True in the frame the key went down.
    static bool GetKeyDown(KeyCode key);
    /// True in the frame the key went up.
    static bool GetKeyUp(KeyCode key);
    /// True in the frame the back key went down.
    static bool BackPressed() { return GetKeyDown(KeyCode::Escape); }
    /// True while a key of the named button is held (false for an unknown name).
    static bool GetButton(std::string_view name);
    /// True in the frame a key of the named button went down.
    static bool GetButtonDown(std::string_view name);
    /// True in the frame a key of the named button went up.
    static bool GetButtonUp(std::string_view name);
    /// The named axis, -1..1 (0 for an unknown name).
    static float GetAxis(std::string_view name);
    /// The same without smoothing (headless axes are never smoothed).
    static float GetAxisRaw(std::string_view name) { return GetAxis(name); }

    /// Queues a finger going down at a point.
    static void InjectTouchDown(int fingerId, glm::vec2 position);
    /// Queues a finger moving to a point.
    static void InjectTouchMove(int fingerId, glm::vec2 position);
    /// Queues a finger lifting at a point.
    static void InjectTouchUp(int fingerId, glm::vec2 position);
    /// Queues a touch cancelled by the system.
    static void InjectTouchCancel(int fingerId);
    /// Queues the mouse moving to a point.
    static void InjectMouseMove(glm::vec2 position);
    /// Queues a mouse button going down at the mouse's position.
    static void InjectMouseDown(int button);
    /// Queues a mouse button going up.
    static void InjectMouseUp(int button);
    /// Queues a key going down.
    static void InjectKeyDown(KeyCode key);
    /// Queues a key going up.
    static void InjectKeyUp(KeyCode key);
    /// Sets a named axis (clamped to -1..1) until ClearAxis; takes effect at the next frame.
    static void SetAxis(std::string_view name, float value);
    /// Lets a named axis follow its keys again.
    static void ClearAxis(std::string_view name);
    /// Number of events waiting for a coming frame.
    static int PendingEvents();
};

}  // namespace engine
