#include "game/world/PickupFlight.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/core/audio/AudioController.h"
#include "game/menu/GameMenu.h"
#include "game/world/GameWorld.h"

namespace game {

bool PickupFlight::BackInMenu() {
    return GameMenu::Instance && GameMenu::Instance->state == GameState::Ready;
}

glm::vec3 PickupFlight::Target(const engine::Image* icon) {
    GameWorld* world = GameWorld::Instance;
    engine::Camera* battleCamera = world ? world->MainCamera() : nullptr;
    if (!icon || !battleCamera) return glm::vec3(0.0f);
    const engine::Camera* uiCamera = GameMenu::Instance ? GameMenu::Instance->UICamera.Get() : nullptr;
    const glm::vec2 screen =
        engine::RectTransformUtility::WorldToScreenPoint(uiCamera, icon->GetNode()->Position());
    return battleCamera->ScreenToWorldPoint(glm::vec3(screen, TargetDepth));
}

engine::Tween PickupFlight::Fly(engine::Node* node, glm::vec3 target, std::function<void()> arrived) {
    // The flight carries the pick-up over the scene to the HUD: its body stops falling, so the physics
    // step does not pull it off the path between two tween steps, and its collider goes, so that it
    // pushes nobody on the way (a kinematic body would shove the characters it passes through).
    if (engine::RigidBody* body = node->GetComponent<engine::RigidBody>()) body->SetIsKinematic(true);
    if (engine::Collider* collider = node->GetComponent<engine::Collider>()) collider->SetEnabled(false);
    engine::Tween::Scale(node, node->LocalScale() * EndScale, Duration);
    return engine::Tween::Move(node, target, Duration).OnComplete(std::move(arrived));
}

void PickupFlight::ShowCredit(const std::string& effectPath, engine::Image* icon) {
    if (icon && GameWorld::Instance) {
        engine::Node* at = icon->GetNode();
        if (engine::Node* effect = GameWorld::Instance->SpawnEffect(
                effectPath, at->Position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), RewardEffectLife)) {
            effect->SetParent(at);
            effect->SetLocalScale(glm::vec3(RewardEffectScale));
            GameHelper::SetLayer(effect, Layers::Get().UILayer, true);
        }
    }
    if (AudioController* audio = AudioController::Instance()) audio->SoundPlay(Texts::SoundPathCoin, 1.0f, 1);
}

void PickupFlight::End(engine::Node* node, engine::Tween& flight) {
    flight.Kill();
    engine::Tween::KillTarget(node);
    engine::Object::Destroy(node);
}

}  // namespace game
