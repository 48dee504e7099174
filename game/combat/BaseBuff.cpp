/*
 * Runs a timed change that is undone through a single path. Launch applies it and starts the
 * timer, Update counts down and merely disables the component, and OnDisable does the undoing, so
 * expiry and an outside disable end the buff alike.
 */
#include "game/combat/BaseBuff.h"

#include <nlohmann/json.hpp>

#include "engine/core/Mathf.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"
#include "game/combat/CharacterOutline.h"
#include "game/combat/CombatFields.h"

namespace game {

void BaseBuff::Load(const nlohmann::json& fields) {
    CombatFields::AtLeast(fields, "BaseBuff", "Duration", Duration, 0.0f);
    engine::FieldReader::Read(fields, "Outline", Outline);
    engine::FieldReader::Read(fields, "OutlineColor", OutlineColor);
    engine::FieldReader::Read(fields, "AutoLaunch", AutoLaunch);
}

void BaseBuff::Start() {
    if (AutoLaunch && !_isRunning) Launch();
}

void BaseBuff::Launch() {
    if (_isRunning) return;
    if (Outline) {
        CharacterOutline* outline = GetComponent<CharacterOutline>();
        if (!outline) outline = GetNode()->AddComponent<CharacterOutline>();
        outline->Push(OutlineColor);
    }
    OnBegin();
    _isRunning = true;
    _timer = Duration;
    SetEnabled(true);
}

void BaseBuff::Update() {
    if (!_isRunning) return;
    _timer -= engine::Time::DeltaTime();
    if (!(_timer > engine::Mathf::Epsilon)) SetEnabled(false);
}

void BaseBuff::OnDisable() {
    if (!_isRunning) return;
    // Cleared before OnEnd, so a further disable raised from there returns at once and the value
    // is given back once.
    _isRunning = false;
    if (Outline)
        if (CharacterOutline* outline = GetComponent<CharacterOutline>()) outline->Pop(OutlineColor);
    OnEnd();
}

}  // namespace game
