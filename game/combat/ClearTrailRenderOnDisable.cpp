/*
 * Wipes the cached trails when the object is switched on or off or jumps, so its next streak
 * starts where it now is.
 */
#include "game/combat/ClearTrailRenderOnDisable.h"

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/render/TrailRenderer.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"

namespace game {

void ClearTrailRenderOnDisable::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "ClearOverDistance", ClearOverDistance);
}

void ClearTrailRenderOnDisable::Awake() {
    _trails = GetNode()->GetComponentsInChildren<engine::TrailRenderer>(true);
    _last = GetNode()->Position();
}

void ClearTrailRenderOnDisable::clear() {
    for (engine::TrailRenderer* trail : _trails) trail->Clear();
}

void ClearTrailRenderOnDisable::OnEnable() {
    clear();
    // Starting again from here keeps a move made while disabled from counting as a jump in the
    // next Update.
    _last = GetNode()->Position();
}

void ClearTrailRenderOnDisable::OnDisable() {
    clear();
}

void ClearTrailRenderOnDisable::Update() {
    const glm::vec3 position = GetNode()->Position();
    if (ClearOverDistance > 0.0f && glm::distance(position, _last) >= ClearOverDistance) clear();
    // Updated every frame, so the distance is per frame and slow travel never adds up.
    _last = position;
}

}  // namespace game
