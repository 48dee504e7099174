#pragma once

#include <cstdint>
#include <vector>

#include "game/data/GuideEnums.h"

namespace game {

/// The tutorial engine: every part of the game reports what the player just did or saw through
/// `OnGuideEvent`. A plain object made on first use that lives for the whole process. So far it keeps the
/// events of the current frame (an event reported twice in a frame counts once; the first report of a new
/// frame starts the list afresh, so it holds without the menu's tick); matching them against the
/// tutorial steps, showing and finishing steps, the overlay and the battle pauses come with the tutorial's
/// own work.
class GuideManager {
public:
    static GuideManager& Instance();

    /// The events reported in the current frame, in order, each once.
    std::vector<GuideEvent> frameGuideEvents;
    /// True while a tutorial step is shown (the steps come with the tutorial's own work).
    bool IsGuiding = false;

    /// The entry of every tutorial event: an event already reported in this frame is ignored, otherwise
    /// it is added to `frameGuideEvents`.
    void OnGuideEvent(GuideEvent guideEvent);
    /// After the frame's updates (the main-menu controller calls it): empties `frameGuideEvents`.
    void OnLateUpdate();

private:
    int64_t frame_ = -1;
};

}  // namespace game
