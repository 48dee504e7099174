#pragma once

#include <filesystem>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/KeyCode.h"

namespace engine {

/// Where a scripted touch lands: a screen point, or the centre of a node found by path.
struct InputTarget {
    /// Screen point (pixels from the lower left) when no node is named.
    glm::vec2 point{0.0f};
    /// Path of the node ("Canvas/Menu/BtnPlay"); empty for a point.
    std::string node;
};

/// One step of an input script: when it runs, what it waits for, what it does.
struct InputStep {
    /// What the step does.
    enum class Action { None, Tap, Down, Move, Up, Drag, Key, KeyDown, KeyUp, Axis };
    /// What the step waits for before acting.
    enum class Wait { None, Node, Scene };

    /// Line of the step in its file (1-based).
    int line = 0;
    /// Seconds since the script started (unscaled) at which the step runs, when given.
    std::optional<double> at;
    /// Seconds after the previous step at which the step runs (0: the next frame).
    double after = 0.0;
    /// What the step waits for.
    Wait wait = Wait::None;
    /// Node path or scene name waited for.
    std::string waitFor;
    /// Seconds the wait may last before the step fails.
    double timeout = 10.0;
    /// What the step does.
    Action action = Action::None;
    /// Where a touch action lands (a drag's start).
    InputTarget target;
    /// A drag's end.
    InputTarget to;
    /// Finger of a touch action.
    int finger = 0;
    /// Frames a drag moves over.
    int frames = 10;
    /// Key of a key action.
    KeyCode key = KeyCode::None;
    /// Axis name of an axis action.
    std::string axis;
    /// Axis value (-1..1).
    float value = 0.0f;
};

/// A timed list of input steps read from JSON: `{"steps": [step, ...]}` or `[step, ...]`. Each step is an
/// object with at most one action and any of the timing keys; see engine/README.md for the format. A
/// malformed script is refused with a message naming its line and field.
class InputScript {
public:
    /// Reads a script; on failure returns none and sets error to "<source> line <n>: <field>: <what>".
    static std::optional<InputScript> Parse(std::string_view text, std::string_view source,
                                            std::string& error);
    /// Reads a script file (an unreadable file is an error too).
    static std::optional<InputScript> LoadFile(const std::filesystem::path& file, std::string& error);

    /// The steps in order.
    const std::vector<InputStep>& Steps() const { return steps_; }
    /// Where the script came from.
    const std::string& Source() const { return source_; }

private:
    std::vector<InputStep> steps_;
    std::string source_;
};

}  // namespace engine
