#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/ComponentHandle.h"
#include "game/combat/WeaponType.h"

namespace game {

class CharacterMotor;
class ScopeInfo;

/// Base of every gun component. So far it holds what a character needs of the gun it carries: its kind,
/// its holder and its update. Firing, spread, ray set-up, loading and the gun's figures come with the
/// combat work.
///
/// Template fields: "Type" (`WeaponType` number 0-9), "SubId" (sub-identifier), "ShootType" (0 Once,
/// 1 Loop); the scope and fire settings the player's controls read: "ScopeId" (the scope record's id in
/// `StaticDatas::ScopeInfos`, 0 none), "Scope" (node path of the sight's "Center"), "LeftHandDefault"
/// (node path of the support-hand grip), "FireOnKeyUp" (fires when the fire area is released),
/// "IsAimOutOfCover" (the player's fire wish follows the held fire area directly).
class BaseGun : public engine::ComponentOf<BaseGun> {
public:
    game::WeaponType Type = game::WeaponType::Pistol;
    int SubId = 0;
    game::ShootType ShootType = game::ShootType::Once;
    /// The motor that holds the gun (set by the motor every frame); none when nobody holds it.
    ComponentHandle<CharacterMotor> Character;

    // --- scope and fire settings (the player's input, controller and camera read them) -------------

    /// The id of the gun's scope record in `StaticDatas::ScopeInfos`; 0 while no sight is fitted.
    int ScopeId = 0;
    /// The scope record of `ScopeId`, or none (a missing id gives none); see `UpdateScopeInfo`.
    std::shared_ptr<const game::ScopeInfo> ScopeInfo;
    /// The sight's "Center" node the camera's scope lock looks through; none without a sight.
    engine::Handle<engine::Node> Scope;
    /// Where the support hand grips the gun; may be none.
    engine::Handle<engine::Node> LeftHandDefault;
    /// The gun fires when the fire area is released instead of while it is held.
    bool FireOnKeyUp = false;
    /// While set, the player's fire wish follows the held fire area directly.
    bool IsAimOutOfCover = false;

    /// The gun scopes by itself: it has scope data and is a sniper gun.
    bool AutoScope() const;
    /// Looks `ScopeId` up again: its record of `StaticDatas::ScopeInfos` when the id is 1 or more and
    /// listed, else none.
    void UpdateScopeInfo();
    /// The gun's next shot ray-casts from origin toward target instead of from its muzzle (this frame).
    void SetupRaycastThisFrame(glm::vec3 origin, glm::vec3 target);
    /// The custom ray of this frame: whether one was set, and its ends.
    bool HasCustomRaycast() const { return _hasCustomRaycast; }
    glm::vec3 CustomRaycastOrigin() const { return _customRaycastOrigin; }
    glm::vec3 CustomRaycastTarget() const { return _customRaycastTarget; }

    virtual void Load(const nlohmann::json& fields);

    /// Prepares the gun for the character that holds it.
    virtual void Init();
    /// The gun's own update: once per late update of its holder's motor, for the gun in hand.
    virtual void UpdateManually();
    /// No camera sees the holder any longer.
    virtual void OnInvisible();
    /// A camera sees the holder again.
    virtual void OnVisible();

protected:
    bool _hasCustomRaycast = false;
    glm::vec3 _customRaycastOrigin{0.0f};
    glm::vec3 _customRaycastTarget{0.0f};
};

}  // namespace game
