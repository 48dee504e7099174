/*
 * Steps the animators and clip players of one frame loop. Their enable and disable hooks add and
 * remove them, and the system keeps plain pointers, so an object must be removed before it is
 * destroyed. Attach hooks RunAnimation and RunIK to two separate phases of the loop; animators run
 * before clip players within the first.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/scene/LoopService.h"

namespace engine {

AnimationSystem::AnimationSystem(FrameLoop& loop) : loop_(loop) {}

AnimationSystem* AnimationSystem::Current(bool create) {
    return LoopService<AnimationSystem>::Current(create);
}

void AnimationSystem::Attach(FrameLoop& loop, const std::shared_ptr<AnimationSystem>& system) {
    // The hooks own the system, so it lives exactly as long as its loop.
    loop.AddPhaseHook(FramePhase::Animation, [system] { system->RunAnimation(); });
    loop.AddPhaseHook(FramePhase::IK, [system] { system->RunIK(); });
}

void AnimationSystem::Add(Animator& animator) {
    animators_.Add(animator);
}
void AnimationSystem::Remove(Animator& animator) {
    animators_.Remove(animator);
}
void AnimationSystem::Add(Animation& animation) {
    animations_.Add(animation);
}
void AnimationSystem::Remove(Animation& animation) {
    animations_.Remove(animation);
}

int AnimationSystem::AnimatorCount() const {
    return animators_.Count();
}

void AnimationSystem::RunAnimation() {
    // Compacting comes before the counts are taken. An entry can still turn null while the loop
    // runs, so each one is tested when its turn comes.
    animators_.Compact();
    animations_.Compact();
    const float scaled = loop_.DeltaTime();
    const float unscaled = loop_.UnscaledDeltaTime();
    // Items enabled by a hook during the pass wait for the next frame.
    const size_t animators = animators_.items.size();
    for (size_t i = 0; i < animators; ++i) {
        Animator* animator = animators_.items[i];
        if (!animator) continue;
        animator->Evaluate(animator->UpdateMode() == AnimatorUpdateMode::UnscaledTime ? unscaled : scaled);
    }
    const size_t animations = animations_.items.size();
    for (size_t i = 0; i < animations; ++i) {
        // Clip players have no update mode: they get the scaled step, while an animator may ask
        // for the unscaled one.
        if (Animation* animation = animations_.items[i]) animation->Advance(scaled);
    }
}

void AnimationSystem::RunIK() {
    animators_.Compact();
    const size_t count = animators_.items.size();
    for (size_t i = 0; i < count; ++i) {
        if (Animator* animator = animators_.items[i]) animator->SolveIK();
    }
}

}  // namespace engine
