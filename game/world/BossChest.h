#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/Animation.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Sequence.h"
#include "game/combat/Hit.h"

namespace game {

/// The boss chest that lands after a boss wave that is not the battle's last ("Units/BossChest", pooled).
/// The wave spawner takes it from the pool and calls `Init`: it lands at the zone's boss-chest point (or
/// at the player), facing the player about the vertical axis, and idles; once its landing is over the
/// first shot that reaches it ("OnHit" on the chest's object, where its collider is) opens it, or it
/// opens by itself `Life` seconds after `Init`. Opening raises "EventOpenBossChestRewardPanel" 0.5 s
/// later, exactly once per `Init`, and hands the chest back to its pool. Every timer runs on game time.
///
/// Each `Init` re-arms the chest completely: a sequence still running from an earlier visit is dropped.
/// Mended: a chest still out when the battle is left ("EventOnExitBattle") goes back to its pool at once
/// and raises nothing, so no reward panel opens in the menu.
///
/// Template fields: "ChestOpenAnim" (the `Animation` with the clips "BossChestDrop" and
/// "BossChestOpen"; may be absent), "EffectLanding", "EffectIdle", "EffectOpen" (child objects), "Life"
/// (seconds, 3).
class BossChest : public engine::ComponentOf<BossChest> {
public:
    /// Plays the landing and opening clips; may be absent.
    engine::Handle<engine::Animation> ChestOpenAnim;
    /// The landing, idle and opening effects.
    engine::Handle<engine::Node> EffectLanding, EffectIdle, EffectOpen;
    /// Seconds after `Init` at which the chest opens by itself.
    float Life = 3.0f;
    /// False once opening has begun.
    bool isAlive = true;
    /// True once the landing is over.
    bool canHit = false;
    /// Game time of `Init`.
    float spawnTime = 0.0f;

    BossChest();
    BossChest(const BossChest& other);

    void Awake() override;
    void OnDestroy() override;
    /// Opens the chest once `Life` seconds have passed since `Init`.
    void Update() override;

    /// The landing: effects off, placed and turned toward the player, the drop clip, and 0.8 s later the
    /// idle effect and the chest open to hits.
    void Init();
    /// A shot reached the chest: it opens.
    void OnHit(const Hit& hit);
    /// The opening, once the landing is over and only once per `Init`.
    void Open();

    void Load(const nlohmann::json& fields);

private:
    /// The reward event, the effects off and the chest back in its pool.
    void finishOpen();
    /// The battle was left while the chest was out.
    void onExitBattle();
    void setEffect(const engine::Handle<engine::Node>& effect, bool active);
    void play(const char* clip);

    engine::Sequence sequence_;
    bool listening_ = false;
};

}  // namespace game
