#pragma once

#include <array>
#include <functional>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/physics/RaycastHit.h"
#include "engine/physics/SphereCollider.h"
#include "game/combat/BaseFX.h"
#include "game/world/BaseAttackInfo.h"
#include "game/world/FxInfo.h"

namespace engine {
class Collider;
}

namespace game {

class BodyPart;

/// How a bullet entity spends itself on hits.
enum class BulletMode : int {
    /// `HitAmount` overlap rounds that hit someone.
    Repeat = 0,
    /// An energy (`DamageAmount`) that the damage dealt adds to; it ends at 0 or less.
    Amount = 1,
    /// Damage only through `OnDamageHandler`.
    Custom = 2,
};

/// A pooled bullet entity: it moves its object by `Force` each physics step (optionally homing on
/// `Target` at `TrackAngleSpeed` degrees a second), finds the first scenery or actor on its way with a
/// ray, hurts the actors its sphere colliders overlap in rounds of `AttackInterval`, and ends by lifetime,
/// on scenery, when its rounds or energy are spent, or by `ForceDestroy` (the only end of a bullet that
/// `IsForever`). Damage goes through its pooled attack record (`Info`) to `Actor::ApplyDamage`; the
/// handlers replace or veto its steps. Every bullet shares one 256-entry collider buffer and one
/// 256-entry ray-hit buffer (queries that find more keep what fits), so a step allocates nothing.
class BulletFX : public BaseFX {
public:
    static constexpr int BufferSize = 256;

    BulletMode Mode = BulletMode::Repeat;
    FxInfo ImpactFx;
    FxInfo HitFx;
    HurtMode DamageMode = HurtMode::None;
    int HitAmount = 1;
    int DamageAmount = 0;
    bool SceneConstraints = true;
    bool ForceAxisY = false;
    /// The pooled attack record filled for each hit (recycled by `Reset`).
    BaseAttackInfo* Info = nullptr;
    float AttackInterval = 0.0f;
    float AttackDelay = 0.0f;
    glm::vec3 LauncherPosition{0.0f};
    glm::vec3 TargetPosition{0.0f};
    float HeightLimit = 0.0f;
    bool IsProvidePosition = false;
    bool IsGroupFx = false;
    bool UseTrail = false;
    bool UseRicochet = false;
    std::string BulletName;
    std::string Tags;
    std::function<bool(float)> OnMovementHandler;
    std::function<bool(Actor*, BaseAttackInfo*)> OnDamageHandler;
    std::function<bool(BulletFX*, glm::vec3, Actor*, BaseAttackInfo*)> OnHitEntityHandler;
    std::function<bool(BulletFX*, glm::vec3, engine::Node*, BaseAttackInfo*)> OnHitSceneHandler;
    std::function<bool(BulletFX*, glm::vec3, Actor*, BodyPart*)> OnCheckEntityBlockHandler;
    std::function<void()> OnHitAmountHandler;
    std::function<bool(BulletFX*)> OnExplosionHandler;
    std::function<void(BulletFX*)> OnDestroyListener;
    std::function<void()> OnFixedUpdateListener;
    /// Scenery ("Default", "Ground"), shield, character, force-field and missile layers.
    int RayCastMask = 0;
    /// The same without the scenery.
    int OverlapMask = 0;
    /// Growth of the object's scale per second, per axis, up to 1.
    glm::vec3 ScaleSpeed{0.0f};
    /// Hits carry the bullet's speed as force.
    bool IsTransferForce = false;
    /// Homing target.
    ComponentHandle<Actor> Target;
    ComponentHandle<Actor> Shooter;
    /// Homing turn rate, degrees per second.
    float TrackAngleSpeed = 0.0f;
    /// Actors of this group are passed through (-1: none).
    int IgnoreGroupId = -1;
    /// Only `Target` can be hit.
    bool IsRestrictTarget = false;
    /// The overlap rounds run.
    bool IsCheckCollider = true;

    BulletFX();

    /// `dir` x `speed`.
    glm::vec3 Force() const { return dir * speed; }
    /// Stores the direction and the length.
    void SetForce(glm::vec3 force);
    float Speed() const { return speed; }
    glm::vec3 Direction() const { return dir; }

    /// Plays the hit effect of the bullet's attack record at the point.
    void DoCollisionFX(glm::vec3 point, bool isHitScene);
    /// One candidate hit: scenery ends the bullet (unless the handler lets it go on), an actor on the
    /// owner's target layers is hurt. True when the hit counts (a moving bullet stops there).
    bool CheckAttackDamage(engine::Collider* collider, glm::vec3 point, bool hasHitPoint, bool moveHit);

    void Register() override;
    void UnRegister() override;
    void Recycle() override;
    void Reset(engine::Node* object) override;
    void DoAwake() override {}
    void DoStart() override;
    void DoFixedUpdate(float dt) override;
    void OnDestroyHandler() override;
    void OnDestroyNotify() override;

private:
    void move(glm::vec3 step);
    bool doEntityDamage(engine::Collider* collider, glm::vec3 point, bool moveHit);
    bool doDamage(Actor* actor, glm::vec3 point, BodyPart* bodyPart);
    bool applyDamage(Actor* actor);
    void doCollision(glm::vec3 point, const BaseAttackInfo* info, bool isHitScene);
    void scheduleEnd(BulletDestroyTrigger trigger);
    bool wasHit(int uniqueId) const;

    float startupTime = 0.0f;
    float lastAttackTime = 0.0f;
    float speed = 1.0f;
    glm::vec3 dir{0.0f, 0.0f, 1.0f};
    /// Unique ids of the actors hit in the current round.
    std::vector<int> hittedIds;
    std::vector<engine::Handle<engine::SphereCollider>> colliders;
    glm::vec3 currentPosition{0.0f};
    bool ricochetThisHit = false;
    /// The collider last hurt through an actor on its own node, and that actor.
    engine::Handle<engine::Collider> lastCollider;
    ComponentHandle<Actor> lastActor;
};

}  // namespace game
