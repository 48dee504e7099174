#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Time.h"
#include "engine/template/TemplateLibrary.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/ai/AIMovement.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/GameHelper.h"
#include "game/core/audio/SoundFxManager.h"
#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/UserData.h"
#include "game/hud/CrossHairHandler.h"
#include "game/world/CameraBase.h"
#include "game/world/CameraCulling.h"
#include "tests/game/actors/BattleFixture.h"

namespace game::test {
namespace {

const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

/// A battle hub that counts its ticks and notes the summon queue it sees in its frame update.
class CountingHub : public BattleManager {
public:
    int updates = 0, fixedUpdates = 0, destroyUpdates = 0, lateUpdates = 0;
    std::vector<size_t> queueSeen;
    void OnUpdate() override {
        ++updates;
        if (GameWorld::Instance) queueSeen.push_back(GameWorld::Instance->WaitToSummoned.size());
        BattleManager::OnUpdate();
    }
    void OnFixedUpdate() override {
        ++fixedUpdates;
        BattleManager::OnFixedUpdate();
    }
    void OnDestroyUpdate() override {
        ++destroyUpdates;
        BattleManager::OnDestroyUpdate();
    }
    void OnLateUpdate() override {
        ++lateUpdates;
        BattleManager::OnLateUpdate();
    }
};

/// A kinematic character template: capsule, body, animator, actor, health and motor, with AI movement when
/// asked.
void RegisterKinematicCharacter(const std::string& path, bool withMovement) {
    engine::TemplateLibrary::RegisterTemplate(path, [withMovement](engine::Node& root) {
        root.AddComponent<engine::CapsuleCollider>();
        root.AddComponent<engine::RigidBody>()->SetIsKinematic(true);
        root.AddComponent<engine::Animator>();
        root.AddComponent<Actor>();
        root.AddComponent<CharacterHealth>();
        root.AddComponent<CharacterMotor>();
        if (withMovement) root.AddComponent<AIMovement>();
    });
}

/// The battle of BattleFixture with a counting hub, the shipped component types and a kinematic
/// character "Test/Walker" with AI movement, which the frame reads the path of.
class WorldFrameTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        GameplayComponentTypes::Register();
        counting = std::make_shared<CountingHub>();
        counting->OnAwake();
        BattleManager::Current = counting;
        RegisterKinematicCharacter("Test/Walker", true);
    }

    void TearDown() override {
        StaticDatas::ResetToDefaults();
        UserData::AccumulativeBattleTime = 0.0f;
        UserData::AccumulativeBattleTimeOver = false;
        GameDataManager::ActorInfos.reset();
        BattleFixture::TearDown();
    }

    /// A character of the group at the position; an enemy is entered in the world's registry.
    Actor* Walker(glm::vec3 position, int groupId = 2) {
        engine::Node* node = GamePoolManager::Instance().Spawn("Test/Walker", position, kIdentity);
        Actor* actor = node->GetComponent<Actor>();
        actor->GroupId = groupId;
        actor->Init(PlainRecord());
        if (groupId == 2) world->currentEnemies[actor->UniqueId] = actor;
        return actor;
    }

    /// The shipped camera rig as the world's, its node at the pose.
    ThirdPersonCamera* Rig(glm::vec3 position, glm::quat rotation = kIdentity) {
        engine::Node* rig =
            engine::TemplateLibrary::Instantiate("ScenePrefabs/SceneCamera", position, rotation);
        EXPECT_NE(rig, nullptr);
        world->CameraBase = rig;
        world->CurrentCamera = rig->GetComponent<ThirdPersonCamera>();
        return world->CurrentCamera.Get();
    }

    /// A unit box renderer at the position under the parent.
    static engine::MeshRenderer* Box(engine::Node* parent, glm::vec3 position) {
        engine::Node* node = engine::Node::Create("Box", parent);
        node->SetPosition(position);
        auto* renderer = node->AddComponent<engine::MeshRenderer>();
        renderer->SetLocalBounds(engine::Bounds{glm::vec3(0.0f), glm::vec3(0.5f)});
        return renderer;
    }

