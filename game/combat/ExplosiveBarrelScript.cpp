/*
 * Runs a barrel from its trigger flag to its removal. Update draws a delay and starts Explode
 * once, and that routine waits, leaves the wreck, deals the blast from the weapon record, leaves
 * the blast effect and destroys the node. Outside a battle Update destroys the barrel directly.
 */
#include "game/combat/ExplosiveBarrelScript.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/scene/Object.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/template/FieldReader.h"
#include "engine/template/Template.h"
#include "game/actors/Actor.h"
#include "game/combat/CombatFields.h"
#include "game/core/GameHelper.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/WeaponInfo.h"
#include "game/data/profile/UserData.h"
#include "game/menu/GameMenu.h"

namespace game {

namespace {

constexpr const char* kType = "ExplosiveBarrelScript";

void Leave(const std::shared_ptr<const engine::Template>& prefab, const engine::Node& at) {
    if (!prefab) return;
    // The copy is independent of the barrel, so it outlives it and is removed after 3 seconds.
    if (engine::Node* copy = prefab->Instantiate(at.Position(), at.Rotation()))
        engine::Object::Destroy(copy, 3.0f);
}

}  // namespace

void ExplosiveBarrelScript::Load(const nlohmann::json& fields) {
    CombatFields::AtLeast(fields, kType, "minTime", minTime, 0.0f);
    CombatFields::AtLeast(fields, kType, "maxTime", maxTime, 0.0f);
    engine::FieldReader::Read(fields, "explosionPrefab", explosionPrefab);
    engine::FieldReader::Read(fields, "destroyedBarrelPrefab", destroyedBarrelPrefab);
    CombatFields::AtLeast(fields, kType, "explosionRadius", explosionRadius, 0.0f);
    CombatFields::Finite(fields, kType, "explosionForce", explosionForce);
}

int ExplosiveBarrelScript::MapAttack(const game::WeaponInfo& record) {
    const int m = std::min(UserData::CalculateSelectedBigMapIndex(), StaticDatas::MaxEnemyHPGrowLevel);
    // The integer division makes growth zero below map 20 and steps it up every 20 maps: m = 45
    // gives 45 x 2 = 90, and with LevelAttackGrow 1.5 the bonus is 135.
    const double grow =
        std::floor(static_cast<double>(m) * static_cast<double>(m / 20) * record.LevelAttackGrow);
    return GameHelper::SaturatingAdd(record.Attack, GameHelper::TruncToInt(static_cast<float>(grow)));
}

void ExplosiveBarrelScript::Update() {
    // Drawn before the routine starts, so Explode finds a value in the loaded range instead of the
    // initial 0.
    randomTime = engine::Random::Range(minTime, maxTime);
    if (explode && !routineStarted) {
        // The explode flag stays set, so without this one every later frame would start another
        // blast.
        routineStarted = true;
        StartRoutine(Explode());
    }
    if (GameMenu::Instance && GameMenu::Instance->state == GameState::Ready)
        engine::Object::Destroy(GetNode());
}

engine::Routine ExplosiveBarrelScript::Explode() {
    co_await engine::WaitSeconds(randomTime);
    engine::Node* node = GetNode();
    Leave(destroyedBarrelPrefab, *node);
    auto found = GameDataManager::WeaponInfoDic.find(BarrelWeaponId);
    if (found != GameDataManager::WeaponInfoDic.end() && found->second) {
        const game::WeaponInfo& record = *found->second;
        lastMapAttack_ = MapAttack(record);
        GameHelper::DoExplosion(node->Position(), record.ExplodeRadius, record.ExplodeForce, &record,
                                Owner.Get(), currentHitStruct);
    }
    Leave(explosionPrefab, *node);
    // Destroyed last, because the wreck, the blast and the effect all take their place from this
    // node.
    engine::Object::Destroy(node);
}

}  // namespace game
