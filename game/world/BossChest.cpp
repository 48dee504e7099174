/*
 * Runs one chest visit as a small state machine on two flags. `Init` sets `isAlive` and clears
 * `canHit`; the landing callback sets `canHit`; a hit or the life timer then reaches `Open`, which
 * clears `isAlive` and schedules `finishOpen`. A single `sequence_` holds whichever delay is
 * pending, landing or opening, and is killed before another replaces it. Since the object is
 * pooled, `Init` has to run on every visit, while the battle-exit listener lasts from `Awake` to
 * `OnDestroy`.
 */
#include "game/world/BossChest.h"

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Quat.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

/// The landing lasts this long; hits and the life timer do nothing before.
constexpr float kLandingSeconds = 0.8f;
/// From the opening to the reward event.
constexpr float kOpeningSeconds = 0.5f;
/// Game time is summed frame by frame: a time within this of its mark counts as reached.
constexpr float kTimeTolerance = 1e-4f;

}  // namespace

BossChest::BossChest() {
    RegisterMessage("OnHit", &BossChest::OnHit);
}

// `listening_` is left at false on purpose: a copy destroyed before its `Awake` then skips
// removing a listener it never added.
BossChest::BossChest(const BossChest& other)
    : engine::ComponentOf<BossChest>(other),
      ChestOpenAnim(other.ChestOpenAnim),
      EffectLanding(other.EffectLanding),
      EffectIdle(other.EffectIdle),
      EffectOpen(other.EffectOpen),
      Life(other.Life),
      isAlive(other.isAlive),
      canHit(other.canHit),
      spawnTime(other.spawnTime) {
    // A copy runs no sequence of the original and listens on its own once awake.
}

void BossChest::Awake() {
    EventDispatcher::AddEventListener(Texts::EventOnExitBattle, this, &BossChest::onExitBattle);
    listening_ = true;
}

void BossChest::OnDestroy() {
    // The pending callback captures `this`, so it must not outlive the component.
    sequence_.Kill();
    if (!listening_) return;
    EventDispatcher::RemoveEventListener(Texts::EventOnExitBattle, this, &BossChest::onExitBattle);
    listening_ = false;
}

void BossChest::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "ChestOpenAnim", ChestOpenAnim);
    engine::FieldReader::Read(fields, "EffectLanding", EffectLanding);
    engine::FieldReader::Read(fields, "EffectIdle", EffectIdle);
    engine::FieldReader::Read(fields, "EffectOpen", EffectOpen);
    engine::FieldReader::Read(fields, "Life", Life);
}

void BossChest::setEffect(const engine::Handle<engine::Node>& effect, bool active) {
    if (engine::Node* node = effect.Get()) node->SetActive(active);
}

void BossChest::play(const char* clip) {
    if (engine::Animation* animation = ChestOpenAnim.Get()) animation->Play(clip);
}

void BossChest::Init() {
    // A pooled chest starts over: whatever an earlier visit left running is dropped.
    sequence_.Kill();
    setEffect(EffectLanding, false);
    setEffect(EffectIdle, false);
    setEffect(EffectOpen, false);
    // The life clock starts here, not at the end of the landing: with a `Life` of 3, the chest is
    // hittable for about 2.2 seconds. A `Life` below 0.8 opens it at the first update after
    // landing.
    spawnTime = GameHelper::GameTime();
    isAlive = true;
    canHit = false;

    engine::Node* node = GetNode();
    GameWorld* world = GameWorld::Instance;
    const Actor* player = world ? world->CurrentPlayer.Get() : nullptr;
    // The zone's point wins over the player's position; with neither, the chest stays where it was
    // spawned.
    if (engine::Node* point = world ? world->BossChestPoint.Get() : nullptr)
        node->SetPosition(point->Position());
    else if (player)
        node->SetPosition(player->GetNode()->Position());
    if (player) {
        glm::vec3 look = player->GetNode()->Position() - node->Position();
        // Dropping the height keeps the chest upright. A chest at the origin and a player at (3,
        // 5, 4) give (3, 0, 4), normalized to (0.6, 0, 0.8).
        look.y = 0.0f;
        // When the chest was placed on the player the direction is zero and cannot be normalized,
        // so the rotation is kept.
        if (glm::length(look) > 1e-4f) node->SetRotation(engine::Quat::LookRotation(glm::normalize(look)));
    }

    play("BossChestDrop");
    setEffect(EffectLanding, true);
    sequence_ = engine::Sequence::Create();
    sequence_.InsertCallback(kLandingSeconds, [this] {
        setEffect(EffectIdle, true);
        canHit = true;
    });
    sequence_.SetLink(node);
}

void BossChest::Update() {
    if (isAlive && canHit && GameHelper::GameTime() - spawnTime >= Life - kTimeTolerance) Open();
}

void BossChest::OnHit(const Hit& hit) {
    (void)hit;
    Open();
}

void BossChest::Open() {
    // Hits during the landing are discarded, not remembered, and further hits during the opening
    // do nothing, so the reward is scheduled once.
    if (!canHit || !isAlive) return;
    isAlive = false;
    play("BossChestOpen");
    // The landing effect is not switched off here; it stays on until `finishOpen`.
    setEffect(EffectIdle, false);
    setEffect(EffectOpen, true);
    sequence_.Kill();
    sequence_ = engine::Sequence::Create();
    sequence_.InsertCallback(kOpeningSeconds, [this] { finishOpen(); });
    sequence_.SetLink(GetNode());
}

void BossChest::finishOpen() {
    EventDispatcher::TriggerEvent(Texts::EventOpenBossChestRewardPanel);
    setEffect(EffectLanding, false);
    setEffect(EffectIdle, false);
    setEffect(EffectOpen, false);
    // Comes last because it gives the object back to the pool. Without a current battle manager
    // the chest stays out with its effects off.
    if (BattleManager::Current) BattleManager::Current->GameFxDespawner(GetNode(), 0.0f);
}

void BossChest::onExitBattle() {
    // The listener also stays registered while the chest is inactive, so an idle one must not be
    // despawned again.
    if (!GetNode()->ActiveInHierarchy()) return;
    // Stops a pending `finishOpen`, which would raise the reward event and despawn the chest a
    // second time.
    sequence_.Kill();
    isAlive = false;
    canHit = false;
    setEffect(EffectLanding, false);
    setEffect(EffectIdle, false);
    setEffect(EffectOpen, false);
    if (BattleManager::Current) BattleManager::Current->GameFxDespawner(GetNode(), 0.0f);
}

}  // namespace game
