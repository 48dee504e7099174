/*
 * Swaps one part of a map's scenery for another during a battle. Preparing registers the
 * sub-levels with the world and collects handles to the scenery, materials and light. The scene
 * change event then only picks a clip and sets flags, and the frame work does the fade, the
 * switching and the clean-up. The world's flags for a running change are shared with the battle,
 * so each way out of a transition, destruction included, has to clear them.
 */
#include "game/world/SceneChangeController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/anim/Animation.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"
#include "game/menu/GameMenu.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

const std::string kTransparency = "_Transparency";

// An empty name or a missing scene manager gives null, which the callers skip.
engine::Node* FindActive(const std::string& name) {
    engine::SceneManager* scenes = engine::SceneManager::Current();
    return scenes && !name.empty() ? scenes->FindNode(name) : nullptr;
}

}  // namespace

void SceneChangeController::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "SceneChangeWaves", SceneChangeWaves);
    FieldReader::Read(fields, "SceneChangeClipNames", SceneChangeClipNames);
    FieldReader::Read(fields, "OverTimes", OverTimes);
    FieldReader::Read(fields, "anim", anim);
    FieldReader::Read(fields, "DeactiveGameobjectNameOnOver", DeactiveGameobjectNameOnOver);
    FieldReader::Read(fields, "DeactiveGameobjectNameAtBegin", DeactiveGameobjectNameAtBegin);
}

void SceneChangeController::Awake() {
    // The node's own player is only the default; one read from the template fields stays.
    if (!anim) anim = GetNode()->GetComponent<engine::Animation>();
    EventDispatcher::AddEventListener(Texts::EventShowSceneChange, this,
                                      &SceneChangeController::OnShowSceneChange);
    subscribed_ = true;
}

void SceneChangeController::OnDestroy() {
    if (subscribed_) {
        subscribed_ = false;
        EventDispatcher::RemoveEventListener(Texts::EventShowSceneChange, this,
                                             &SceneChangeController::OnShowSceneChange);
    }
    // Gone in the middle of a transition (the battle left): nobody else would let the waves go on.
    if (isPlaying) {
        isPlaying = false;
        if (GameWorld* world = GameWorld::Instance) {
            world->IsSceneChanging = false;
            world->DisableCoverTip = false;
        }
    }
}

void SceneChangeController::Init() {
    isPlaying = false;
    GameWorld* world = GameWorld::Instance;
    // Appended, so sub-levels already in the world's list stay there.
    if (world)
        world->SceneChangeWaves.insert(world->SceneChangeWaves.end(), SceneChangeWaves.begin(),
                                       SceneChangeWaves.end());

    activeGOs.clear();
    for (const std::string& name : DeactiveGameobjectNameAtBegin) {
        engine::Node* node = FindActive(name);
        if (!node) continue;
        node->SetActive(false);
        // Only nodes found and switched off here are remembered, and the transition later switches
        // on exactly these.
        activeGOs.emplace_back(node);
    }

    deactiveGOMaterials.clear();
    deactiveGO = nullptr;
    deactiveLight = nullptr;
    if (DeactiveGameobjectNameOnOver.empty()) return;
    engine::Node* old = FindActive(DeactiveGameobjectNameOnOver);
    if (!old) return;
    deactiveGO = old;
    // A material shared by several renderers is remembered, and faded, once.
    std::vector<engine::Material*> seen;
    for (engine::Renderer* renderer : old->GetComponentsInChildren<engine::Renderer>()) {
        for (const std::shared_ptr<engine::Material>& material : renderer->SharedMaterials()) {
            if (!material || std::find(seen.begin(), seen.end(), material.get()) != seen.end()) continue;
            seen.push_back(material.get());
            // Shared materials are written directly, so a fade left over from earlier use is
            // undone here before the old scenery is seen.
            material->SetFloat(kTransparency, 1.0f);
            deactiveGOMaterials.emplace_back(material);
        }
    }
    deactiveLight = old->GetComponentInChildren<engine::Light>();
}

void SceneChangeController::OnShowSceneChange() {
    GameWorld* world = GameWorld::Instance;
    // Without a menu the sub-level counts as 0.
    const int subLevel = GameMenu::Instance ? GameMenu::Instance->CurrentSubLevel : 0;
    auto found = std::find(SceneChangeWaves.begin(), SceneChangeWaves.end(), subLevel);
    if (found == SceneChangeWaves.end()) {
        // Not one of ours: nothing plays, so nothing may hold the waves.
        if (world) world->IsSceneChanging = false;
        return;
    }
    // The position in the wave list selects the clip: with waves 5 and 12, sub-level 12 gives
    // index 1 and so the second clip name. If the clip list is shorter, the transition still runs,
    // without a clip.
    const size_t index = static_cast<size_t>(found - SceneChangeWaves.begin());
    if (engine::Animation* clips = anim.Get(); clips && index < SceneChangeClipNames.size())
        clips->Play(SceneChangeClipNames[index]);
    isPlaying = true;
    if (world) {
        world->DeactiveLastLevelEvent();
        world->DisableCoverTip = true;
    }
    startDeactiveGo = true;
    deactiveGOStartup = 1.0f;
}

void SceneChangeController::SetTransparency(float value) {
    // The materials are held weakly, so those whose scenery is already gone fail to lock and are
    // passed over.
    for (const std::weak_ptr<engine::Material>& kept : deactiveGOMaterials)
        if (std::shared_ptr<engine::Material> material = kept.lock())
            material->SetFloat(kTransparency, value);
}

void SceneChangeController::Update() {
    if (!isPlaying || !startDeactiveGo) return;
    SetTransparency(std::clamp(deactiveGOStartup, 0.0f, 1.0f));
    // The value is written before it is lowered: with steps of 0.25 s the materials get 1, 0.75,
    // 0.5, 0.25 and 0, and the fifth step brings it to -0.25, which ends the transition.
    deactiveGOStartup -= engine::Time::DeltaTime();
    // True from the first frame in which time passes, so the new scenery already stands behind the
    // old one while that fades. The old light goes off in the same step.
    if (!isActiveGos && deactiveGOStartup < 1.0f && !activeGOs.empty()) {
        isActiveGos = true;
        if (engine::Light* light = deactiveLight.Get()) light->GetNode()->SetActive(false);
        for (const auto& node : activeGOs)
            if (engine::Node* scenery = node.Get()) scenery->SetActive(true);
    }
    if (deactiveGOStartup >= 0.0f) return;
    // Cleared before the object is destroyed, so that OnDestroy does not treat a finished
    // transition as one broken off.
    isPlaying = false;
    if (GameWorld* world = GameWorld::Instance) {
        world->IsSceneChanging = false;
        world->DisableCoverTip = false;
    }
    if (engine::Node* old = deactiveGO.Get()) old->SetActive(false);
    GetNode()->SetActive(false);
    engine::Object::Destroy(GetNode());
}

}  // namespace game
