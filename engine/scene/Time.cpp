/*
 * Forwards each clock query to the current frame loop, looked up anew on every call, and keeps no
 * state of its own. Without a loop, getters return neutral values and setters do nothing, so a
 * value set then is lost.
 */
#include "engine/scene/Time.h"

#include "engine/scene/FrameLoop.h"

namespace engine {

// Narrowing costs precision in long runs: from 131072 seconds on, neighbouring floats are 1/64
// second apart. GameTimeAsDouble avoids this.
float Time::GameTime() {
    return static_cast<float>(GameTimeAsDouble());
}

double Time::GameTimeAsDouble() {
    FrameLoop* loop = FrameLoop::Current();
    return loop ? loop->GameTime() : 0.0;
}

float Time::DeltaTime() {
    FrameLoop* loop = FrameLoop::Current();
    return loop ? loop->DeltaTime() : 0.0f;
}

float Time::UnscaledTime() {
    FrameLoop* loop = FrameLoop::Current();
    return loop ? static_cast<float>(loop->UnscaledTime()) : 0.0f;
}

float Time::UnscaledDeltaTime() {
    FrameLoop* loop = FrameLoop::Current();
    return loop ? loop->UnscaledDeltaTime() : 0.0f;
}

float Time::RealTimeSinceStartup() {
    FrameLoop* loop = FrameLoop::Current();
    return loop ? static_cast<float>(loop->RealTime()) : 0.0f;
}

float Time::FixedDeltaTime() {
    FrameLoop* loop = FrameLoop::Current();
    // The fallback is not zero, so code that divides by the step still works without a loop.
    return loop ? loop->FixedStep() : 1.0f / 60.0f;
}

void Time::SetFixedDeltaTime(float step) {
    if (FrameLoop* loop = FrameLoop::Current()) loop->SetFixedStep(step);
}

float Time::TimeScale() {
    FrameLoop* loop = FrameLoop::Current();
    return loop ? loop->TimeScale() : 1.0f;
}

void Time::SetTimeScale(float scale) {
    if (FrameLoop* loop = FrameLoop::Current()) loop->SetTimeScale(scale);
}

int64_t Time::FrameCount() {
    FrameLoop* loop = FrameLoop::Current();
    return loop ? loop->FrameCount() : 0;
}

float Time::TimeSinceSceneLoad() {
    FrameLoop* loop = FrameLoop::Current();
    if (!loop) return 0.0f;
    // Subtracts as doubles and narrows last, which keeps short spans exact late in a run.
    // ActiveScene may create a scene here, whose load time is now, giving 0.
    return static_cast<float>(loop->GameTime() - loop->Scenes().ActiveScene()->LoadedAt());
}

int Time::TargetFrameRate() {
    FrameLoop* loop = FrameLoop::Current();
    return loop ? loop->TargetFrameRate() : -1;
}

void Time::SetTargetFrameRate(int fps) {
    if (FrameLoop* loop = FrameLoop::Current()) loop->SetTargetFrameRate(fps);
}

bool Time::InFixedTimeStep() {
    FrameLoop* loop = FrameLoop::Current();
    return loop && loop->InPhysicsStep();
}

}  // namespace engine
