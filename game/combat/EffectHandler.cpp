#include "game/combat/EffectHandler.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"

namespace game {

void EffectHandler::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Delay", Delay);
    engine::FieldReader::Read(fields, "EP", EP);
    engine::FieldReader::Read(fields, "Life", Life);
}

void EffectHandler::Init(engine::Node* effectPoint) {
    cacheEP = effectPoint;
    GetNode()->SetActive(false);
    CancelCall("DoDelayActive");
    DelayCall("DoDelayActive", Delay, [this] { DoDelayActive(); });
}

void EffectHandler::DoDelayActive() {
    engine::Node* point = cacheEP.Get();
    if (!point) return;
    GetNode()->SetPositionAndRotation(point->Position(), point->Rotation());
    GetNode()->SetActive(true);
}

}  // namespace game
