/*
 * Collects injected touch, mouse and key events in a queue and turns them into per-frame state
 * that the getters read. Inject calls only queue; Update, run once per frame by the hook from
 * Install, applies what it can and leaves the rest for later frames. A finger, button or key
 * changes phase at most once per Update, so a press and release injected together are still seen
 * in separate frames. All of it lives in one State, where a reported touch takes precedence over
 * the real mouse for the pointer and button 0.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <string>

#include "engine/core/Mathf.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/scene/FrameLoop.h"

namespace engine {

namespace {

enum class Kind { TouchDown, TouchMove, TouchUp, TouchCancel, MouseMove, MouseDown, MouseUp, KeyDown, KeyUp };

// id is a finger id, a mouse button or a key code, depending on kind.
struct Event {
    Kind kind;
    int id = 0;
    glm::vec2 position{0.0f};
};

struct State {
    std::deque<Event> queue;
    std::vector<Touch> fingers;  // every finger down, in the order they went down
    // The copy that the getters read, rebuilt by Update: all of fingers, or just the first when
    // multi-touch is off.
    std::vector<Touch> reported;
    // Position of the last injected move, which may be ahead of mouse while events are still
    // queued.
    glm::vec2 queuedMouse{0.0f};
    glm::vec2 mouse{0.0f};
    glm::vec2 mouseDelta{0.0f};
    std::array<bool, 3> held{}, down{}, up{};
    std::vector<int> keysHeld, keysDown, keysUp;
    // The transparent comparator lets find take a string_view without building a string.
    std::map<std::string, float, std::less<>> axes;
    bool multiTouch = true;
    bool mouseAsTouch = true;
    // Scratch for one update: subjects that changed phase this frame, events left for later frames.
    std::vector<long> changed;
    std::deque<Event> later;
};

State& S() {
    static State state;
    return state;
}

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Names the thing an event acts on; the offsets keep finger 1, button 1 and key 1 apart. Mouse
// moves carry id 0 and so share a subject with button 0, which keeps moves behind a left press or
// release that has to wait.
long Subject(const Event& e) {
    switch (e.kind) {
        case Kind::TouchDown:
        case Kind::TouchMove:
        case Kind::TouchUp:
        case Kind::TouchCancel:
            return 1'000'000L + e.id;
        case Kind::MouseMove:
        case Kind::MouseDown:
        case Kind::MouseUp:
            return 2'000'000L + e.id;
        case Kind::KeyDown:
        case Kind::KeyUp:
            return 3'000'000L + e.id;
    }
    return 0;
}

// The pointer goes into the fingers vector, so adding or removing a finger can invalidate it.
Touch* Finger(int id) {
    for (Touch& touch : S().fingers) {
        if (touch.fingerId == id) return &touch;
    }
    return nullptr;
}

bool IsMove(Kind kind) {
    return kind == Kind::TouchMove || kind == Kind::MouseMove;
}

/// Applies one event; false when it must wait for the next frame.
bool Apply(const Event& e) {
    State& s = S();
    const long subject = Subject(e);
    const bool changedAlready = std::find(s.changed.begin(), s.changed.end(), subject) != s.changed.end();
    // A second phase change in the same frame would overwrite the first before anyone could read
    // it, so it waits. Moves are let through, as they only update a position. In the switch below,
    // break records the subject as changed, while returning true uses up the event without doing
    // so.
    if (changedAlready && !IsMove(e.kind)) return false;
    switch (e.kind) {
        case Kind::TouchDown: {
            // A second down for a finger that is already down counts as a move, so one id does not
            // appear twice in the list.
            if (Touch* touch = Finger(e.id)) {
                touch->position = e.position;
                touch->phase = TouchPhase::Moved;
                break;
            }
            Touch touch;
            touch.fingerId = e.id;
            // rawPosition holds where the finger was at the start of the frame, or where it went
            // down; Update subtracts it to get deltaPosition.
            touch.position = touch.rawPosition = e.position;
            touch.phase = TouchPhase::Began;
            s.fingers.push_back(touch);
            break;
        }
        case Kind::TouchMove: {
            Touch* touch = Finger(e.id);
            // Moves of a finger that is not down are dropped. This is the usual case for a mouse
            // moved with no button pressed while it acts as a touch.
            if (!touch) return true;
            if (touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled) return false;
            touch->position = e.position;
            // Began is kept through moves in the same frame, or readers would miss the start of
            // the touch.
            if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
            return true;
        }
        case Kind::TouchUp:
        case Kind::TouchCancel: {
            Touch* touch = Finger(e.id);
            if (!touch) return true;
            if (touch->phase == TouchPhase::Began) return false;  // a touch lives at least one frame
            // A cancel event carries no real position, so the last known one stays.
            if (e.kind == Kind::TouchUp) touch->position = e.position;
            touch->phase = e.kind == Kind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            break;
        }
        case Kind::MouseMove:
            s.mouse = e.position;
            return true;
        case Kind::MouseDown:
            if (s.held[e.id]) return true;
            s.held[e.id] = s.down[e.id] = true;
            break;
        case Kind::MouseUp:
            if (!s.held[e.id]) return true;
            s.held[e.id] = false;
            s.up[e.id] = true;
            break;
        case Kind::KeyDown:
            // A repeated down for a held key is dropped and does not show up in keysDown again.
            if (Contains(s.keysHeld, e.id)) return true;
            s.keysHeld.push_back(e.id);
            s.keysDown.push_back(e.id);
            break;
        case Kind::KeyUp:
            if (!Contains(s.keysHeld, e.id)) return true;
            std::erase(s.keysHeld, e.id);
            s.keysUp.push_back(e.id);
            break;
    }
    s.changed.push_back(subject);
    return true;
}

void Queue(Event e) {
    S().queue.push_back(e);
}

struct NamedKeys {
    std::string_view name;
    std::array<KeyCode, 2> keys;
};

// Returns a pointer into a static table, or null for an unknown name. KeyCode::None fills the
// unused second slot and is skipped by AnyKey.
const NamedKeys* ButtonKeys(std::string_view name) {
    static const std::array<NamedKeys, 8> buttons = {{
        {"Fire1", {KeyCode::Mouse0, KeyCode::LeftControl}},
        {"Fire2", {KeyCode::Mouse1, KeyCode::None}},
        {"Jump", {KeyCode::Space, KeyCode::None}},
        {"Submit", {KeyCode::Return, KeyCode::None}},
        {"Cancel", {KeyCode::Escape, KeyCode::None}},
        {"Reload", {KeyCode::R, KeyCode::None}},
        {"Run", {KeyCode::LeftShift, KeyCode::None}},
        {"Climb", {KeyCode::C, KeyCode::None}},
    }};
    for (const auto& button : buttons) {
        if (button.name == name) return &button;
    }
    return nullptr;
}

template <typename Test>
bool AnyKey(std::string_view name, Test&& test) {
    const NamedKeys* button = ButtonKeys(name);
    if (!button) return false;
    for (KeyCode key : button->keys) {
        if (key != KeyCode::None && test(key)) return true;
    }
    return false;
}

// Relies on the mouse codes following one another from Mouse0. Codes beyond the third button give
// an index above 2, which the button methods turn away.
int MouseIndex(KeyCode key) {
    return static_cast<int>(key) - static_cast<int>(KeyCode::Mouse0);
}

}  // namespace

void Input::Install(FrameLoop& loop) {
    loop.AddInputHook([] {
        // The script player ticks first, so events it injects are picked up by the Update that
        // follows in the same frame.
        InputScriptPlayer::Tick();
        Update();
    });
}

void Input::Update() {
    State& s = S();
    // Ended and cancelled touches stayed visible for the whole previous frame and are removed only
    // now.
    std::erase_if(s.fingers, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& touch : s.fingers) {
        touch.phase = TouchPhase::Stationary;
        touch.rawPosition = touch.position;
    }
    // Must be read before the events are applied, while mouse and reported still hold last frame's
    // values.
    const glm::vec2 previousPointer = MousePosition();
    s.down = {};
    s.up = {};
    s.keysDown.clear();
    s.keysUp.clear();
    s.changed.clear();
    s.later.clear();
    for (const Event& e : s.queue) {
        // Once an event of a subject waits, its later events wait too, so their order holds. A tap
        // queued as down and up in one frame gives Began in this Update and Ended in the next.
        const bool waiting = std::any_of(s.later.begin(), s.later.end(),
                                         [&](const Event& w) { return Subject(w) == Subject(e); });
        if (waiting || !Apply(e)) s.later.push_back(e);
    }
    // The waiting events become the queue for the next Update, ahead of anything injected after
    // this point. The old queue ends up in later, which is cleared before its next use.
    std::swap(s.queue, s.later);
    const FrameLoop* loop = FrameLoop::Current();
    const float step = loop ? loop->UnscaledDeltaTime() : 0.0f;
    for (Touch& touch : s.fingers) {
        touch.deltaPosition = touch.position - touch.rawPosition;
        touch.deltaTime = step;
    }
    // Copies the fingers after their deltas are set, so readers see finished values. With
    // multi-touch off the others are still tracked but not shown.
    s.reported.assign(
        s.fingers.begin(),
        s.fingers.begin() + (s.multiTouch ? s.fingers.size() : std::min<size_t>(1, s.fingers.size())));
    // Has to follow the rebuild of reported, because MousePosition prefers the first reported
    // touch.
    s.mouseDelta = MousePosition() - previousPointer;
}

void Input::Reset() {
    // Also drops queued events and axis overrides and turns multi-touch and mouse-as-touch back
    // on.
    S() = State{};
}

int Input::TouchCount() {
    return static_cast<int>(S().reported.size());
}

Touch Input::GetTouch(int index) {
    const auto& touches = S().reported;
    // An index out of range gives a default Touch instead of failing.
    return index >= 0 && index < static_cast<int>(touches.size()) ? touches[index] : Touch{};
}

const std::vector<Touch>& Input::Touches() {
    // The reference is to live state, so its contents change with the next Update.
    return S().reported;
}

bool Input::MultiTouchEnabled() {
    return S().multiTouch;
}

void Input::SetMultiTouchEnabled(bool enabled) {
    // Takes effect when the next Update rebuilds the reported touches.
    S().multiTouch = enabled;
}

bool Input::MouseAsTouch() {
    return S().mouseAsTouch;
}

void Input::SetMouseAsTouch(bool enabled) {
    S().mouseAsTouch = enabled;
}

glm::vec2 Input::MousePosition() {
    const State& s = S();
    // The oldest finger still listed acts as the pointer, and the mouse is used when there is
    // none.
    return s.reported.empty() ? s.mouse : s.reported.front().position;
}

glm::vec2 Input::MouseDelta() {
    return S().mouseDelta;
}

bool Input::GetMouseButton(int button) {
    const State& s = S();
    if (button < 0 || button > 2) return false;
    // While a touch is reported, the first one stands in for the left button and the real button
    // state is not consulted.
    if (button == 0 && !s.reported.empty()) {
        TouchPhase phase = s.reported.front().phase;
        return phase != TouchPhase::Ended && phase != TouchPhase::Canceled;
    }
    return s.held[button];
}

bool Input::GetMouseButtonDown(int button) {
    const State& s = S();
    if (button < 0 || button > 2) return false;
    if (button == 0 && !s.reported.empty()) return s.reported.front().phase == TouchPhase::Began;
    return s.down[button];
}

bool Input::GetMouseButtonUp(int button) {
    const State& s = S();
    if (button < 0 || button > 2) return false;
    // A cancelled touch does not count as a release, so code waiting for an up after a down must
    // allow for none coming.
    if (button == 0 && !s.reported.empty()) return s.reported.front().phase == TouchPhase::Ended;
    return s.up[button];
}

bool Input::GetKey(KeyCode key) {
    // Mouse codes are sent to the button methods, so key queries also follow the touch that stands
    // in for button 0.
    if (key >= KeyCode::Mouse0) return GetMouseButton(MouseIndex(key));
    return Contains(S().keysHeld, static_cast<int>(key));
}

bool Input::GetKeyDown(KeyCode key) {
    if (key >= KeyCode::Mouse0) return GetMouseButtonDown(MouseIndex(key));
    return Contains(S().keysDown, static_cast<int>(key));
}

bool Input::GetKeyUp(KeyCode key) {
    if (key >= KeyCode::Mouse0) return GetMouseButtonUp(MouseIndex(key));
    return Contains(S().keysUp, static_cast<int>(key));
}

bool Input::GetButton(std::string_view name) {
    return AnyKey(name, [](KeyCode key) { return GetKey(key); });
}

bool Input::GetButtonDown(std::string_view name) {
    return AnyKey(name, [](KeyCode key) { return GetKeyDown(key); });
}

bool Input::GetButtonUp(std::string_view name) {
    return AnyKey(name, [](KeyCode key) { return GetKeyUp(key); });
}

float Input::GetAxis(std::string_view name) {
    const State& s = S();
    // A value from SetAxis wins over the keys, even when it is 0, until ClearAxis removes it.
    if (auto it = s.axes.find(name); it != s.axes.end()) return it->second;
    auto pair = [](KeyCode negative, KeyCode positive, KeyCode negative2, KeyCode positive2) {
        // Opposite keys cancel out: A and D together give 0, and A with LeftArrow still gives -1.
        float value = 0.0f;
        if (GetKey(negative) || GetKey(negative2)) value -= 1.0f;
        if (GetKey(positive) || GetKey(positive2)) value += 1.0f;
        return value;
    };
    if (name == "Horizontal") return pair(KeyCode::A, KeyCode::D, KeyCode::LeftArrow, KeyCode::RightArrow);
    if (name == "Vertical") return pair(KeyCode::S, KeyCode::W, KeyCode::DownArrow, KeyCode::UpArrow);
    return 0.0f;
}

void Input::InjectTouchDown(int fingerId, glm::vec2 position) {
    Queue({Kind::TouchDown, fingerId, position});
}

void Input::InjectTouchMove(int fingerId, glm::vec2 position) {
    Queue({Kind::TouchMove, fingerId, position});
}

void Input::InjectTouchUp(int fingerId, glm::vec2 position) {
    Queue({Kind::TouchUp, fingerId, position});
}

void Input::InjectTouchCancel(int fingerId) {
    Queue({Kind::TouchCancel, fingerId, {}});
}

void Input::InjectMouseMove(glm::vec2 position) {
    State& s = S();
    s.queuedMouse = position;
    Queue({Kind::MouseMove, 0, position});
    // The mouse plays finger 0. The move is queued whether or not that finger is down, and Apply
    // drops it if not.
    if (s.mouseAsTouch) Queue({Kind::TouchMove, 0, position});
}

void Input::InjectMouseDown(int button) {
    State& s = S();
    if (button < 0 || button > 2) return;
    // Uses queuedMouse because mouse lags until Update: a move to (10, 20) followed at once by a
    // press puts the press at (10, 20).
    Queue({Kind::MouseDown, button, s.queuedMouse});
    if (button == 0 && s.mouseAsTouch) Queue({Kind::TouchDown, 0, s.queuedMouse});
}

void Input::InjectMouseUp(int button) {
    State& s = S();
    if (button < 0 || button > 2) return;
    Queue({Kind::MouseUp, button, s.queuedMouse});
    if (button == 0 && s.mouseAsTouch) Queue({Kind::TouchUp, 0, s.queuedMouse});
}

void Input::InjectKeyDown(KeyCode key) {
    if (key >= KeyCode::Mouse0) return InjectMouseDown(MouseIndex(key));
    Queue({Kind::KeyDown, static_cast<int>(key), {}});
}

void Input::InjectKeyUp(KeyCode key) {
    if (key >= KeyCode::Mouse0) return InjectMouseUp(MouseIndex(key));
    Queue({Kind::KeyUp, static_cast<int>(key), {}});
}

void Input::SetAxis(std::string_view name, float value) {
    // The override lasts across frames, since Update does not touch the axes.
    S().axes[std::string(name)] = Mathf::Clamp(value, -1.0f, 1.0f);
}

void Input::ClearAxis(std::string_view name) {
    auto& axes = S().axes;
    if (auto it = axes.find(name); it != axes.end()) axes.erase(it);
}

int Input::PendingEvents() {
    // Right after an Update this counts the events that were held back for a later frame.
    return static_cast<int>(S().queue.size());
}

}  // namespace engine
