// The battle world's work of each frame, physics step and late frame: the hub's ticks, the HUD's markers,
// the sound listener, the battle time, the summon queue, the hurt slow motion, culling and the crosshair.

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/GeometryUtility.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/TemplateLibrary.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/actors/Actor.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/ai/AIMovement.h"
#include "game/ai/Cover.h"
#include "game/core/GameHelper.h"
#include "game/core/audio/SoundFxManager.h"
#include "game/data/BigMapInfo.h"
#include "game/data/Extensions.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/UserData.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

/// The length of a navigation path: the sum of its legs; 0 with fewer than two corners.
float PathLength(const std::vector<glm::vec3>& corners) {
    float length = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
    return length;
}

bool Approximately(const glm::quat& a, const glm::quat& b) {
    return Extensions::Approximately(glm::vec4(a.x, a.y, a.z, a.w), glm::vec4(b.x, b.y, b.z, b.w));
}

/// Unsigned angle in degrees between two vectors; 0 when either has no length.
float AngleBetween(glm::vec3 a, glm::vec3 b) {
    const float lengths = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (lengths < 1e-15f) return 0.0f;
    const float cosine = std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f);
    return std::acos(cosine) * engine::Mathf::Rad2Deg;
}

/// On only when it is not On already, so an unchanged renderer is not written.
void DrawRenderer(engine::Renderer& renderer) {
    if (renderer.ShadowCasting() != engine::ShadowCastingMode::On)
        renderer.SetShadowCasting(engine::ShadowCastingMode::On);
}

/// Calls visit on every renderer of a culling table; an entry whose renderer was destroyed while its scenery
/// still had it registered leaves the table instead.
template <typename Visit>
void ForEachLiveRenderer(std::unordered_map<int, engine::Handle<engine::Renderer>>& table, Visit&& visit) {
    for (auto it = table.begin(); it != table.end();) {
        if (engine::Renderer* renderer = it->second.Get()) {
            visit(*renderer);
            ++it;
        } else {
            it = table.erase(it);
        }
    }
}

}  // namespace

// --- the three callbacks -------------------------------------------------------------------------------

