/*
 * Runs a super fire as a chain of routines: StartSuperFire starts DoStartSuperFire, which
 * registers the scene camera for occlusion culling, awaits either the bombardment or the summon,
 * and unregisters the camera again. Both attacks pick their places from the living enemies, then
 * the patrol points, then the anchors. Since the routines suspend between steps, objects that may
 * vanish meanwhile are mostly held by handles. OnExitBattle can cut the chain at a wait, so it
 * does the camera clean-up itself.
 */
#include "game/combat/SuperFireHandler.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/OcclusionCulling.h"
#include "engine/scene/RoutineWaits.h"
#include "game/actors/Actor.h"
#include "game/boot/GameLoader.h"
#include "game/combat/Hit.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/core/audio/AudioController.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/SuperFireInfo.h"
#include "game/data/WeaponInfo.h"
#include "game/data/profile/UserData.h"
#include "game/menu/GameMenu.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

engine::Camera* FirstActiveCamera(engine::Node* object) {
    return object ? object->GetComponentInChildren<engine::Camera>(false) : nullptr;
}

void Register(engine::Camera* camera) {
    if (camera) engine::OcclusionCulling::AddCamera(camera);
}

void Unregister(engine::Camera* camera) {
    if (camera) engine::OcclusionCulling::RemoveCamera(camera);
}

/// Fills points with count positions taken in turn from the sources (again from the first once they
/// run out), each moved by one unit either way along x and then z.
template <typename Source>
void TakePoints(std::vector<glm::vec3>& points, int count, const Source& sources) {
    points.clear();
    if (sources.empty()) {
        // Without sources the list still gets count points, all at the origin, so the number of
        // blasts does not change.
        points.assign(static_cast<size_t>(count), glm::vec3(0.0f));
        return;
    }
    // The index wraps: 3 sources and a count of 5 give sources 0, 1, 2, 0, 1. The points are plain
    // copies here; the caller moves them afterwards with Shifted.
    for (int i = 0; i < count; ++i) points.push_back(sources[static_cast<size_t>(i) % sources.size()]);
}

// Moves x and z by exactly one unit each and leaves the height alone. The sign is plus when a * b
// exceeds 0.5: with a = 10 that needs b above 0.05, with a = 20 above 0.025, so plus is by far the
// more frequent result.
glm::vec3 Shifted(glm::vec3 point) {
    for (int axis : {0, 2}) {
        const float a = engine::Random::Range(10.0f, 20.0f);
        const float b = engine::Random::Value();
        point[axis] += a * b > 0.5f ? 1.0f : -1.0f;
    }
    return point;
}

// Empty handles are skipped, so the result can be shorter than the list, or empty when the list is
// not.
std::vector<glm::vec3> Positions(const std::vector<engine::Handle<engine::Node>>& nodes) {
    std::vector<glm::vec3> positions;
    for (const auto& node : nodes)
        if (node) positions.push_back(node->Position());
    return positions;
}

std::vector<glm::vec3> Positions(const OrderedMap<std::string, engine::Handle<engine::Node>>& anchors) {
    std::vector<glm::vec3> positions;
    for (const auto& [name, node] : anchors)
        if (node) positions.push_back(node->Position());
    return positions;
}

std::vector<glm::vec3> LivingEnemyPositions(const GameWorld& world) {
    std::vector<glm::vec3> positions;
    for (const auto& [id, handle] : world.currentEnemies) {
        const Actor* enemy = handle.Get();
        if (enemy && enemy->IsAlive()) positions.push_back(enemy->GetNode()->Position());
    }
    return positions;
}

// The list must not be empty, as the sum is divided by its size; DoSuperFireSummon checks that
// before each call.
glm::vec3 Mean(const std::vector<glm::vec3>& points) {
    glm::vec3 sum(0.0f);
    for (const glm::vec3& p : points) sum += p;
    return sum / static_cast<float>(points.size());
}

}  // namespace

void SuperFireHandler::Awake() {
    EventDispatcher::AddEventListener(Texts::EventOnExitBattle, this, &SuperFireHandler::OnExitBattle);
}

