/*
 * Switches a group of child nodes on or off by testing the player's position against a box each
 * frame. Awake has to run first, since it caches the collider and the children that Show acts on.
 * Update calls Show only when the wanted state differs from visible.
 */
#include "game/world/Floor.h"

#include <nlohmann/json.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"
#include "game/actors/Actor.h"
#include "game/menu/GameMenu.h"
#include "game/world/GameWorld.h"

namespace game {

void Floor::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "visible", visible);
}

void Floor::Awake() {
    engine::Node* node = GetNode();
    _collider = node->GetComponent<engine::BoxCollider>();
    // Children inactive now are left out, so Show does not turn them on later.
    childs.clear();
    for (int i = 0; i < node->ChildCount(); ++i)
        if (engine::Node* child = node->GetChild(i); child->ActiveSelf()) childs.push_back(child);
}

void Floor::Update() {
    if (!GameMenu::Instance || GameMenu::Instance->state != GameState::Playing) return;
    const GameWorld* world = GameWorld::Instance;
    if (!world) return;
    // Tested before the player, so a completed zone reveals the floor even without one.
    if (world->IsZoneCompleted) {
        if (!visible) Show(true);
        return;
    }
    const Actor* player = world->CurrentPlayer.Get();
    if (!player) return;
    const engine::BoxCollider* box = _collider.Get();
    const bool inside = box && box->GetBounds().Contains(player->GetNode()->Position());
    if (inside != visible) Show(inside);
}

void Floor::Show(bool show) {
    for (const engine::Handle<engine::Node>& child : childs)
        if (engine::Node* node = child.Get()) node->SetActive(show);
    visible = show;
}

}  // namespace game
