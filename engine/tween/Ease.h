#pragma once

#include <cstdint>

namespace engine {

/// Easing functions of a tween: how the fraction of time passed maps to the fraction of change made.
/// In eases speed up from the start, Out eases slow down towards the end, InOut do both. Back overshoots
/// (In: below 0 first, Out: beyond 1 before settling), Bounce settles in decaying hops.
enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// The eased fraction for a time fraction t in [0, 1]: 0 at 0 and 1 at 1 for every ease.
float EaseValue(Ease ease, float t);

}  // namespace engine