    /// Near scenery: boxes at the positions under a node carrying CameraCulling.
    static std::vector<engine::MeshRenderer*> Scenery(const std::vector<glm::vec3>& positions) {
        engine::Node* root = engine::Node::Create("Scenery");
        std::vector<engine::MeshRenderer*> boxes;
        for (glm::vec3 position : positions) boxes.push_back(Box(root, position));
        root->AddComponent<CameraCulling>();
        return boxes;
    }

    /// Far scenery, set up before it wakes: an inactive node with CameraCulling (IsCullDistance off) and
    /// boxes at the positions, then activated.
    static std::vector<engine::MeshRenderer*> FarScenery(const std::vector<glm::vec3>& positions) {
        engine::Node* root = engine::Node::Create("FarScenery");
        root->SetActive(false);
        root->AddComponent<CameraCulling>()->IsCullDistance = false;
        std::vector<engine::MeshRenderer*> boxes;
        for (glm::vec3 position : positions) boxes.push_back(Box(root, position));
        root->SetActive(true);
        return boxes;
    }

    std::shared_ptr<CountingHub> counting;
};

using Mode = engine::ShadowCastingMode;

/// Watches whether anything moves the rig between the end of one frame (its late update runs after the
/// camera placed itself) and the next frame's update.
class RigProbe : public engine::ComponentOf<RigProbe> {
public:
    engine::Node* rig = nullptr;
    int frames = 0;
    bool moved = false;
    void Update() override {
        if (frames > 0 && rig->Position() != placed) moved = true;
    }
    void LateUpdate() override {
        placed = rig->Position();
        ++frames;
    }

private:
    glm::vec3 placed{0.0f};
};

// --- the frame and its order -----------------------------------------------------------------------------

TEST_F(WorldFrameTest, NothingRunsWhileSuspendedAndEveryTickRunsAgainAfter) {
    Rig(glm::vec3(0.0f, 1.0f, 0.0f));
    Walker(glm::vec3(0.0f, 0.0f, -10.0f));  // behind the camera: a marker when the frame runs
    world->WaitToSummoned.push_back(SummonInfo{});
    world->startHurtEffect = 1.0f;
    world->IsSuspended = true;
    const float battleTime = UserData::AccumulativeBattleTime;
    Step(400);  // well past the battle-time step and the summon interval
    EXPECT_EQ(counting->updates + counting->fixedUpdates + counting->destroyUpdates + counting->lateUpdates,
              0);
    EXPECT_TRUE(world->OutOfViewPosList.empty());
    EXPECT_EQ(world->WaitToSummoned.size(), 1u);
    EXPECT_FLOAT_EQ(world->startHurtEffect, 1.0f);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(UserData::AccumulativeBattleTime, battleTime);

    world->IsSuspended = false;
    Step(3);
    EXPECT_EQ(counting->updates, 3);
    EXPECT_EQ(counting->lateUpdates, 3);
    EXPECT_GE(counting->fixedUpdates, 1);
    EXPECT_EQ(counting->destroyUpdates, counting->fixedUpdates);
    EXPECT_EQ(world->OutOfViewPosList.size(), 1u);
    EXPECT_TRUE(world->WaitToSummoned.empty());
    EXPECT_LT(world->startHurtEffect, 1.0f);
}

