#include "game/hud/HitEnemyNumberHandler.h"

#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "game/core/GamePoolManager.h"

namespace game {

void HitEnemyNumberHandler::Init(bool isHeadKill, double damage) {
    IsHeadKill = isHeadKill;
    Damage = damage;
    const float a = isHeadKill ? 1.1f : 1.0f;
    engine::Node* node = GetNode();
    // A number taken again from the pool drops what its last use left running.
    engine::Tween::KillTarget(node);
    engine::Sequence show = engine::Sequence::Create();
    show.Append(engine::Tween::Scale(node, 1.2f * a, 0.1f));
    show.Append(engine::Tween::Scale(node, 0.001f, 0.6f));
    // The node's plain id, not a handle: the callback then fits in the std::function itself, so a hit's
    // number allocates nothing.
    show.AppendCallback([id = node->Identity()] {
        if (auto* number = static_cast<engine::Node*>(engine::Object::Resolve(id)))
            GamePoolManager::Instance().Despawn(number, 0.0f, true);
    });
    show.SetLink(node);
}

}  // namespace game
