/*
 * Reads the rigid body's velocity anew on each check and compares its length with a value that may
 * come from a graph variable. Label and OnCheck switch over the same methods, so a new method
 * needs a case in both.
 */
#include "game/ai/tasks/CheckSpeed.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "game/ai/tasks/ConditionText.h"

namespace game {

void CheckSpeed::Fields(engine::TaskFields& fields) {
    fields.Setting("checkType", checkType_);
    fields.Param("value", value_);
    fields.Setting("differenceThreshold", differenceThreshold_);
}

std::string CheckSpeed::Label() const {
    // Stays in the text when the method is outside the five.
    const char* op = " ? ";
    switch (checkType_) {
        case CompareMethod::EqualTo:
            op = " == ";
            break;
        case CompareMethod::GreaterThan:
            op = " > ";
            break;
        case CompareMethod::LessThan:
            op = " < ";
            break;
        case CompareMethod::GreaterOrEqualTo:
            op = " >= ";
            break;
        case CompareMethod::LessOrEqualTo:
            op = " <= ";
            break;
    }
    return "Speed" + std::string(op) + ConditionText::Of(value_);
}

bool CheckSpeed::OnCheck() {
    // The full length counts, vertical motion included, so a falling body has speed.
    const float speed = glm::length(Agent()->Velocity());
    const float value = value_.Value();
    switch (checkType_) {
        case CompareMethod::EqualTo:
            // With the default 0.05, a value of 3 accepts 2.96 but not 3.1.
            return std::abs(speed - value) <= differenceThreshold_;
        case CompareMethod::GreaterThan:
            return speed > value;
        case CompareMethod::LessThan:
            return speed < value;
        case CompareMethod::GreaterOrEqualTo:
            return speed >= value;
        case CompareMethod::LessOrEqualTo:
            return speed <= value;
    }
    return true;
}

}  // namespace game
