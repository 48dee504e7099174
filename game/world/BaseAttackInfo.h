#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <string>

#include "game/actors/ComponentHandle.h"
#include "game/world/FxInfo.h"

namespace game {

class Actor;
class BodyPart;

/// The hurt reaction an attack record asks of its target.
enum class HurtMode : int {
    None = 0,
    Hit = 1,
    Hurt = 2,
    Fall = 3,
    Float = 4,
    Break = 5,
    Special = 6,
    Act = 7
};

/// A pooled record of one attack, read by `Actor::ApplyDamage` (damage, point, force and the sender's
/// unique id). Records come from the battle hub's pool (`BattleManager::GetNewAttackInfo`,
/// `CreateAttackInfo`) and go back with `Recycle`. The fields marked carried are read by nothing: they
/// travel with the record through `Copy` and `Reset`.
struct BaseAttackInfo {
    bool IsInitialied = false;
    /// Record id from `GetNextId`; kept by `Reset`.
    int id = 0;
    /// Hurt reaction (set from a bullet's `DamageMode`).
    HurtMode mode = HurtMode::None;
    /// Force of the attack.
    glm::vec3 force{0.0f};
    /// Damage of the attack.
    int damage = 0;
    /// World point of the attack.
    glm::vec3 point{0.0f};
    /// The attacking actor; may be none.
    ComponentHandle<Actor> sender;
    ComponentHandle<Actor> dataHolder;
    int weight = 0;
    int effect = 0;
    std::string anim;
    bool die = false;
    int hint = 0;
    bool endure = false;
    bool faceAttacker = true;
    float skipNormalizedTime = 0.0f;
    float transNormalizedTime = 0.1f;
    int actionId = 0;
    int hitIdx = 0;
    int hittedAmount = 0;
    bool holdPosition = false;
    std::string message;
    float distance = 0.0f;
    bool isSelfInflictedWound = false;
    std::string sources;
    /// The body part that was hit.
    ComponentHandle<BodyPart> hitBodyPart;
    /// Which effect a bullet shows at the hit: 0 by the hit's kind, 1 the impact, 2 the actor hit, 3 the
    /// record's own `FxInfo`.
    int FxIdx = 0;
    /// The record's own hit effect; none by default.
    std::shared_ptr<const game::FxInfo> FxInfo;
    float strength = 1.0f;

    BaseAttackInfo() : id(GetNextId()) { Reset(); }
    virtual ~BaseAttackInfo() = default;

    /// The next record id: 0 first, then counting up.
    static int GetNextId() { return lastId++; }

    /// Copies every field but `IsInitialied`, `endure`, `hittedAmount` and `message` (the id too).
    virtual void Copy(const BaseAttackInfo& source);
    /// A record from the hub's pool with this one's fields (and id).
    virtual BaseAttackInfo* Clone() const;
    /// Resets the record and gives it back to the hub's pool.
    virtual void Recycle();
    /// Every field to its value after a reset; `id`, `endure`, `hittedAmount` and `message` are kept.
    virtual void Reset();

private:
    static inline int lastId = 0;
};

}  // namespace game
