/*
 * Drives effects by unscaled frame time, for a whole hierarchy or for one object. Start looks the
 * components up once, OnEnable rewinds the progress, and Update pushes time into them. Clip
 * players receive the total progress, particle systems only the step since the last frame.
 */
#include "game/combat/IgnoreTimeScale.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"

namespace game {

namespace {

// Sets an absolute time on every clip state and then samples, so the pose depends on progress
// alone and not on the player's own clock.
void PlayAt(engine::Animation& animation, float progress) {
    for (int i = 0; i < animation.GetClipCount(); ++i) animation.GetStateAt(i)->time = progress;
    animation.Sample();
}

}  // namespace

// The lists hold components of the effect's own hierarchy, which live as long as this one does.
void IgnoreTimeScale::Start() {
    _animations = GetNode()->GetComponentsInChildren<engine::Animation>(true);
    _animators = GetNode()->GetComponentsInChildren<engine::Animator>(true);
    _particles = GetNode()->GetComponentsInChildren<engine::ParticleSystem>(true);
}

void IgnoreTimeScale::OnEnable() {
    _progress = 0.0f;
}

void IgnoreTimeScale::Update() {
    const float step = engine::Time::UnscaledDeltaTime();
    _progress += step;
    for (engine::Animation* animation : _animations) PlayAt(*animation, _progress);
    // Set again each frame, so a mode changed elsewhere lasts only until the next Update.
    for (engine::Animator* animator : _animators)
        animator->SetUpdateMode(engine::AnimatorUpdateMode::UnscaledTime);
    // Without a restart the steps add up, which is why the step is passed and not the progress.
    for (engine::ParticleSystem* particle : _particles) particle->Simulate(step, true, false);
}

void IgnoreTimeScaleOnlyOne::Start() {
    _animation = GetNode()->GetComponent<engine::Animation>();
    _animator = GetNode()->GetComponent<engine::Animator>();
    _particle = GetNode()->GetComponent<engine::ParticleSystem>();
}

void IgnoreTimeScaleOnlyOne::OnEnable() {
    _progress = 0.0f;
}

void IgnoreTimeScaleOnlyOne::Update() {
    const float step = engine::Time::UnscaledDeltaTime();
    _progress += step;
    // The object may have just some of the three components; each absent one is skipped.
    if (_animation) PlayAt(*_animation, _progress);
    if (_animator) _animator->SetUpdateMode(engine::AnimatorUpdateMode::UnscaledTime);
    if (_particle) _particle->Simulate(step, true, false);
}

}  // namespace game
