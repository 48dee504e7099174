#pragma once

namespace game {

/// Registers the gameplay library's scene components for templates and scene files: "GameWorld",
/// "Actor", "CharacterHealth", "CharacterEffects", "BodyPart", "ThirdPersonInput", "FlockEntity",
/// "RagdollController", "BaseGun", "Gun", "BaseMelee", "Tool", "Phone", "Radio", "Flashlight", "Grenade",
/// "GunEffects", "MeleeEffects", "EffectHandler", "CharacterInventory", "CharacterGrenade",
/// "CharacterActiveSkill", "Cover", "AIMovement", "BaseBrain", "GrassZone", "LightZone", "DarkZone",
/// "HitEnemyNumberHandler", "PropWormhole", "PropBase", "PropDamageArea", "PropLaya", "PropAdsorption",
/// "ActorMovement", "BaseActorController", and the navigation types
/// ("NavMeshSurface", "NavMeshSource", "NavMeshAgent", "NavMeshObstacle").
class GameplayComponentTypes {
public:
    static void Register();
};

}  // namespace game
