/*
 * Keeps a list of the guide events of one frame, free of duplicates, with the frame number telling
 * when the list is out of date.
 */
#include "game/menu/GuideManager.h"

#include <algorithm>

#include "engine/scene/Time.h"

namespace game {

GuideManager& GuideManager::Instance() {
    static GuideManager instance;
    return instance;
}

void GuideManager::OnGuideEvent(GuideEvent guideEvent) {
    const int64_t frame = engine::Time::FrameCount();
    if (frame != frame_) {
        // Clearing comes before the duplicate search; otherwise an event left from an earlier
        // frame would swallow the same event now.
        frameGuideEvents.clear();
        frame_ = frame;
    }
    if (std::find(frameGuideEvents.begin(), frameGuideEvents.end(), guideEvent) != frameGuideEvents.end())
        return;
    frameGuideEvents.push_back(guideEvent);
}

void GuideManager::OnLateUpdate() {
    frameGuideEvents.clear();
}

}  // namespace game
