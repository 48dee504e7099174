#pragma once

#include <cstdint>

namespace engine {

/// Static view of the current frame loop's clocks (zeros without a loop).
class Time {
public:
    /// Scaled game time since start, in seconds (frozen while the time scale is 0).
    static float GameTime();
    /// Scaled game time as a double.
    static double GameTimeAsDouble();
    /// This frame's scaled step (the fixed step inside FixedUpdate).
    static float DeltaTime();
    /// Unscaled time since start.
    static float UnscaledTime();
    /// This frame's unscaled step.
    static float UnscaledDeltaTime();
    /// Real time since start.
    static float RealTimeSinceStartup();
    /// The physics step.
    static float FixedDeltaTime();
    /// Sets the physics step.
    static void SetFixedDeltaTime(float step);
    /// The time scale.
    static float TimeScale();
    /// Sets the time scale (0 stops game time and physics steps).
    static void SetTimeScale(float scale);
    /// Frames begun so far (1 during the first frame).
    static int64_t FrameCount();
    /// Game seconds since the active scene was marked loaded.
    static float TimeSinceSceneLoad();
    /// The requested frame rate (-1: platform default).
    static int TargetFrameRate();
    /// Records the requested frame rate.
    static void SetTargetFrameRate(int fps);
    /// True inside the physics steps (FixedUpdate).
    static bool InFixedTimeStep();
};

}  // namespace engine
