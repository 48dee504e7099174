/*
 * Advances a node in a straight line and adds up the distance flown, delivering the hit when the
 * sum reaches Distance; OnEnable clears the sum and the arrival flag.
 */
#include "game/combat/Projectile.h"

#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/Time.h"

namespace game {

void Projectile::OnEnable() {
    _flown = 0.0f;
    _arrived = false;
}

void Projectile::Update() {
    const float step = Speed * engine::Time::DeltaTime();
    engine::Node* node = GetNode();
    node->SetPosition(node->Position() + Direction * step);
    _flown += step;
    // The node keeps moving after arrival, until its delayed destruction.
    if (_arrived || _flown < Distance) return;
    _arrived = true;
    if (engine::Node* target = Target.Get()) target->SendMessage("OnHit", Hit);
    engine::Object::Destroy(node, 0.5f);
}

}  // namespace game
