/*
 * Each frame writes the equipped gun's name and loaded count into the label found in Awake, then
 * decides whether that label shows.
 */
#include "game/combat/GunAmmo.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"
#include "engine/ui/Text.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/BaseGun.h"
#include "game/world/GameWorld.h"

namespace game {

void GunAmmo::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Motor", Motor);
    engine::FieldReader::Read(fields, "HideWhenDead", HideWhenDead);
    engine::FieldReader::Read(fields, "HideWhenNone", HideWhenNone);
}

void GunAmmo::Awake() {
    _text = GetComponent<engine::Text>();
    _buffer.reserve(64);
}

void GunAmmo::LateUpdate() {
    engine::Text* text = _text.Get();
    if (!text) return;
    CharacterMotor* motor = Motor.Get();
    BaseGun* gun = motor && motor->IsEquipped ? motor->Weapon.Gun() : nullptr;
    if (gun) {
        _buffer.assign(gun->Name);
        _buffer.push_back(' ');
        char digits[16];
        // Sixteen chars hold any 32-bit int with its sign, so the conversion cannot run out of
        // room; "Rifle" with 7 loaded gives "Rifle 7".
        auto [end, error] = std::to_chars(digits, digits + sizeof(digits), gun->LoadedBulletsLeft());
        (void)error;
        _buffer.append(digits, end);
        if (_buffer != text->GetText()) text->SetText(_buffer);
    }
    // Outside a running battle the text still updates, but visibility stays as it was.
    if (!GameWorld::IsRunning()) return;
    bool show;
    // A missing motor skips the death test and counts as no gun, so HideWhenNone decides.
    if (motor && !motor->IsAlive && HideWhenDead)
        show = false;
    else
        show = gun != nullptr || !HideWhenNone;
    if (text->Enabled() != show) text->SetEnabled(show);
}

}  // namespace game
