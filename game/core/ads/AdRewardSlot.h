#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

/// The ad network's reward slot: it holds the slot id and request code the rewarded-video events report.
/// The ad network's own SDK is not part of this game, so its calls do nothing.
class AdRewardSlot : public engine::ComponentOf<AdRewardSlot> {
public:
    /// The product's rewarded-video slot id on the ad network, reported as "rit_id". Configuration: the
    /// component's "RewardCodeId" field sets it.
    static inline int RewardCodeId = 0;
    /// The request code, reported as "ad_code".
    static inline std::string RewardRequestCode;
    /// The slot component last created (null once it is destroyed).
    static engine::Handle<AdRewardSlot> self;

    /// Becomes the slot in `self`.
    void Awake() override { self = this; }

    /// Would release the network's loaded ads; does nothing.
    void DisposeAds() {}
    /// Would send an event to the network's own analytics; does nothing.
    void LogEvent(const std::string&, const std::string&) {}
    /// Would tag the network's events with the account level and scene; does nothing.
    void SetCustomHeader(int, int, int) {}
    /// Would ask the network for the player's real-name verification; does nothing.
    void GetDeviceRealNameVerifiedInfo() {}
};

inline engine::Handle<AdRewardSlot> AdRewardSlot::self;

}  // namespace game