// Undoes Awake with the same event, object and method, so that the dispatcher does not keep a
// listener on a destroyed component.
void SuperFireHandler::OnDestroy() {
    EventDispatcher::RemoveEventListener(Texts::EventOnExitBattle, this, &SuperFireHandler::OnExitBattle);
}

void SuperFireHandler::StartSuperFire(engine::Node* battleHud) {
    // The raw pointer becomes a handle because the routine goes on after this call returns, and
    // the HUD may be destroyed during a wait.
    StartRoutine(DoStartSuperFire(engine::Handle<engine::Node>(battleHud)));
}

void SuperFireHandler::OnExitBattle() {
    // Stopped routines do not reach their own Unregister, so the cached camera is taken out of the
    // culling here.
    if (engine::Camera* camera = cacheCamera.Get()) Unregister(camera);
    cacheCamera.Reset();
    StopAllRoutines();
}

float SuperFireHandler::BombDamage(int levelAttack, int mapIndex, int wave) {
    const int dan = StaticDatas::EnemyAttackGrowWaveDan;
    // Integer division makes the exponent grow in steps: with dan = 5, waves 4 to 8 give 1 and
    // wave 9 gives 2. For level attack 100, map index 3, a map factor of 2 and a wave factor of
    // 1.5, wave 9 gives 4 * 100 * 2.25 * 0.5 = 450.
    const int waveExponent = dan > 0 ? (wave + 1) / dan : 0;
    const double damage =
        std::pow(static_cast<double>(StaticDatas::EnemyAttackGrowBigMapFactor), mapIndex - 1) * levelAttack *
        std::pow(static_cast<double>(StaticDatas::EnemyAttackGrowWaveFactor), waveExponent) * 0.5;
    return static_cast<float>(damage);
}

engine::Routine SuperFireHandler::DoStartSuperFire(engine::Handle<engine::Node> battleHud) {
    GameWorld* world = GameWorld::Instance;
    engine::Node* scene = world ? world->SceneSuperFire.Get() : nullptr;
    const SuperFireInfo* info = world ? world->SuperFireInfo.get() : nullptr;
    if (!scene || !info) {
        co_await engine::WaitFrame();
        co_return;
    }
    // Other types end here, before the camera is registered, so there is nothing to undo.
    if (info->Type != SuperFireType::Summon && info->Type != SuperFireType::Bomb) {
        co_await engine::WaitFrame();
        co_return;
    }
    cacheCamera = FirstActiveCamera(scene);
    Register(cacheCamera.Get());
    if (info->Type == SuperFireType::Summon)
        co_await DoSuperFireSummon();
    else
        co_await DoSuperFireBomb(battleHud);
    Unregister(cacheCamera.Get());
    cacheCamera.Reset();
    co_await engine::WaitFrame();
}

