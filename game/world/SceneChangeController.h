#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/render/Light.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class Material;
}  // namespace engine

namespace game {

/// The scenery change of a map, one object per battle made by the battle world's `Play` (from
/// `BigMapInfo::ChangeScenePath`), which calls `Init`. `Init` adds its sub-levels to
/// `GameWorld::SceneChangeWaves`, switches the new scenery off and makes the old one opaque. When the wave
/// loop raises "EventShowSceneChange" at one of its sub-levels, the transition clip plays, the new scenery
/// comes on at once and the old one fades out (its materials' "_Transparency" from 1 to 0 over one second
/// of game time) and is switched off; then `GameWorld::IsSceneChanging` is cleared and the controller
/// destroys its own object, so a map plays at most one transition a battle.
///
/// Failure handling: names that find no object are skipped. A sub-level it does not list clears
/// `IsSceneChanging` at once (nothing is played), and so does the controller's destruction during a
/// transition (the battle left), so the wave loop never waits for a transition nobody plays.
///
/// Template fields: "SceneChangeWaves" (int list), "SceneChangeClipNames" (string list, same index),
/// "OverTimes" (float list, kept), "anim" (node path of the clip player; default: the node's own
/// `Animation`), "DeactiveGameobjectNameOnOver" (name of the old scenery), "DeactiveGameobjectNameAtBegin"
/// (names of the new scenery).
class SceneChangeController : public engine::ComponentOf<SceneChangeController> {
public:
    std::vector<int> SceneChangeWaves;
    std::vector<std::string> SceneChangeClipNames;
    std::vector<float> OverTimes;
    engine::Handle<engine::Animation> anim;
    std::string DeactiveGameobjectNameOnOver;
    std::vector<std::string> DeactiveGameobjectNameAtBegin;

    /// A transition is running.
    bool isPlaying = false;
    /// The distinct shared materials of the old scenery's renderers (weak: the scenery owns them).
    std::vector<std::weak_ptr<engine::Material>> deactiveGOMaterials;
    /// The old scenery and its first light.
    engine::Handle<engine::Node> deactiveGO;
    engine::Handle<engine::Light> deactiveLight;
    /// The fade has started; its value, from 1 down to below 0.
    bool startDeactiveGo = false;
    float deactiveGOStartup = 1.0f;
    /// The new scenery has been switched on; the new scenery objects found by `Init`.
    bool isActiveGos = false;
    std::vector<engine::Handle<engine::Node>> activeGOs;

    /// Prepares the transition (called by the battle world right after it made the object).
    void Init();
    /// "EventShowSceneChange": starts the transition of the menu's current sub-level.
    void OnShowSceneChange();

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetTransparency(float value);
    bool subscribed_ = false;
};

}  // namespace game
