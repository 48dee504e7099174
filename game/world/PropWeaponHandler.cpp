/*
 * Lets the player swap the weapon in hand for one lying in the battle. The frame work measures the
 * time since arming and tests, in this order, collecting, flashing and the end of life. Collecting
 * replaces this pick-up with a new one that holds the previous weapon and is armed the same way,
 * so swaps can go on back and forth.
 */
#include "game/world/PropWeaponHandler.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Object.h"
#include "engine/template/Template.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/profile/UserData.h"
#include "game/world/GameWorld.h"
#include "game/world/PickupFlight.h"
#include "game/world/PropFlashHandler.h"

namespace game {

void PropWeaponHandler::Init(int weaponId) {
    cacheWeaponId = weaponId;
    startTime = GameHelper::GameTime();
    isRewarding = false;
    isWaning = false;
    // A handler already set is kept; only an empty handle is looked up.
    if (!flashHandler) flashHandler = GetNode()->GetComponentInChildren<PropFlashHandler>(true);
    if (PropFlashHandler* flash = flashHandler.Get()) flash->Init();
}

void PropWeaponHandler::OnUpdate() {
    PropBase::OnUpdate();
    engine::Node* node = GetNode();
    if (PickupFlight::BackInMenu()) {
        engine::Object::Destroy(node);
        return;
    }
    const float elapsed = GameHelper::GameTime() - startTime;
    GameWorld* world = GameWorld::Instance;
    Actor* player = world ? world->CurrentPlayer.Get() : nullptr;
    // The delay matters after a swap: the new pick-up appears where the old one lay, within the
    // player's reach, and would otherwise be collected again at once.
    if (elapsed >= delay && player &&
        glm::distance(player->GetNode()->Position(), node->Position()) <= CollectRadius)
        Reward();
    // The flag lets the flashing start once; starting it every frame would reset its time and hold
    // the curve at its beginning.
    if (!isWaning && elapsed >= warningTime) {
        isWaning = true;
        if (PropFlashHandler* flash = flashHandler.Get()) flash->StartFlash();
    }
    if (elapsed >= life) engine::Object::Destroy(node);
}

void PropWeaponHandler::Reward() {
    if (isRewarding) return;
    isRewarding = true;
    // Read before the selection changes below, as both the template path and the dropped pick-up
    // need the old id.
    const int previous = UserData::CurrentSelectedWeaponId;
    const std::string path =
        std::string(Texts::PropWeaponPath) + Texts::PropWeaponPrefix + std::to_string(previous);
    // Loaded before anything is changed, so a missing template leaves the selection and the
    // actor's weapon untouched.
    std::shared_ptr<const engine::Template> drop = engine::TemplateLibrary::Load(path);
    if (!drop) {
        engine::Log::Warning(
            "PropWeaponHandler: no pick-up template '{0}' for the weapon in hand; weapon {1} "
            "stays where it lies",
            path, cacheWeaponId);
        return;
    }
    UserData::UpdateSelectedWeapon(cacheWeaponId);
    GameWorld* world = GameWorld::Instance;
    if (Actor* player = world ? world->CurrentPlayer.Get() : nullptr) player->ChangeWeapon(cacheWeaponId);
    engine::Node* node = GetNode();
    const glm::vec3 at = node->Position();
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    if (world) world->SpawnEffect("Effects/RawArts/common/effects_reward_03_03", at, none, 2.0f);
    engine::Object::Destroy(node);
    engine::Node* dropped = drop->Instantiate(at, none, nullptr);
    if (!dropped) return;
    if (PropWeaponHandler* handler = dropped->GetComponent<PropWeaponHandler>()) handler->Init(previous);
    // The added up vector keeps the throw from going downwards: a random (0.6, 0, 0) gives a
    // velocity of (3, 5, 0), and the vertical part lies between 0 and 10.
    if (engine::RigidBody* body = dropped->GetComponent<engine::RigidBody>())
        body->SetVelocity((engine::Random::InsideUnitSphere() + glm::vec3(0.0f, 1.0f, 0.0f)) * 5.0f);
}

}  // namespace game
