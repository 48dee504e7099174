/*
 * Turns JSON text into a list of checked input steps, or into one error message that names the
 * source, line and field. Loading a file reads it whole and hands the text to the same parse. The
 * parsed values are used without positions, so the accepted text is scanned again for the offset
 * where each step begins, and offsets and steps are paired by array index. The step readers throw
 * a private error that the parse loop catches and completes with the location. The first bad step
 * discards the whole script.
 */
#include "engine/input/InputScript.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {

namespace {

using nlohmann::json;

/// Raised while reading a step: names the field and what is wrong with it.
struct StepError {
    // Empty when the step as a whole is wrong; the message then reads "steps[2]: a step is an
    // object", without a dot and name.
    std::string field;
    std::string what;
};

int LineAt(std::string_view text, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) line += text[i] == '\n';
    return line;
}

/// Offsets of the elements of the steps array: the top-level array, or the array under the top-level
/// object's "steps" key. Strings and nesting are skipped, so this follows the JSON the parser accepted.
std::vector<size_t> StepOffsets(std::string_view text) {
    std::vector<size_t> offsets;
    // Holds the open brackets, so its size is the nesting depth. They are popped without checking
    // that they match, which relies on the parser having accepted the text.
    std::vector<char> stack;
    std::string lastKey;
    bool inSteps = false;
    int stepsDepth = -1;
    // Set when the array opens and after each comma at its level, cleared once the next element's
    // first character is recorded, giving one offset per element.
    bool expectValue = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ':') continue;
        const int depth = static_cast<int>(stack.size());
        // Runs before the character is interpreted, so an element is recorded at its opening
        // character, and the ']' test keeps an empty array from yielding an offset. For
        // [{"tap":[1,2]}, {"up":[3,4]}] the offsets are 1 and 16; the comma inside [1,2] is at
        // depth 3 and is ignored.
        if (inSteps && depth == stepsDepth && expectValue && c != ']') {
            offsets.push_back(i);
            expectValue = false;
        }
        if (c == '"') {
            // Skips to the closing quote so that brackets and commas inside strings do not count.
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string.
            size_t start = ++i;
            while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
            if (depth == 1 && !stack.empty() && stack.back() == '{')
                lastKey = std::string(text.substr(start, i - start));
            continue;
        }
        if (c == '[' || c == '{') {
            stack.push_back(c);
            bool topArray = stack.size() == 1 && c == '[';
            bool stepsArray = stack.size() == 2 && c == '[' && stack.front() == '{' && lastKey == "steps";
            if (!inSteps && (topArray || stepsArray)) {
                inSteps = true;
                stepsDepth = static_cast<int>(stack.size());
                expectValue = true;
            }
            continue;
        }
        if (c == ']' || c == '}') {
            // depth was taken before the pop, so it equals stepsDepth at the bracket that closes
            // the steps array, and the scan can end there.
            if (inSteps && depth == stepsDepth) return offsets;
            if (!stack.empty()) stack.pop_back();
            continue;
        }
        if (c == ',' && inSteps && depth == stepsDepth) expectValue = true;
    }
    return offsets;
}

// The range is checked in double before narrowing, because converting a value beyond float's range
// is undefined. 1e39 is refused, as the limit is about 3.4e38.
glm::vec2 ReadPoint(const json& value, const std::string& field) {
    if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number()) {
        const double x = value[0].get<double>(), y = value[1].get<double>();
        const double limit = std::numeric_limits<float>::max();
        if (std::abs(x) <= limit && std::abs(y) <= limit)
            return {static_cast<float>(x), static_cast<float>(y)};
    }
    throw StepError{field, "expected a point [x, y] or {\"node\": path}"};
}

// An object must hold a non-empty node path and nothing else; any other value is read as a point.
// An empty path is refused because an empty node is what marks a target as a point.
InputTarget ReadTarget(const json& value, const std::string& field) {
    InputTarget target;
    if (value.is_object()) {
        auto node = value.find("node");
        if (node == value.end() || !node->is_string() || node->get<std::string>().empty() ||
            value.size() != 1) {
            throw StepError{field, "expected {\"node\": path}"};
        }
        target.node = node->get<std::string>();
        return target;
    }
    target.point = ReadPoint(value, field);
    return target;
}

