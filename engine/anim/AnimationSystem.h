#pragma once

#include <memory>
#include <vector>

#include "engine/scene/PassList.h"

namespace engine {

class Animator;
class Animation;
class FrameLoop;

/// The animation pass of one frame loop: every enabled Animator and Animation on an active node evaluates in
/// the frame's animation phase and every animator solves its IK in the IK phase, in the order they were
/// enabled. Made on first use, gone with its loop.
class AnimationSystem {
public:
    /// A system for a loop; Current makes and attaches it, so code rarely builds one.
    explicit AnimationSystem(FrameLoop& loop);
    /// The system of the current frame loop (made when create is set).
    static AnimationSystem* Current(bool create);
    /// Hooks the passes into the loop's phases (called once when the system is made).
    static void Attach(FrameLoop& loop, const std::shared_ptr<AnimationSystem>& system);

    /// Puts an animator in the passes, after those already there (its OnEnable calls this).
    void Add(Animator& animator);
    /// Takes an animator out of the passes (safe during a pass).
    void Remove(Animator& animator);
    /// Puts a clip player in the animation pass, after those already there.
    void Add(Animation& animation);
    /// Takes a clip player out of the animation pass (safe during a pass).
    void Remove(Animation& animation);
    /// How many animators the passes hold.
    int AnimatorCount() const;

    /// Evaluates every animator and clip player by the frame's step.
    void RunAnimation();
    /// Runs every animator's IK pass.
    void RunIK();

private:
    FrameLoop& loop_;
    PassList<Animator> animators_;
    PassList<Animation> animations_;
};

}  // namespace engine