TEST_F(WorldFrameTest, SummonsLeaveTheQueueOneAFrameAtTheIntervalAfterTheHubsUpdate) {
    auto infos = DataDic<ActorInfo>();
    auto friendInfo = PlainRecord();
    friendInfo->Id = 900;
    friendInfo->Prefab = "Test/Friend";
    friendInfo->SpawnIgnoreNav = true;
    infos[900] = friendInfo;
    GameDataManager::ActorInfos = infos;
    RegisterKinematicCharacter("Avatars/Test/Friend", false);
    Actor* player = Walker(glm::vec3(0.0f), 0);
    world->CurrentPlayer = player;

    // Two summons queued in the same frame.
    world->WaitToSummoned.push_back(SummonInfo{900, player, glm::vec3(1.0f, 0.0f, 2.0f), kIdentity});
    world->WaitToSummoned.push_back(SummonInfo{900, player, glm::vec3(3.0f, 0.0f, 4.0f), kIdentity});
    world->lastSummonTime = GameHelper::GameTime();
    std::vector<float> releases;
    std::vector<int64_t> frames;
    counting->queueSeen.clear();
    for (int i = 0; i < 60 && releases.size() < 2; ++i) {
        const size_t before = world->WaitToSummoned.size();
        Step();
        ASSERT_GE(before - world->WaitToSummoned.size(), 0u);
        ASSERT_LE(before - world->WaitToSummoned.size(), 1u);
        if (world->WaitToSummoned.size() < before) {
            releases.push_back(GameHelper::GameTime());
            frames.push_back(engine::Time::FrameCount());
            // The hub ticked in this frame before the release.
            EXPECT_EQ(counting->queueSeen.back(), before);
        }
    }
    ASSERT_EQ(releases.size(), 2u);
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_GE(releases[1] - releases[0], StaticDatas::EnemySpawnIntervalMin - 1e-5f);
    EXPECT_FLOAT_EQ(world->lastSummonTime, releases[1]);

    // Each release is a friend of the master that dies with it, where the entry said.
    ASSERT_EQ(world->currentFriends.size(), 2u);
    ASSERT_EQ(player->SlaveActors.size(), 2u);
    EXPECT_EQ(player->SlaveActors[0]->GetNode()->Position(), glm::vec3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(player->SlaveActors[1]->GetNode()->Position(), glm::vec3(3.0f, 0.0f, 4.0f));
}

TEST_F(WorldFrameTest, HurtSlowMotionEasesTowardATenthOnRealTimeAndEndsAtExactlyOne) {
    world->startHurtEffect = 2.0f;
    float expected = 1.0f;
    float realTime = 0.0f;
    int frames = 0;
    while (world->startHurtEffect > 0.0f && frames < 400) {
        const float dt = engine::Time::UnscaledDeltaTime();  // the fixed headless frame step
        Step();
        ++frames;
        realTime += dt;
        if (world->startHurtEffect > 0.0f) {
            expected = engine::Mathf::Lerp(expected, 0.1f, dt * 5.0f);
            ASSERT_NEAR(engine::Time::TimeScale(), expected, 1e-5f) << "frame " << frames;
        }
    }
    EXPECT_NEAR(realTime, 2.0f, 0.02f);
    EXPECT_LT(expected, 0.11f);
    EXPECT_EQ(world->startHurtEffect, 0.0f);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    Step(5);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(WorldFrameTest, BattleTimeGrowsFiveSecondsEveryFiveSecondsOnlyWhileABattleRuns) {
    world->lastAddBattleTimeTime = GameHelper::GameTime();
    const float start = GameHelper::GameTime();
    while (GameHelper::GameTime() - start < 11.0f) Step();
    EXPECT_FLOAT_EQ(UserData::AccumulativeBattleTime, 10.0f);

    SetBattleRunning(false);  // back in the menu
    const float inMenu = GameHelper::GameTime();
    while (GameHelper::GameTime() - inMenu < 11.0f) Step();
    EXPECT_FLOAT_EQ(UserData::AccumulativeBattleTime, 10.0f);

    // Once the total is complete the profile counts no more.
    SetBattleRunning(true);
    UserData::AccumulativeBattleTimeOver = true;
    const float over = GameHelper::GameTime();
    while (GameHelper::GameTime() - over < 6.0f) Step();
    EXPECT_FLOAT_EQ(UserData::AccumulativeBattleTime, 10.0f);
}

TEST_F(WorldFrameTest, EffectSoundsAreHeardFromWhereThePlayerStands) {
    engine::Node* sounds = engine::Node::Create("Sounds");
    sounds->AddComponent<SoundFxManager>();
    ASSERT_EQ(SoundFxManager::instance(), sounds->GetComponent<SoundFxManager>());
    Step();
    EXPECT_EQ(sounds->Position(), glm::vec3(0.0f));  // no player: it stays
    world->CurrentPlayer = Walker(glm::vec3(3.0f, 0.0f, -7.0f), 0);
    Step();
    EXPECT_EQ(sounds->Position(), glm::vec3(3.0f, 0.0f, -7.0f));
}

// --- markers -------------------------------------------------------------------------------------------

TEST_F(WorldFrameTest, EnemiesOutOfViewAreMarkedMirroredWhenBehindWithTheLeastDistanceWithoutAPlayer) {
    // No camera yet: every living enemy is out of view at the corner.
    Actor* behind = Walker(glm::vec3(4.0f, 1.0f, -10.0f));
    Step();
    ASSERT_EQ(world->OutOfViewPosList.size(), 1u);
    EXPECT_EQ(world->OutOfViewPosList[0], glm::vec2(0.0f));

    ThirdPersonCamera* rig = Rig(glm::vec3(0.0f, 1.0f, 0.0f));
    engine::Camera* camera = rig->SceneCamera();
    ASSERT_NE(camera, nullptr);
    Walker(glm::vec3(0.0f, 1.0f, 10.0f));  // in view: no marker
    Actor* dead = Walker(glm::vec3(-4.0f, 1.0f, -10.0f));
    dead->GetNode()->GetComponent<CharacterMotor>()->IsAlive = false;  // dying, still registered
    ASSERT_FALSE(dead->IsAliving());
    Step();

    const glm::vec3 raw = camera->WorldToViewportPoint(behind->GetNode()->Position());
    ASSERT_LT(raw.z, 0.0f);
    ASSERT_EQ(world->OutOfViewPosList.size(), 1u);
    EXPECT_NEAR(world->OutOfViewPosList[0].x, 1.0f - raw.x, 1e-5f);
    EXPECT_NEAR(world->OutOfViewPosList[0].y, 1.0f - raw.y, 1e-5f);
    EXPECT_GT(world->OutOfViewPosList[0].x, 0.5f);  // the enemy is to the right, so is its marker
    ASSERT_EQ(world->OutOfViewEnemyDistanceList.size(), 1u);
    EXPECT_FLOAT_EQ(world->OutOfViewEnemyDistanceList[0], StaticDatas::EnemyTipDistanceMin);

    glm::vec3 viewPos;
    EXPECT_TRUE(world->IsInView(glm::vec3(0.0f, 1.0f, 10.0f), viewPos));
    EXPECT_NEAR(viewPos.x, 0.5f, 1e-5f);
    EXPECT_FALSE(world->IsInView(glm::vec3(0.0f, 1.0f, -10.0f), viewPos));   // straight behind
    EXPECT_FALSE(world->IsInView(glm::vec3(100.0f, 1.0f, 10.0f), viewPos));  // ahead, off to the side
    EXPECT_GT(viewPos.x, 1.0f);
}

TEST_F(WorldFrameTest, AMarkersDistanceIsTheLongerOfPathAndLineClampedToTheHintRange) {
    // A U of floor: from one arm's foot to the other's the way round is over 40, the line 8.
    auto floor = [](glm::vec3 centre, glm::vec3 size) {
        engine::Node* node = engine::Node::Create("Floor");
        node->SetPosition(centre);
        node->AddComponent<engine::BoxCollider>()->SetSize(size);
    };
    floor(glm::vec3(0.0f, -0.5f, 10.0f), glm::vec3(2.0f, 1.0f, 22.0f));
    floor(glm::vec3(8.0f, -0.5f, 10.0f), glm::vec3(2.0f, 1.0f, 22.0f));
    floor(glm::vec3(4.0f, -0.5f, 20.0f), glm::vec3(10.0f, 1.0f, 2.0f));
    ASSERT_TRUE(engine::Node::Create("Navmesh")->AddComponent<engine::NavMeshSurface>()->IsBuilt());

    Rig(glm::vec3(4.0f, 3.0f, -20.0f), engine::Quat::Euler(0.0f, 180.0f, 0.0f));  // looking away from all
    Actor* player = Walker(glm::vec3(8.0f, 0.0f, 0.0f), 0);
    world->CurrentPlayer = player;
    Actor* roundabout = Walker(glm::vec3(0.0f, 0.0f, 0.0f));
    Walker(glm::vec3(8.0f, 0.0f, 6.0f));  // 6 in a line, no path
    Walker(glm::vec3(8.0f, 0.0f, 1.0f));  // 1 in a line: the least
    roundabout->Movement->ToRunTo(player->GetNode()->Position());
    const auto& corners = roundabout->Movement->Path().Corners();
    float pathLength = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) pathLength += glm::distance(corners[i - 1], corners[i]);
    ASSERT_GT(pathLength, 40.0f);
    Step();

    ASSERT_EQ(world->OutOfViewEnemyDistanceList.size(), 3u);
    EXPECT_FLOAT_EQ(world->OutOfViewEnemyDistanceList[0], 20.0f);
    EXPECT_NEAR(world->OutOfViewEnemyDistanceList[1], 6.0f, 0.05f);
    EXPECT_FLOAT_EQ(world->OutOfViewEnemyDistanceList[2], 3.0f);
    EXPECT_EQ(world->OutOfViewPosList.size(), 3u);
}

TEST_F(WorldFrameTest, CoverMarkersAreListedForEveryPointInViewOrNotOnlyWithAPlayer) {
    Rig(glm::vec3(0.0f, 1.0f, 0.0f));
    engine::Node* ahead = engine::Node::Create("101");
    ahead->SetPosition(glm::vec3(0.0f, 0.0f, 10.0f));
    engine::Node* behind = engine::Node::Create("102");
    behind->SetPosition(glm::vec3(0.0f, 0.0f, -10.0f));
    engine::Node* gone = engine::Node::Create("103");
    world->PlayerCovers = {ahead, behind, gone};
    engine::Object::Destroy(gone);
    Step();
    EXPECT_TRUE(world->CoverPosList.empty());  // no player

    world->CurrentPlayer = Walker(glm::vec3(0.0f, 1.0f, 0.0f), 0);  // where the rig stands
    Step();
    ASSERT_EQ(world->CoverPosList.size(), 2u);
    glm::vec3 viewPos;
    world->IsInView(glm::vec3(0.0f, 1.0f, 10.0f), viewPos);
    EXPECT_NEAR(world->CoverPosList[0].x, viewPos.x, 1e-5f);
    EXPECT_NEAR(world->CoverPosList[0].y, viewPos.y, 1e-5f);  // a unit above the point: the view's centre
    EXPECT_NEAR(viewPos.y, 0.5f, 1e-5f);
}

// --- culling -------------------------------------------------------------------------------------------

class CullingTest : public WorldFrameTest {
protected:
    void SetUp() override {
        WorldFrameTest::SetUp();
        rig = Rig(glm::vec3(0.0f, 1.0f, 0.0f));
        world->playStarted = true;
    }
    ThirdPersonCamera* rig = nullptr;
};

TEST_F(CullingTest, SceneryRegistersWhenMadeOrEnabledAndLeavesWhenDisabledOrDestroyed) {
    std::vector<engine::MeshRenderer*> near =
        Scenery({glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(1.0f, 0.0f, 5.0f)});
    std::vector<engine::MeshRenderer*> far = FarScenery({glm::vec3(0.0f, 0.0f, 200.0f)});
    engine::Node* farRoot = far[0]->GetNode()->Parent();
    EXPECT_EQ(world->FarRenderers.size(), 1u);
    EXPECT_TRUE(world->FarRenderers.contains(far[0]->InstanceId()));
    EXPECT_EQ(world->Renderers.size(), 2u);
    EXPECT_TRUE(world->Renderers.contains(near[0]->InstanceId()));

    engine::Node* scenery = near[0]->GetNode()->Parent();
    scenery->GetComponent<CameraCulling>()->SetEnabled(false);
    EXPECT_FALSE(world->Renderers.contains(near[0]->InstanceId()));
    EXPECT_FALSE(world->Renderers.contains(near[1]->InstanceId()));
    scenery->GetComponent<CameraCulling>()->SetEnabled(true);
    EXPECT_TRUE(world->Renderers.contains(near[1]->InstanceId()));

    engine::Object::Destroy(farRoot);
    Step();
    EXPECT_TRUE(world->FarRenderers.empty());

    // Switched off, scenery registers nothing.
    StaticDatas::IsCameraCull = false;
    Scenery({glm::vec3(0.0f, 0.0f, 7.0f)});
    EXPECT_EQ(world->Renderers.size(), 2u);
}

TEST_F(CullingTest, NearSceneryShowsInViewAndInRangeFarSceneryWithinTheAngle) {
    // Near: ahead, behind, ahead beyond the cull distance (130) but inside the far clip (300).
    std::vector<engine::MeshRenderer*> near =
        Scenery({glm::vec3(0.0f, 0.0f, 20.0f), glm::vec3(0.0f, 0.0f, -20.0f), glm::vec3(0.0f, 0.0f, 150.0f)});
    // Far: 200 ahead (beyond the cull distance), high up ahead, off to the side, behind.
    std::vector<engine::MeshRenderer*> far =
        FarScenery({glm::vec3(0.0f, 0.0f, 200.0f), glm::vec3(10.0f, 500.0f, 200.0f),
                    glm::vec3(200.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, -200.0f)});
    engine::MeshRenderer *farAhead = far[0], *farHigh = far[1], *farSide = far[2], *farBehind = far[3];
    for (engine::MeshRenderer* r : {near[0], farAhead, farHigh}) r->SetShadowCasting(Mode::ShadowsOnly);
    Step();

    EXPECT_EQ(near[0]->ShadowCasting(), Mode::On);
    EXPECT_EQ(near[1]->ShadowCasting(), Mode::ShadowsOnly);
    EXPECT_EQ(near[2]->ShadowCasting(), Mode::ShadowsOnly);
    EXPECT_EQ(farAhead->ShadowCasting(), Mode::On);
    EXPECT_EQ(farHigh->ShadowCasting(), Mode::On);
    EXPECT_EQ(farSide->ShadowCasting(), Mode::ShadowsOnly);
    EXPECT_EQ(farBehind->ShadowCasting(), Mode::ShadowsOnly);
    EXPECT_EQ(world->lastCameraPosition, glm::vec3(0.0f, 1.0f, 0.0f));

    // A map that culls further keeps the 150 one.
    auto map = std::make_shared<BigMapInfo>();
    map->CullDistance = 160.0f;
    world->BigMapInfo = map;
    rig->GetNode()->SetPosition(glm::vec3(0.0f, 1.0f, 0.5f));
    Step();
    EXPECT_EQ(near[2]->ShadowCasting(), Mode::On);
}

TEST_F(CullingTest, AStillCameraChangesNothingASuperFireCameraCullsEveryFrame) {
    std::vector<engine::MeshRenderer*> near =
        Scenery({glm::vec3(0.0f, 0.0f, 20.0f), glm::vec3(0.0f, 0.0f, -20.0f)});
    Step();
    ASSERT_EQ(near[1]->ShadowCasting(), Mode::ShadowsOnly);

    // Nothing moved: no pass, even over a mode changed from outside.
    near[1]->SetShadowCasting(Mode::TwoSided);
    Step(3);
    EXPECT_EQ(near[1]->ShadowCasting(), Mode::TwoSided);
    // Turned: a pass.
    rig->GetNode()->SetRotation(engine::Quat::Euler(0.0f, 1.0f, 0.0f));
    Step();
    EXPECT_EQ(near[1]->ShadowCasting(), Mode::ShadowsOnly);

    // A super-fire camera looking back: its view counts, every frame, though nothing moves.
    engine::Node* cutscene = engine::Node::Create("SuperFireCamera");
    cutscene->SetPositionAndRotation(glm::vec3(0.0f, 1.0f, 0.0f), engine::Quat::Euler(0.0f, 180.0f, 0.0f));
    world->SuperFireCamera = cutscene->AddComponent<engine::Camera>();
    Step();
    EXPECT_EQ(near[0]->ShadowCasting(), Mode::ShadowsOnly);
    EXPECT_EQ(near[1]->ShadowCasting(), Mode::On);
    near[1]->SetShadowCasting(Mode::TwoSided);
    Step();
    EXPECT_EQ(near[1]->ShadowCasting(), Mode::On);

    // Before the battle's set-up or after its teardown nothing is culled.
    world->playStarted = false;
    near[1]->SetShadowCasting(Mode::TwoSided);
    Step();
    EXPECT_EQ(near[1]->ShadowCasting(), Mode::TwoSided);
}

TEST_F(CullingTest, ARendererDestroyedWhileRegisteredIsDroppedAndResetDrawsTheRest) {
    std::vector<engine::MeshRenderer*> near =
        Scenery({glm::vec3(0.0f, 0.0f, -20.0f), glm::vec3(0.0f, 0.0f, -30.0f)});
    std::vector<engine::MeshRenderer*> far =
        FarScenery({glm::vec3(0.0f, 0.0f, -200.0f), glm::vec3(0.0f, 0.0f, -300.0f)});
    engine::MeshRenderer *farBehind = far[0], *farGone = far[1];
    engine::Node* farRoot = farBehind->GetNode()->Parent();
    Step();
    ASSERT_EQ(near[1]->ShadowCasting(), Mode::ShadowsOnly);

    // Gone while their scenery still has them registered.
    engine::Object::Destroy(near[0]->GetNode());
    engine::Object::Destroy(farGone);
    Step();
    ASSERT_EQ(world->Renderers.size(), 2u);
    ASSERT_EQ(world->FarRenderers.size(), 2u);
    rig->GetNode()->SetPosition(glm::vec3(0.0f, 1.0f, 1.0f));
    Step();
    EXPECT_EQ(world->Renderers.size(), 1u);
    EXPECT_EQ(world->FarRenderers.size(), 1u);
    EXPECT_EQ(near[1]->ShadowCasting(), Mode::ShadowsOnly);

    // The super fire's cut-scene draws everything that is left; the scenery still leaves cleanly.
    world->ResetCameraCull();
    EXPECT_EQ(near[1]->ShadowCasting(), Mode::On);
    EXPECT_EQ(farBehind->ShadowCasting(), Mode::On);
    engine::Object::Destroy(near[1]->GetNode()->Parent());
    engine::Object::Destroy(farRoot);
    Step();
    EXPECT_TRUE(world->Renderers.empty());
    EXPECT_TRUE(world->FarRenderers.empty());
}

// --- the camera rig ------------------------------------------------------------------------------------

TEST_F(WorldFrameTest, TheRigFollowsThePlayerAlsoWhileSuspendedButNotUnderAFollowingCamera) {
    engine::Node* bare = engine::Node::Create("Rig");
    auto* follower = bare->AddComponent<CameraBase>();
    Step();
    EXPECT_EQ(bare->Position(), glm::vec3(0.0f));  // no player

    Actor* player = Walker(glm::vec3(5.0f, 0.0f, 3.0f), 0);
    world->CurrentPlayer = player;
    world->IsSuspended = true;
    Step();
    EXPECT_EQ(bare->Position(), glm::vec3(5.0f, 0.0f, 3.0f));
    player->GetNode()->SetPosition(glm::vec3(6.0f, 0.0f, 3.0f));
    Step();
    EXPECT_EQ(follower->pos, glm::vec3(6.0f, 0.0f, 3.0f));
    EXPECT_EQ(bare->Position(), glm::vec3(6.0f, 0.0f, 3.0f));
    world->IsSuspended = false;

    // The shipped rig places itself behind the player; the follower only notes where the player is.
    ThirdPersonCamera* rig = Rig(glm::vec3(0.0f));
    ASSERT_NE(rig->GetNode()->GetComponent<CameraBase>(), nullptr);
    rig->Target = player->GetNode()->GetComponent<CharacterMotor>();
    auto* probe = engine::Node::Create("Probe")->AddComponent<RigProbe>();
    probe->rig = rig->GetNode();
    Step(3);
    EXPECT_EQ(rig->GetNode()->GetComponent<CameraBase>()->pos, glm::vec3(6.0f, 0.0f, 3.0f));
    EXPECT_GT(glm::distance(rig->GetNode()->Position(), glm::vec3(6.0f, 0.0f, 3.0f)), 1.0f);
    // Between the frame's updates the camera stands where it placed itself, never on the player: its own
    // next placement, the culling and the player's aim all start from there.
    EXPECT_GE(probe->frames, 2);
    EXPECT_FALSE(probe->moved);
}

// --- the crosshair -------------------------------------------------------------------------------------

class CrossHairTest : public WorldFrameTest {
protected:
    void SetUp() override {
        WorldFrameTest::SetUp();
        engine::Node* root = engine::TemplateLibrary::Instantiate("ScenePrefabs/CrossHair");
        ASSERT_NE(root, nullptr);
        world->CrossHairRoot = root;
        world->CrossHairCanvas = root->GetComponent<engine::Canvas>();
        engine::Node* group = root->FindDescendant("CrossHairGroup", false);
        ASSERT_NE(group, nullptr);
        world->CrossHairGroup = group->GetComponent<engine::CanvasGroup>();
        world->CrossHairInst = group->FindDescendant("CrossHair", false);
        ASSERT_TRUE(world->CrossHairCanvas && world->CrossHairGroup && world->CrossHairInst);
    }

    /// The crosshair templates under the holder (children pending destruction excluded after a frame).
    std::vector<std::string> Shown() {
        std::vector<std::string> names;
        engine::Node* holder = world->CrossHairInst.Get();
        for (int i = 0; i < holder->ChildCount(); ++i) {
            engine::Node* child = holder->GetChild(i);
            EXPECT_NE(child->GetComponent<CrossHairHandler>(), nullptr);
            names.push_back(child->Name());
        }
        return names;
    }
};

TEST_F(CrossHairTest, AWeaponsCrosshairReplacesTheLastAndAMissingOneKeepsIt) {
    world->ChangeCrossHair("1003");
    Step();
    EXPECT_EQ(Shown(), std::vector<std::string>{"1003(Clone)"});
    world->ChangeCrossHair("9999");
    Step();
    EXPECT_EQ(Shown(), std::vector<std::string>{"1003(Clone)"});
    world->ChangeCrossHair("");
    Step();
    EXPECT_EQ(Shown(), std::vector<std::string>{"1001(Clone)"});
    engine::Node* shown = world->CrossHairInst->GetChild(0);
    EXPECT_EQ(shown->LocalPosition(), glm::vec3(0.0f));
    EXPECT_EQ(shown->LocalScale(), glm::vec3(1.0f));
}

TEST_F(CrossHairTest, TheGroupGoesToTheAimsScreenPointAndTakesTheAlpha) {
    ThirdPersonCamera* rig = Rig(glm::vec3(0.0f, 1.0f, 0.0f));
    engine::Camera* camera = rig->SceneCamera();
    engine::Node* group = world->CrossHairGroup->GetNode();
    const glm::vec3 aim(2.0f, 3.0f, 20.0f);
    world->UpdateCrossHair(aim, 0.4f);
    // No UI camera: an overlay canvas, whose world x, y are screen pixels.
    const glm::vec3 screen = camera->WorldToScreenPoint(aim);
    EXPECT_NEAR(group->Position().x, screen.x, 1e-3f);
    EXPECT_NEAR(group->Position().y, screen.y, 1e-3f);
    EXPECT_FLOAT_EQ(world->CrossHairGroup->Alpha(), 0.4f);
    EXPECT_EQ(world->lastCrossHairPosition, aim);

    // The same aim again: only the alpha.
    group->SetPosition(glm::vec3(0.0f));
    world->UpdateCrossHair(aim, 0.9f);
    EXPECT_EQ(group->Position(), glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(world->CrossHairGroup->Alpha(), 0.9f);
}

TEST_F(CrossHairTest, EveryCrosshairOfTheWeaponTablesShipsWithItsHandler) {
    std::set<std::string> ids{"1001"};
    for (const char* table : {"Datas/Weapons_A", "Datas/Weapons_B"}) {
        const auto rows = engine::Resources::LoadJson(table);
        ASSERT_TRUE(rows && rows->is_array()) << table;
        for (const auto& row : *rows)
            if (row.contains("CrossHair") && row["CrossHair"].is_string() &&
                !row["CrossHair"].get<std::string>().empty())
                ids.insert(row["CrossHair"].get<std::string>());
    }
    EXPECT_GT(ids.size(), 1u);
    for (const std::string& id : ids) {
        const auto prefab = engine::TemplateLibrary::Load("UIPrefab/CrossHair/" + id);
        ASSERT_NE(prefab, nullptr) << id;
        EXPECT_NE(prefab->Prototype().GetComponent<CrossHairHandler>(), nullptr) << id;
    }
    // The other scene templates of the battle load too.
    EXPECT_NE(engine::TemplateLibrary::Load("ScenePrefabs/Boundary"), nullptr);
}

}  // namespace
}  // namespace game::test
