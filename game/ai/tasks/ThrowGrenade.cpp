/*
 * Plans the whole arc once in OnStart, from where the target stands at that moment, and hands it
 * to the motor; OnUpdate then only polls the hand, so a target that moves later does not bend the
 * throw.
 */
#include "game/ai/tasks/ThrowGrenade.h"

#include <span>

#include "engine/scene/Node.h"
#include "game/ai/Util.h"
#include "game/combat/Grenade.h"
#include "game/combat/GrenadePath.h"

namespace game {

void ThrowGrenade::Fields(engine::TaskFields& fields) {
    fields.Param("TargetMotor", target_);
}

void ThrowGrenade::OnStart() {
    CharacterMotor& agent = *Agent();
    const CharacterMotor* target = TaskRules::Target(target_);
    const game::Grenade* grenade = agent.PotentialGrenade();
    if (!target || !grenade) return;
    const GrenadeSettings& settings = agent.Grenade;
    const glm::vec3 to = target->GetNode()->Position();
    // The origin depends on the direction of the throw, so the horizontal angle to the target is
    // worked out first.
    const glm::vec3 origin =
        GrenadePath::Origin(agent, Util::HorizontalAngle(to - agent.GetNode()->Position()));
    const int count =
        GrenadePath::Calculate(origin, to, settings.MaxVelocity, std::span<glm::vec3>(grenadePath_),
                               settings.Gravity, grenade->Timer, grenade->Bounciness, settings.Step);
    // Only the first count points belong to this arc. Step is the same value the arc was planned
    // with.
    agent.InputThrowGrenade(grenadePath_.data(), count, settings.Step);
}

void ThrowGrenade::OnUpdate() {
    if (!Agent()->HasGrenadeInHand()) EndAction(true);
}

}  // namespace game
