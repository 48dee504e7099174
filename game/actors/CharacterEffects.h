#pragma once

#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/CharacterListeners.h"
#include "game/actors/ComponentHandle.h"

namespace engine {
class Node;
class Template;
}  // namespace engine

namespace game {

class CharacterMotor;
struct Hit;

/// Spawns the visual effects of a character's physical events and states through the battle service
/// hub: landing, steps, jumps, hits, blocks, death, resurrection, teleports, shutdown, madness and
/// recharge. Hurt effects are at least 0.5 s apart, landing effects 0.4 s.
///
/// Template fields: "Step", "Land", "Death", "Resurrection", "Jump", "Hurt", "Block", "Hit", "BigHit",
/// "Teleport", "Shutdown", "Madness" (resource paths of effect templates; none = no effect),
/// "Recharges" (list of paths, by recharge level), "BigDamageThreshold" (hits of at least this damage use
/// "BigHit"), "HitsAlive" (hit effects the character may have alive at once, >= 0, default 4).
///
/// When it starts in a battle it holds room in the battle's pool for the hit effects it can have alive at
/// once (its hurt effects by their spacing and life, its hit and big hit effects by "HitsAlive"), so a
/// steady battle takes them from the pool instead of making them; it gives the room back when destroyed.
class CharacterEffects : public engine::ComponentOf<CharacterEffects>,
                         public ICharacterPhysicsListener,
                         public ICharacterHealthListener,
                         public ICharacterActionListener,
                         public ICharacterRechargeListener {
public:
    using TemplateRef = std::shared_ptr<const engine::Template>;

    TemplateRef Step, Land, Death, Resurrection, Jump, Hurt, Block, Hit, BigHit, Teleport, Shutdown, Madness;
    /// Recharge effects by level.
    std::vector<TemplateRef> Recharges;
    float BigDamageThreshold = 0.0f;
    /// Hit effects (each of "Hit" and "BigHit") the character may have alive at once.
    int HitsAlive = 4;

    /// The running state effects.
    engine::Handle<engine::Node> ShutdownInst, MadnessInst, RechargeInst;

    CharacterEffects();

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    void OnLand() override;
    void OnFootstep(glm::vec3 position) override;
    void OnJump() override;
    void OnTeleport(glm::vec3 destination) override;
    void OnDead() override;
    void OnResurrect() override;
    void OnEnterShutdown() override;
    void OnLeaveShutdown() override;
    void OnEnterMadness() override;
    void OnLeaveMadness() override;
    void OnEnterRecharge(float fraction) override;
    void OnExitRecharge() override;

    /// Receiver of "OnTakenHit".
    void OnTakenHit(const game::Hit& hit);
    /// Receiver of "OnBlock".
    void OnBlock(const game::Hit& hit);

private:
    /// Spawns the template at the position with the character's rotation; life -1 keeps it until it is
    /// removed. Returns the effect (null without a template or a hub).
    engine::Node* instantiate(glm::vec3 position, float life, const TemplateRef& prefab);
    /// The same with the rotation given.
    engine::Node* instantiate(glm::vec3 position, glm::quat rotation, float life, const TemplateRef& prefab);
    bool isAlive() const;
    /// Holds (or gives back) the room in the battle's pool for the hurt, hit and big hit effects.
    void reserve(bool hold);

    /// Instance id of the pool holding that room; 0 when none does.
    int _reservedIn = 0;

    ComponentHandle<CharacterMotor> _motor;
    float _hurtSoundTimer = 0.0f;
    float _fallSoundTimer = 0.0f;
};

}  // namespace game
