/*
 * Ties a prop to its owner, to the battle world's wave-clear list and to the return to the menu.
 * Init adds the list entry and ForceDespawn removes it, while OnUpdate hands the node to the
 * battle's despawner.
 */
#include "game/combat/PropBase.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace game {

void PropBase::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "DespawnOnWaveClear", DespawnOnWaveClear);
}

void PropBase::Init(Actor* actor) {
    if (DespawnOnWaveClear && GameWorld::Instance)
        GameWorld::Instance->DespawnOnWaveClearProps.push_back(this);
    owner = actor;
}

void PropBase::OnUpdate() {
    // Without a menu there is no menu to be back in (a headless battle).
    if (!GameMenu::Instance || GameMenu::Instance->state != GameState::Ready) return;
    if (BattleManager::Current) BattleManager::Current->GameFxDespawner(GetNode(), 0.0f);
}

void PropBase::ForceDespawn() {
    // DespawnOnWaveClear must keep its value after Init: cleared in between, it would make this
    // return early and leave the entry listed.
    if (!DespawnOnWaveClear || !GameWorld::Instance) return;
    auto& props = GameWorld::Instance->DespawnOnWaveClearProps;
    auto found = std::find(props.begin(), props.end(), ComponentHandle<PropBase>(this));
    // Erases one entry, matching the one that an Init call adds.
    if (found != props.end()) props.erase(found);
}

Actor* PropBase::Owner() const {
    return owner.Get();
}

}  // namespace game
