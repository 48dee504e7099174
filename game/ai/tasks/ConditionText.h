#pragma once

#include <string>

#include "engine/ai/BBParameter.h"
#include "engine/core/TextFormat.h"
#include "game/data/DataEnums.h"

namespace game {

/// The texts the conditions' labels share.
struct ConditionText {
    /// The comparison's name ("ELesser"); a value outside the six as its number.
    static std::string Of(CompareType type) {
        static constexpr const char* names[] = {"Equal",   "EGreater", "ELesser",
                                                "Greater", "Lesser",   "NotEqual"};
        const int index = static_cast<int>(type);
        return index >= 0 && index < 6 ? names[index] : std::to_string(index);
    }
    /// A number as the labels show it ("3", "0.5").
    static std::string Of(float value) { return engine::TextFormat::General(value); }
    /// A parameter's text: "$" and the variable's name when linked, else its value.
    static std::string Of(const engine::BBParameter<float>& parameter) {
        return parameter.IsLinked() ? "$" + parameter.Name() : Of(parameter.Value());
    }
};

}  // namespace game