void GameWorld::Update() {
    if (IsSuspended) return;
    BattleManager* hub = BattleManager::Current.get();
    Actor* player = CurrentPlayer.Get();
    const engine::Node* playerNode = player ? player->GetNode() : nullptr;

    // 1. Markers of the living enemies outside the view, with their distance to the player.
    OutOfViewPosList.clear();
    OutOfViewEnemyDistanceList.clear();
    const float tipMin = StaticDatas::EnemyTipDistanceMin;
    const float tipMax = StaticDatas::EnemyTipDistanceMax;
    for (auto& [id, handle] : currentEnemies) {
        Actor* enemy = handle.Get();
        if (!enemy || !enemy->IsAliving()) continue;
        const glm::vec3 position = enemy->GetNode()->Position();
        glm::vec3 viewPos;
        if (IsInView(position, viewPos)) continue;
        OutOfViewPosList.emplace_back(viewPos.x, viewPos.y);
        float distance = tipMin;
        if (playerNode) {
            const AIMovement* movement = enemy->Movement.Get();
            const float pathLength = movement ? PathLength(movement->Path().Corners()) : 0.0f;
            distance = std::max(pathLength, glm::distance(position, playerNode->Position()));
        }
        OutOfViewEnemyDistanceList.push_back(std::clamp(distance, std::min(tipMin, tipMax), tipMax));
    }

    // 2. Markers of the player's cover points, a unit above them, in view or not.
    CoverPosList.clear();
    if (!PlayerCovers.empty() && playerNode) {
        for (const engine::Handle<engine::Node>& point : PlayerCovers) {
            const engine::Node* node = point.Get();
            if (!node) continue;
            glm::vec3 viewPos;
            IsInView(node->Position() + glm::vec3(0.0f, 1.0f, 0.0f), viewPos);
            CoverPosList.emplace_back(viewPos.x, viewPos.y);
        }
    }

    // 3. The hub's effects, bullets and slow motion.
    if (hub) hub->OnUpdate();

    // 4. 3D sounds are heard from the player.
    if (playerNode)
        if (SoundFxManager* sounds = SoundFxManager::instance())
            if (engine::Node* node = sounds->GetNode()) node->SetPosition(playerNode->Position());

    // 5. The player's battle time, in steps, while a battle runs.
    const float now = GameHelper::GameTime();
    if (!UserData::AccumulativeBattleTimeOver && IsRunning() &&
        now - lastAddBattleTimeTime >= addBattleTimeInterval) {
        UserData::AddAccumulativeBattleTime(addBattleTimeInterval);
        lastAddBattleTimeTime = now;
    }

    // 6. One summon at most per frame, paced by the spawn interval (after the hub's update).
    if (!WaitToSummoned.empty() && now - lastSummonTime >= StaticDatas::EnemySpawnIntervalMin) {
        const SummonInfo summon = WaitToSummoned.front();
        WaitToSummoned.pop_front();
        lastSummonTime = now;
        SpawnActor(summon.Master.Get(), summon.Id, summon.Pos, summon.Rot, true);
    }

    // 7. The hurt slow motion runs on real time and eases the time scale toward 0.1.
    if (startHurtEffect > 0.0f) {
        const float unscaled = engine::Time::UnscaledDeltaTime();
        startHurtEffect -= unscaled;
        if (startHurtEffect <= 0.0f) {
            startHurtEffect = 0.0f;
            engine::Time::SetTimeScale(1.0f);
        } else {
            engine::Time::SetTimeScale(engine::Mathf::Lerp(engine::Time::TimeScale(), 0.1f, unscaled * 5.0f));
        }
    }

    // 8.
    UpdateCameraCull();
}

void GameWorld::FixedUpdate() {
    if (IsSuspended || !BattleManager::Current) return;
    BattleManager::Current->OnFixedUpdate();
    BattleManager::Current->OnDestroyUpdate();
}

void GameWorld::LateUpdate() {
    if (!IsSuspended && BattleManager::Current) BattleManager::Current->OnLateUpdate();
}

// --- view tests and culling ----------------------------------------------------------------------------

bool GameWorld::IsInView(glm::vec3 worldPos, glm::vec3& viewPos) {
    const engine::Camera* camera = MainCamera();
    if (!camera) {
        viewPos = glm::vec3(0.0f);
        return false;
    }
    viewPos = camera->WorldToViewportPoint(worldPos);
    if (viewPos.z < 0.0f) {
        // The projection mirrors points behind the camera; the markers point to the side they are on.
        viewPos.x = 1.0f - viewPos.x;
        viewPos.y = 1.0f - viewPos.y;
    }
    const engine::Node* eye = camera->GetNode();
    const bool ahead = glm::dot(worldPos - eye->Position(), eye->Forward()) > 0.0f;
    return ahead && viewPos.x >= 0.0f && viewPos.x <= 1.0f && viewPos.y >= 0.0f && viewPos.y <= 1.0f;
}

