/*
 * Polls the battle state each frame and, once a running battle has a player, makes a single
 * attempt to lay a weapon pick-up. Update sets armed before it calls Arm, so an attempt that lays
 * nothing is not repeated on the next frame. Arm asks ChooseWeapon for an id, spawns that id's
 * template and hands the same id to the handler on the spawned node.
 */
#include "game/world/FirstWeaponPickup.h"

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/template/FieldReader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/core/Texts.h"
#include "game/data/profile/UserData.h"
#include "game/world/GameWorld.h"
#include "game/world/PropWeaponHandler.h"

namespace game {

namespace {

std::string PickupPath(int weaponId) {
    return std::string(Texts::PropWeaponPath) + Texts::PropWeaponPrefix + std::to_string(weaponId);
}

}  // namespace

void FirstWeaponPickup::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Offset", Offset);
}

void FirstWeaponPickup::Update() {
    if (armed) return;
    GameWorld* world = GameWorld::Instance;
    if (!world || !GameWorld::IsRunning() || !world->playStarted || !world->CurrentPlayer) return;
    armed = true;
    Arm();
}

int FirstWeaponPickup::ChooseWeapon() {
    // The load serves only as a test that the template exists. List order decides between several
    // candidates.
    for (int id : UserData::UnlockedWeaponIds)
        if (id != UserData::CurrentSelectedWeaponId && engine::TemplateLibrary::Load(PickupPath(id)))
            return id;
    return 0;
}

engine::Node* FirstWeaponPickup::Arm() {
    const int weaponId = ChooseWeapon();
    if (weaponId == 0) return nullptr;
    GameWorld* world = GameWorld::Instance;
    engine::Node* entry = world ? world->PlayerSpawnAnchor.Get() : nullptr;
    if (!entry)
        if (Actor* player = world ? world->CurrentPlayer.Get() : nullptr) entry = player->GetNode();
    // The place falls back from the spawn anchor to the player's node, then to this node's own
    // position, where Offset is not applied.
    const glm::vec3 at = entry ? entry->TransformPoint(Offset) : GetNode()->Position();
    engine::Node* pickup =
        engine::TemplateLibrary::Instantiate(PickupPath(weaponId), at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (!pickup) return nullptr;
    if (PropWeaponHandler* handler = pickup->GetComponent<PropWeaponHandler>()) handler->Init(weaponId);
    return pickup;
}

}  // namespace game
