#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class Animation;
class Animator;
class ParticleSystem;
}  // namespace engine

namespace game {

/// Plays a whole effect hierarchy while the game is paused: at start it collects the clip players,
/// animators and particle systems of its object and all its descendants; on enable its progress time goes
/// back to 0; each frame it adds the unscaled frame time, sets every state of every clip player to the
/// progress and samples it, switches every animator to unscaled time and advances every particle system
/// by the unscaled frame time (children included, no restart). No template fields.
class IgnoreTimeScale : public engine::ComponentOf<IgnoreTimeScale> {
public:
    void Start() override;
    void OnEnable() override;
    void Update() override;

    /// Seconds of unscaled time since the effect was enabled.
    float Progress() const { return _progress; }

private:
    std::vector<engine::Animation*> _animations;
    std::vector<engine::Animator*> _animators;
    std::vector<engine::ParticleSystem*> _particles;
    float _progress = 0.0f;
};

/// The same for its own object only: its clip player, animator and particle system (the particle
/// system's children still advance with it). No template fields.
class IgnoreTimeScaleOnlyOne : public engine::ComponentOf<IgnoreTimeScaleOnlyOne> {
public:
    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    engine::Animation* _animation = nullptr;
    engine::Animator* _animator = nullptr;
    engine::ParticleSystem* _particle = nullptr;
    float _progress = 0.0f;
};

}  // namespace game