void GameWorld::UpdateCameraCull() {
    ThirdPersonCamera* rig = CurrentCamera.Get();
    if (!playStarted || !StaticDatas::IsCameraCull || !rig) return;
    engine::Camera* superFire = SuperFireCamera.Get();
    const engine::Node* rigNode = rig->GetNode();
    if (!superFire && Extensions::Approximately(rigNode->Position(), lastCameraPosition) &&
        Approximately(rigNode->Rotation(), lastCameraRotation))
        return;
    if (Renderers.empty() && FarRenderers.empty()) return;

    engine::Camera* cam = superFire ? superFire : rig->SceneCamera();
    if (!cam) return;
    const float fov = superFire ? superFire->GetProjection().fieldOfView : rig->CurrentFOV();
    const engine::Node* eye = cam->GetNode();
    lastCameraPosition = eye->Position();
    lastCameraRotation = eye->Rotation();
    const engine::FrustumPlanes planes = engine::GeometryUtility::CalculateFrustumPlanes(*cam);
    const glm::vec3 p = eye->Position();
    const glm::vec3 forward = eye->Forward();
    const glm::vec3 f(forward.x, 0.0f, forward.z);
    const float mapCull = BigMapInfo ? BigMapInfo->CullDistance : 0.0f;
    const float cullDistance = std::max(StaticDatas::CameraCullDistance, mapCull);
    const float farAngle = fov * 0.5f + StaticDatas::CameraCullAngleExtend;

    ForEachLiveRenderer(Renderers, [&](engine::Renderer& r) {
        glm::vec3 v = r.GetNode()->Position() - p;
        v.y = 0.0f;
        if (glm::length(v) <= cullDistance &&
            engine::GeometryUtility::TestPlanesAABB(planes, r.WorldBounds()))
            DrawRenderer(r);
        else
            r.SetShadowCasting(engine::ShadowCastingMode::ShadowsOnly);
    });
    // The far table keeps what lies ahead, however far and however high.
    ForEachLiveRenderer(FarRenderers, [&](engine::Renderer& r) {
        glm::vec3 v = r.GetNode()->Position() - p;
        v.y = 0.0f;
        if (AngleBetween(f, v) > farAngle)
            r.SetShadowCasting(engine::ShadowCastingMode::ShadowsOnly);
        else
            DrawRenderer(r);
    });
}

void GameWorld::ResetCameraCull() {
    if (!playStarted || !StaticDatas::IsCameraCull || (Renderers.empty() && FarRenderers.empty())) return;
    ForEachLiveRenderer(Renderers, DrawRenderer);
    ForEachLiveRenderer(FarRenderers, DrawRenderer);
}

// --- the crosshair -------------------------------------------------------------------------------------

void GameWorld::UpdateCrossHair(glm::vec3 aimPosition, float alpha) {
    _crossHairAlpha = alpha;
    engine::CanvasGroup* group = CrossHairGroup.Get();
    if (!_hasCrossHairPosition || aimPosition != lastCrossHairPosition) {
        _hasCrossHairPosition = true;
        lastCrossHairPosition = aimPosition;
        const engine::Camera* camera = MainCamera();
        const engine::Canvas* canvas = CrossHairCanvas.Get();
        const engine::RectTransform* plane =
            canvas ? canvas->GetNode()->GetComponent<engine::RectTransform>() : nullptr;
        if (camera && group && plane) {
            const glm::vec3 screen = camera->WorldToScreenPoint(aimPosition);
            // Without the menu's UI camera the canvas is an overlay: its world x, y are screen pixels.
            const engine::Camera* uiCamera =
                GameMenu::Instance ? GameMenu::Instance->UICamera.Get() : nullptr;
            if (auto point = engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(
                    *plane, glm::vec2(screen.x, screen.y), uiCamera))
                group->GetNode()->SetPosition(*point);
        }
    }
    if (group) group->SetAlpha(alpha);
}

void GameWorld::ChangeCrossHair(const std::string& id) {
    const std::string path = std::string("UIPrefab/CrossHair/") + (id.empty() ? "1001" : id);
    const std::shared_ptr<const engine::Template> prefab = engine::TemplateLibrary::Load(path);
    engine::Node* holder = CrossHairInst.Get();
    if (!prefab || !holder) return;
    for (int i = holder->ChildCount() - 1; i >= 0; --i) engine::Object::Destroy(holder->GetChild(i));
    if (engine::Node* crosshair = prefab->Instantiate(holder)) {
        crosshair->SetLocalPosition(glm::vec3(0.0f));
        crosshair->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        crosshair->SetLocalScale(glm::vec3(1.0f));
    }
}

}  // namespace game
