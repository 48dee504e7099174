#pragma once

#include "engine/scene/Component.h"

namespace game {

/// Keeps one persistent music object (tagged "BGMusic") across scene loads: the first to reach its first
/// frame persists; any later one destroys its own object.
class BGMusic : public engine::ComponentOf<BGMusic> {
public:
    /// Keeps this object across scene loads when it is the first music object; destroys it otherwise.
    void Start() override;
};

}  // namespace game