/// A whole number from least to a million.
int ReadCount(const json& value, int least, const char* field, const char* what) {
    // Parsed non-negative whole numbers are stored as unsigned, so each form is compared in its
    // own 64-bit type before narrowing. With a least of 1, 10 passes while 0, -3, 2000000 and 2.0
    // throw.
    if (value.is_number_unsigned()) {
        const uint64_t n = value.get<uint64_t>();
        if (n >= static_cast<uint64_t>(least) && n <= 1'000'000u) return static_cast<int>(n);
    } else if (value.is_number_integer()) {
        const int64_t n = value.get<int64_t>();
        if (n >= least && n <= 1'000'000) return static_cast<int>(n);
    }
    throw StepError{field, what};
}

double ReadSeconds(const json& value, const std::string& field) {
    if (!value.is_number()) throw StepError{field, "expected seconds"};
    double seconds = value.get<double>();
    if (!std::isfinite(seconds) || seconds < 0.0) throw StepError{field, "expected seconds >= 0"};
    return seconds;
}

// The checks build on each other: field names, timing and wait, the single action, then the fields
// tied to that action. The later ones rely on step.wait and step.action being settled.
InputStep ReadStep(const json& entry) {
    if (!entry.is_object()) throw StepError{"", "a step is an object"};
    static const char* const kFields[] = {"at",   "after", "wait",   "timeout", "tap",     "down",
                                          "move", "up",    "drag",   "key",     "keyDown", "keyUp",
                                          "axis", "value", "finger", "frames",  "to",      "comment"};
    for (const auto& [key, value] : entry.items()) {
        bool known = false;
        // Refusing unknown names means a misspelt "timeOut" is reported instead of silently
        // leaving the default time-out in force.
        for (const char* field : kFields) known = known || key == field;
        if (!known) throw StepError{key, "unknown field"};
    }
    InputStep step;
    if (auto it = entry.find("at"); it != entry.end()) step.at = ReadSeconds(*it, "at");
    if (auto it = entry.find("after"); it != entry.end()) step.after = ReadSeconds(*it, "after");
    // step.after is 0 both when absent and when given as 0, so the entry itself is asked: {"at":
    // 1, "after": 0} is refused.
    if (step.at && entry.contains("after")) throw StepError{"after", "a step has either \"at\" or \"after\""};
    if (auto it = entry.find("wait"); it != entry.end()) {
        const json& wait = *it;
        if (!wait.is_object() || wait.size() != 1)
            throw StepError{"wait", "expected {\"node\": path} or {\"scene\": name}"};
        auto node = wait.find("node");
        auto scene = wait.find("scene");
        auto name = node != wait.end() ? node : scene;
        if (name == wait.end() || !name->is_string() || name->get<std::string>().empty()) {
            throw StepError{"wait", "expected {\"node\": path} or {\"scene\": name}"};
        }
        step.wait = node != wait.end() ? InputStep::Wait::Node : InputStep::Wait::Scene;
        step.waitFor = name->get<std::string>();
    }
    if (auto it = entry.find("timeout"); it != entry.end()) {
        if (step.wait == InputStep::Wait::None) throw StepError{"timeout", "a time-out needs a \"wait\""};
        step.timeout = ReadSeconds(*it, "timeout");
    }
    static const std::pair<const char*, InputStep::Action> kActions[] = {
        {"tap", InputStep::Action::Tap},         {"down", InputStep::Action::Down},
        {"move", InputStep::Action::Move},       {"up", InputStep::Action::Up},
        {"drag", InputStep::Action::Drag},       {"key", InputStep::Action::Key},
        {"keyDown", InputStep::Action::KeyDown}, {"keyUp", InputStep::Action::KeyUp},
        {"axis", InputStep::Action::Axis},
    };
    // Keeps the matched key for reporting a second action and for reading the action's value
    // below. Past the next check it is null only for a step that just waits.
    const char* actionField = nullptr;
    for (const auto& [field, action] : kActions) {
        if (!entry.contains(field)) continue;
        if (actionField)
            throw StepError{field, std::string("a step has one action; \"") + actionField + "\" came first"};
        actionField = field;
        step.action = action;
    }
    if (!actionField && step.wait == InputStep::Wait::None)
        throw StepError{"", "a step needs an action or a \"wait\""};
    // Ties an optional field to the actions it suits: false when absent, true when it fits, a
    // throw otherwise. "finger" on a key step throws, and so does "finger" on a step that only
    // waits.
    auto only = [&](const char* field, std::initializer_list<InputStep::Action> actions) {
        if (!entry.contains(field)) return false;
        for (InputStep::Action a : actions) {
            if (a == step.action) return true;
        }
        throw StepError{field, "does not go with this action"};
    };
    using A = InputStep::Action;
    switch (step.action) {
        case A::Tap:
        case A::Down:
        case A::Move:
        case A::Up:
        case A::Drag:
            step.target = ReadTarget(entry[actionField], actionField);
            break;
        case A::Key:
        case A::KeyDown:
        case A::KeyUp: {
            const json& key = entry[actionField];
            auto code = key.is_string() ? KeyCodeFromName(key.get<std::string>()) : std::nullopt;
            if (!code || *code == KeyCode::None)
                throw StepError{actionField, "expected a key name (\"Escape\", \"A\")"};
            step.key = *code;
            break;
        }
        case A::Axis: {
            const json& axis = entry["axis"];
            if (!axis.is_string() || axis.get<std::string>().empty())
                throw StepError{"axis", "expected an axis name"};
            step.axis = axis.get<std::string>();
            break;
        }
        case A::None:
            break;
    }
    if (only("finger", {A::Tap, A::Down, A::Move, A::Up, A::Drag})) {
        step.finger = ReadCount(entry["finger"], 0, "finger", "expected a finger id >= 0");
    }
    if (step.action == A::Drag) {
        if (!entry.contains("to")) throw StepError{"to", "a drag needs \"to\""};
        step.to = ReadTarget(entry["to"], "to");
    } else {
        only("to", {A::Drag});
    }
    if (only("frames", {A::Drag})) {
        // At least 1, because the player divides by this count.
        step.frames = ReadCount(entry["frames"], 1, "frames", "expected frames >= 1");
    }
    if (step.action == A::Axis) {
        auto value = entry.find("value");
        if (value == entry.end()) throw StepError{"value", "an axis needs a \"value\""};
        // The type test comes first: reading a number from a string would throw the JSON library's
        // own exception, which the step loop in Parse does not catch.
        if (!value->is_number() || !std::isfinite(value->get<double>()) ||
            std::abs(value->get<double>()) > 1.0) {
            throw StepError{"value", "expected a number in -1..1"};
        }
        step.value = value->get<float>();
    } else {
        only("value", {A::Axis});
    }
    return step;
}

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string_view source,
                                              std::string& error) {
    json document;
    // parse_error derives from json::exception, so its handler has to come first or the line
    // number would be lost. Its byte position counts from 1; one is taken off to get an offset,
    // with zero kept from wrapping round.
    try {
        document = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        error = std::string(source) + " line " + std::to_string(LineAt(text, e.byte > 0 ? e.byte - 1 : 0)) +
                ": not JSON: " + e.what();
        return std::nullopt;
    } catch (const json::exception& e) {
        // A number too large for any type, and the like.
        error = std::string(source) + " line 1: not JSON: " + e.what();
        return std::nullopt;
    }
    const json* steps = &document;
    if (document.is_object()) {
        auto it = document.find("steps");
        if (it == document.end()) {
            error = std::string(source) + " line 1: steps: missing";
            return std::nullopt;
        }
        steps = &*it;
    }
    if (!steps->is_array()) {
        error = std::string(source) + " line 1: steps: expected an array of steps";
        return std::nullopt;
    }
    const std::vector<size_t> offsets = StepOffsets(text);
    InputScript script;
    script.source_ = std::string(source);
    for (size_t i = 0; i < steps->size(); ++i) {
        // Offsets follow array positions, notes included, so the lookup uses i and not the number
        // of steps kept so far. The index in the error message counts the same way.
        const int line = i < offsets.size() ? LineAt(text, offsets[i]) : 1;
        // A step of a comment alone is a note between steps: it does nothing, not even take a frame.
        const json& entry = (*steps)[i];
        if (entry.is_object() && entry.size() == 1 && entry.contains("comment")) continue;
        try {
            InputStep step = ReadStep(entry);
            step.line = line;
            script.steps_.push_back(std::move(step));
        } catch (const StepError& e) {
            error = std::string(source) + " line " + std::to_string(line) + ": steps[" + std::to_string(i) +
                    "]" + (e.field.empty() ? "" : "." + e.field) + ": " + e.what;
            return std::nullopt;
        }
    }
    return script;
}

std::optional<InputScript> InputScript::LoadFile(const std::filesystem::path& file, std::string& error) {
    // A folder opens as a stream that reads nothing, which would pass for an empty, malformed script.
    std::error_code ec;
    // With an error code the query does not throw. A status that cannot be determined is neither a
    // folder nor not_found, so it falls through to the attempt to open the file.
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status)) {
        error = file.string() + ": is a folder, not an input script";
        return std::nullopt;
    }
    if (status.type() == std::filesystem::file_type::not_found) {
        error = file.string() + ": no such file";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file leaves the text empty, which Parse refuses as not JSON.
    text << in.rdbuf();
    return Parse(text.str(), file.string(), error);
}

}  // namespace engine