engine::Routine SuperFireHandler::DoSuperFireBomb(engine::Handle<engine::Node> battleHud) {
    GameWorld* world = GameWorld::Instance;
    if (!world) co_return;
    // The cut-scene, in real time while the game is paused.
    GameLoader* loader = GameLoader::Instance();
    if (loader) loader->GamePause();
    if (engine::Node* hud = battleHud.Get()) hud->SetActive(false);
    engine::Handle<engine::Node> scene = world->SceneSuperFire;
    if (scene) scene->SetActive(true);
    // Looked up again after SetActive(true), because FirstActiveCamera asks for an active camera
    // and the object may have been inactive when DoStartSuperFire searched it.
    engine::Handle<engine::Camera> camera = FirstActiveCamera(scene.Get());
    Register(camera.Get());
    world->SuperFireCamera = camera;
    world->ResetCameraCull();
    co_await engine::WaitRealSeconds(3.5f);
    // From here the set-up is undone. The HUD is fetched from its handle once more, as it may be
    // gone after the wait.
    if (engine::Node* hud = battleHud.Get()) hud->SetActive(true);
    if (scene) scene->SetActive(false);
    Unregister(camera.Get());
    world->SuperFireCamera.Reset();
    if (loader) loader->GameResume();

    // The record checks come after the game has resumed and the HUD is back, so a missing record
    // costs only the blasts.
    const SuperFireInfo* info = world->SuperFireInfo.get();
    if (!info) co_return;
    auto found = GameDataManager::WeaponInfoDic.find(info->WeaponId);
    if (found == GameDataManager::WeaponInfoDic.end() || !found->second) co_return;
    // The shared pointer keeps the weapon record alive through the waits between blasts, even if
    // the dictionary drops it.
    const std::shared_ptr<const WeaponInfo> record = found->second;
    Actor* player = world->CurrentPlayer.Get();
    Hit hit;
    if (player) hit.Attacker = player->GetNode();
    const int wave = GameMenu::Instance ? GameMenu::Instance->CurrentSubLevel : 0;
    hit.Damage = BombDamage(record->GetLevelAttack(false, 0), UserData::CalculateSelectedBigMapIndex(), wave);

    // The blast points: the living enemies in turn, else the patrol points, else the anchors.
    const int count = std::max(0, info->AttackCount);
    const std::vector<glm::vec3> enemies = LivingEnemyPositions(*world);
    // Set for patrol points and anchors, whose shifted points are then pulled onto the navigation
    // mesh. Points taken from enemies stay where the shift put them, as does a point with no mesh
    // found within 10 units.
    bool snap = false;
    if (!enemies.empty()) {
        TakePoints(points_, count, enemies);
    } else if (!world->EnemyPatrolPoints.empty()) {
        TakePoints(points_, count, Positions(world->EnemyPatrolPoints));
        snap = true;
    } else if (!world->Anchors.empty()) {
        TakePoints(points_, count, Positions(world->Anchors));
        snap = true;
    } else {
        TakePoints(points_, count, std::vector<glm::vec3>());
    }
    for (glm::vec3& point : points_) {
        point = Shifted(point);
        engine::NavMeshHit onMesh;
        if (snap && engine::NavMesh::SamplePosition(point, onMesh, 10.0f, engine::NavMesh::AllAreas))
            point = onMesh.position;
    }
    // LastPoints() still returns this copy after points_ is cleared at the end.
    lastPoints_ = points_;
    // The loop suspends after each blast, so it walks a local copy that a change to the member
    // cannot disturb.
    const std::vector<glm::vec3> points = points_;
    for (const glm::vec3& point : points) {
        GameHelper::DoExplosion(point, record->ExplodeRadius, record->ExplodeForce, record.get(),
                                world->CurrentPlayer.Get(), hit);
        if (AudioController* audio = AudioController::Instance()) audio->SoundPlay(info->SoundPath, 1.0f, 1);
        co_await engine::WaitSeconds(engine::Random::Range(0.1f, 0.3f));
    }
    points_.clear();
}

engine::Routine SuperFireHandler::DoSuperFireSummon() {
    GameWorld* world = GameWorld::Instance;
    if (!world || !world->SuperFireInfo) co_return;
    // Stays at (1, 1, 1) when there are no enemies, patrol points or anchors.
    glm::vec3 point(1.0f);
    const std::vector<glm::vec3> enemies = LivingEnemyPositions(*world);
    const std::vector<glm::vec3> patrol = Positions(world->EnemyPatrolPoints);
    const std::vector<glm::vec3> anchors = Positions(world->Anchors);
    if (!enemies.empty())
        point = Mean(enemies);
    else if (!patrol.empty())
        point = Mean(patrol);
    else if (!anchors.empty())
        point = Mean(anchors);
    // Both values are copied before the first wait, so the loop does not need the record again. A
    // count of 0 or less spawns nothing.
    const int count = world->SuperFireInfo->AttackCount;
    // For a summon the record's WeaponId field holds the id of the actor to spawn.
    const int actorId = world->SuperFireInfo->WeaponId;
    for (int i = 0; i < count; ++i) {
        // The world may have gone during the last wait, so it is read anew before each spawn.
        world = GameWorld::Instance;
        if (!world) co_return;
        world->SpawnActor(world->CurrentPlayer.Get(), actorId, point, glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                          true);
        co_await engine::WaitSeconds(engine::Random::Range(0.1f, 0.3f));
    }
}

}  // namespace game
