#pragma once

#include <string>
#include <vector>

#include "engine/ai/Task.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

/// Appends the zone's anchors named in `PathPointNames` to the list `targetList`, in order (a name no
/// anchor bears adds the battle world's own object). The list is never cleared: every run appends the
/// names again, so the graphs run it once. Fails without names. Its agent is the graph's own object.
class GetPathPoint : public engine::ActionTask {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;

private:
    std::vector<std::string> pathPointNames_;
    engine::BBParameter<NodeList> targetList_;
};

}  // namespace game
