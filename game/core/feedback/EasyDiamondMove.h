#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/template/Template.h"
#include "game/core/feedback/EasyDiamondParameter.h"

namespace game {

/// Flies reward icons to their counter on "EventSpawnUIDiamonds" (diamonds and coins) and
/// "EventSpawnUIExpValues" (experience): one icon every 0.02 s of game time, made from the kind's template
/// under this node. Each icon gets the message "Init" with the parameter (experience icons with IsLevelFly
/// false); the icon components, which fly, hop and destroy themselves, handle it.
class EasyDiamondMove : public engine::ComponentOf<EasyDiamondMove> {
public:
    /// Template of one diamond or coin icon.
    std::shared_ptr<const engine::Template> DiamondSpawnerPrefab;
    /// Template of one experience icon.
    std::shared_ptr<const engine::Template> ExpSpawerPrefab;

    /// Listens to "EventSpawnUIDiamonds" and "EventSpawnUIExpValues".
    void Start() override;
    /// Stops listening (when it had started).
    void OnDestroy() override;

    /// Starts a diamond or coin fly-in.
    void Play(const EasyDiamondParameter& parameter);
    /// Starts an experience fly-in.
    void PlayExp(const EasyDiamondParameter& parameter);

    /// Reads "DiamondSpawnerPrefab" and "ExpSpawerPrefab" (template paths).
    void Load(const nlohmann::json& fields);

private:
    engine::Routine Spawn(std::shared_ptr<const engine::Template> prefab, EasyDiamondParameter parameter);
    bool listening_ = false;
};

}  // namespace game
