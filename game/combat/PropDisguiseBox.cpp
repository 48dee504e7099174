/*
 * Copies the owner's position and facing onto the box, then runs the base update, which still
 * happens without an owner.
 */
#include "game/combat/PropDisguiseBox.h"

#include "engine/core/Quat.h"
#include "game/actors/Actor.h"

namespace game {

void PropDisguiseBox::OnUpdate() {
    if (const Actor* owner = Owner()) {
        const engine::Node* body = owner->GetNode();
        GetNode()->SetPositionAndRotation(body->Position(), engine::Quat::LookRotation(body->Forward()));
    }
    PropBase::OnUpdate();
}

}  // namespace game
