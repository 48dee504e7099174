#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace engine {

/// A particle emitter, simulated as counts (the window build draws the particles): it emits `rateOverTime`
/// particles a second while playing and emitting, each living `startLifetime` seconds. A system that does
/// not loop stops emitting after `duration` and stops playing once its last particle has died. Playing
/// systems advance once a frame in the camera phase, by game time or, with useUnscaledTime, by real time.
///
/// The settings are used as set, but for one that is NaN or infinity: the system goes on with the last
/// finite value it had (builds with checks warn once per field); a negative lifetime or rate counts as 0.
///
/// Template fields: "duration", "loop", "playOnAwake", "useUnscaledTime", "startLifetime", "maxParticles",
/// "emission" ({"enabled": true, "rateOverTime": 10}).
class ParticleSystem : public ComponentOf<ParticleSystem> {
public:
    /// Whether and how fast particles come out.
    struct EmissionModule {
        bool enabled = true;
        /// Particles a second.
        float rateOverTime = 10.0f;
    };
    /// What Stop does to the particles already out.
    enum class StopBehavior { StopEmitting = 0, StopEmittingAndClear = 1 };

    ParticleSystem() = default;
    /// A copy plays as the original does, in the copy's own right.
    ParticleSystem(const ParticleSystem& other);
    ParticleSystem& operator=(const ParticleSystem&) = delete;
    ~ParticleSystem() override;

    /// Seconds of one emission cycle.
    float duration = 5.0f;
    bool loop = true;
    /// Plays when it comes on.
    bool playOnAwake = true;
    /// Plays through pauses (time scale 0).
    bool useUnscaledTime = false;
    /// Seconds a particle lives.
    float startLifetime = 5.0f;
    /// Most particles alive at once.
    int maxParticles = 1000;
    EmissionModule emission;

    /// Starts (from the beginning when stopped) or resumes, with the systems of the child nodes too.
    void Play(bool withChildren = true);
    /// Stops emitting; the particles out live on unless cleared.
    void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
    /// Holds every particle still.
    void Pause(bool withChildren = true);
    /// Removes the particles out.
    void Clear(bool withChildren = true);
    /// Runs the simulation forward by t seconds (from the start when restart is set) and pauses there; a t
    /// that is not finite is refused (nothing changes).
    void Simulate(float t, bool withChildren = true, bool restart = true);
    /// Playing: emitting or with particles still alive, not paused.
    bool IsPlaying() const { return playing_ && !paused_; }
    bool IsPaused() const { return playing_ && paused_; }
    bool IsStopped() const { return !playing_; }
    bool IsEmitting() const { return playing_ && emitting_; }
    /// Seconds into the current cycle.
    float Time() const;
    /// Particles alive now.
    int ParticleCount() const;

    /// Advances by the frame's steps (called by the render pass).
    void Advance(float scaledStep, float unscaledStep);

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    /// The settings the simulation works with (see the class comment).
    struct Settings {
        float duration = 5.0f;
        float startLifetime = 5.0f;
        float rateOverTime = 10.0f;
    };
    /// Refreshes the settings in use from the fields.
    const Settings& Used() const;

    template <typename Action>
    void ForEach(bool withChildren, Action action);
    void Step(float seconds);
    void Watch(bool on);
    float EmissionEnd() const;

    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    bool watched_ = false;
    // Seconds since Play; Stop ends emission at stoppedAt_, particles born before clearedAt_ are gone.
    float time_ = 0.0f;
    float stoppedAt_ = 0.0f;
    float clearedAt_ = 0.0f;
    mutable Settings used_;
};

}  // namespace engine
