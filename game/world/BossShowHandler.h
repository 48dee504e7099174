#pragma once

#include "engine/scene/Component.h"

namespace game {

/// The boss entrance show of a battle's boss group, set on the world by the wave spawner. So far `Init`
/// marks the show started; the show itself comes with the scene mechanisms.
class BossShowHandler : public engine::ComponentOf<BossShowHandler> {
public:
    bool isShowing = false;
    void Init();
};

}  // namespace game
