/*
 * Gathers the renderers under the node in `Awake`, then enters them in one of the battle world's
 * two culling tables and erases them again as the component is enabled and disabled.
 * `curtRenderers` and `_ids` run in parallel: one index names the same renderer in both.
 */
#include "game/world/CameraCulling.h"

#include <nlohmann/json.hpp>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"
#include "game/data/StaticDatas.h"
#include "game/world/GameWorld.h"

namespace game {

void CameraCulling::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "IsCullDistance", IsCullDistance);
}

void CameraCulling::Awake() {
    if (!StaticDatas::IsCameraCull) return;
    curtRenderers.clear();
    _ids.clear();
    for (engine::Renderer* renderer : GetNode()->GetComponentsInChildren<engine::Renderer>(true)) {
        curtRenderers.emplace_back(renderer);
        _ids.push_back(renderer->InstanceId());
    }
    Register();
}

void CameraCulling::OnEnable() {
    Register();
}

// Runs from `Awake` and again from `OnEnable`; writing by id makes the repeat overwrite its
// entries.
void CameraCulling::Register() {
    GameWorld* world = GameWorld::Instance;
    if (!StaticDatas::IsCameraCull || curtRenderers.empty() || !world) return;
    auto& table = IsCullDistance ? world->Renderers : world->FarRenderers;
    for (size_t i = 0; i < curtRenderers.size(); ++i)
        if (curtRenderers[i]) table[_ids[i]] = curtRenderers[i];
}

void CameraCulling::OnDisable() {
    GameWorld* world = GameWorld::Instance;
    if (!StaticDatas::IsCameraCull || curtRenderers.empty() || !world) return;
    // The table is picked afresh, so `IsCullDistance` has to keep the value it had in `Register`.
    auto& table = IsCullDistance ? world->Renderers : world->FarRenderers;
    for (int id : _ids) table.erase(id);
}

}  // namespace game
