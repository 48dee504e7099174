#pragma once

namespace engine {

/// The animation facility's component types.
class AnimModule {
public:
    /// Registers "Animator" and "Animation" with the component registry.
    static void RegisterComponents();
};

}  // namespace engine
