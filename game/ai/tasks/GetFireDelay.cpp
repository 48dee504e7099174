#include "game/ai/tasks/GetFireDelay.h"

#include <nlohmann/json.hpp>

#include "game/ai/tasks/TaskRules.h"

namespace game {

void GetFireDelay::Fields(engine::TaskFields& fields) {
    fields.Param("FireDelay", fireDelay_);
}

void GetFireDelay::OnStart() {
    fireDelay_.SetValue(TaskRules::TimeSlowFireDelay(*Agent(), true));
    EndAction(true);
}

std::string GetFireDelay::Label() const {
    // A linked parameter shows the variable it writes, an own one its value.
    const std::string text =
        fireDelay_.IsLinked() ? "$" + fireDelay_.Name() : nlohmann::json(fireDelay_.Value()).dump();
    return "Get Fire Delay " + text;
}

}  // namespace game
