// The shipped character content: the templates every actor record names, their animator controllers,
// their effects and the motor test scene, loaded and played by the game's own components.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/glm.hpp>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshPath.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterEffects.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/RagdollController.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/GamePoolManager.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/GameDataManager.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/BattleState.h"
#include "tests/game/ScratchApp.h"
#include "tests/game/data/FakeBattleWorld.h"

namespace game::test {
namespace {

constexpr const char* kScene = "Scenes/ActorTest";

// The test scene on a headless app: loaded at once, one frame stepped so its navmesh is built.
class ActorTestSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::NavMesh::RegisterComponentTypes();
        engine::LogCapture capture;
        scene = engine::SceneLoader::LoadScene(kScene);
        ASSERT_NE(scene, nullptr);
        app.app->Step();
        EXPECT_EQ(capture.Count(engine::LogLevel::Warning) + capture.Count(engine::LogLevel::Error), 0);
    }

    glm::vec3 Marker(const std::string& name) const {
        engine::Node* node = engine::SceneManager::Current()->FindNode("Spawns/" + name);
        EXPECT_NE(node, nullptr) << name;
        return node ? node->Position() : glm::vec3(0.0f);
    }

    // The ground straight below a point (cast from 10 above it).
    engine::RaycastHit GroundBelow(glm::vec3 point) const {
        engine::RaycastHit hit;
        EXPECT_TRUE(engine::Physics::Raycast(point + glm::vec3(0, 10, 0), glm::vec3(0, -1, 0), hit, 30.0f));
        return hit;
    }

    ScratchApp app;
    engine::Scene* scene = nullptr;
};

struct SlopeCase {
    int degrees;
    bool walkable;  // by the navmesh's 50-degree agent slope
};

TEST_F(ActorTestSceneTest, SlopesRiseAtTheirAnglesFromFlatGround) {
    const SlopeCase cases[] = {{20, true}, {30, true}, {45, true}, {70, false}};
    EXPECT_NEAR(GroundBelow(Marker("Flat")).point.y, 0.0f, 1e-3f);
    for (const SlopeCase& c : cases) {
        SCOPED_TRACE(c.degrees);
        const glm::vec3 foot = Marker("Slope" + std::to_string(c.degrees));
        EXPECT_NEAR(GroundBelow(foot).point.y, 0.0f, 1e-3f) << "the slope's marker stands on the flat";
        // Halfway up the ramp the face carries the slope's angle.
        const float run = 2.5f / std::tan(glm::radians(static_cast<float>(c.degrees)));
        const engine::RaycastHit mid = GroundBelow(glm::vec3(foot.x, 0, 5.0f + run / 2));
        EXPECT_NEAR(engine::Mathf::Angle(mid.normal, glm::vec3(0, 1, 0)), c.degrees, 0.5f);
        EXPECT_NEAR(mid.point.y, 1.25f, 0.05f);
        // Past the top the plateau is level at the ramp's height.
        const engine::RaycastHit top = GroundBelow(glm::vec3(foot.x, 0, 5.0f + run + 1.0f));
        EXPECT_NEAR(top.point.y, 2.5f, 1e-3f);
        EXPECT_NEAR(engine::Mathf::Angle(top.normal, glm::vec3(0, 1, 0)), 0.0f, 0.5f);

        engine::NavMeshPath path;
        engine::NavMesh::CalculatePath(foot, glm::vec3(foot.x, 2.5f, 5.0f + run + 3.0f),
                                       engine::NavMesh::AllAreas, path);
        EXPECT_EQ(path.Status() == engine::NavMeshPathStatus::PathComplete, c.walkable);
    }
}

TEST_F(ActorTestSceneTest, StepAndLedgeHaveTheirHeightsAndTheFloorIsOneNavmesh) {
    auto* surface =
        engine::SceneManager::Current()->FindNode("NavMesh")->GetComponent<engine::NavMeshSurface>();
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->IsBuilt());

    const glm::vec3 step = Marker("Step");
    EXPECT_NEAR(GroundBelow(step + glm::vec3(0, 0, 5)).point.y, 0.2f, 1e-3f);
    engine::NavMeshPath path;
    EXPECT_TRUE(engine::NavMesh::CalculatePath(Marker("Flat"), step + glm::vec3(0, 0.2f, 5),
                                               engine::NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), engine::NavMeshPathStatus::PathComplete) << "a 0.2 step is climbed";

    // The ledge: 4 above the flat, its edge 2 ahead of the marker, which faces the drop.
    const glm::vec3 ledge = Marker("LedgeTop");
    EXPECT_NEAR(GroundBelow(ledge).point.y, 4.0f, 1e-3f);
    const glm::vec3 ahead = engine::SceneManager::Current()->FindNode("Spawns/LedgeTop")->Forward();
    EXPECT_NEAR(GroundBelow(ledge + ahead * 1.5f).point.y, 4.0f, 1e-3f);
    EXPECT_NEAR(GroundBelow(ledge + ahead * 2.5f).point.y, 0.0f, 1e-3f);
    engine::NavMeshHit onTop;
    EXPECT_TRUE(engine::NavMesh::SamplePosition(ledge, onTop, 0.5f, engine::NavMesh::AllAreas));
    engine::NavMesh::CalculatePath(Marker("Flat"), ledge, engine::NavMesh::AllAreas, path);
    EXPECT_NE(path.Status(), engine::NavMeshPathStatus::PathComplete) << "nothing walks up a 4 m wall";
}

// --- the templates -------------------------------------------------------------------------------------

// The records of the shipped actor table, loaded as the game loads them.
std::vector<std::shared_ptr<const ActorInfo>> ShippedActors() {
    GameDataManager::Clear();
    GameDataManager::LoadStaticDatas();
    std::vector<std::shared_ptr<const ActorInfo>> actors;
    for (const auto& [id, info] : *GameDataManager::ActorInfos) actors.push_back(info);
    return actors;
}

// The templates the actor table names, read from the shipped table in its order.
std::vector<std::string> ShippedPrefabs() {
    std::ifstream file(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets" / "Datas" / "Actors.json");
    const auto table = nlohmann::ordered_json::parse(file, nullptr, false);
    std::vector<std::string> prefabs;
    if (!table.is_object()) return prefabs;
    for (const auto& [key, record] : table.items()) prefabs.push_back(record.value("Prefab", key));
    return prefabs;
}

void RegisterCharacterTypes() {
    GameplayComponentTypes::Register();
    CharacterMotor::RegisterComponentType();
    engine::NavMesh::RegisterComponentTypes();
}

std::string Lines(const engine::LogCapture& capture) {
    std::string text;
    for (const auto& line : capture.Lines()) text += line.text + "\n";
    return text;
}

int Problems(const engine::LogCapture& capture) {
    return capture.Count(engine::LogLevel::Warning) + capture.Count(engine::LogLevel::Error);
}

bool FliesOrRolls(const ActorInfo& info) {
    return info.IsHelicopter || info.Type != ActorType::Human;
}

std::string_view TypeName(engine::AnimatorParameterType type) {
    switch (type) {
        case engine::AnimatorParameterType::Float:
            return "Float";
        case engine::AnimatorParameterType::Int:
            return "Int";
        case engine::AnimatorParameterType::Bool:
            return "Bool";
        case engine::AnimatorParameterType::Trigger:
            return "Trigger";
    }
    return "";
}

constexpr const char* kEffectPoints[] = {"ef_00",    "ef_01",     "ef_02",     "Weapon_R",
                                         "Weapon_L", "Grenade_R", "Grenade_L", "fire_00"};

TEST(CharacterTemplateTest, EveryRecordsTemplateLoadsWholeWithoutAWarning) {
    ScratchApp app;
    RegisterCharacterTypes();
    const auto actors = ShippedActors();
    ASSERT_EQ(actors.size(), 19u);
    for (const auto& info : actors) {
        SCOPED_TRACE(info->Prefab);
        engine::LogCapture capture;
        auto prefab = engine::TemplateLibrary::Load(std::string(Texts::AvatarPath) + info->Prefab);
        ASSERT_NE(prefab, nullptr);
        EXPECT_EQ(Problems(capture), 0) << Lines(capture);
        const engine::Node& root = prefab->Prototype();
        EXPECT_EQ(root.Layer(), engine::LayerMask::NameToLayer("Character"));
        EXPECT_NE(root.GetComponent<engine::CapsuleCollider>(), nullptr);
        EXPECT_NE(root.GetComponent<engine::RigidBody>(), nullptr);
        EXPECT_NE(root.GetComponent<Actor>(), nullptr);
        EXPECT_NE(root.GetComponent<CharacterMotor>(), nullptr);
        EXPECT_NE(root.GetComponent<CharacterHealth>(), nullptr);
        EXPECT_EQ(root.GetComponent<CharacterHealth>()->MaxHealth, static_cast<float>(info->HP));

        auto* animator = root.GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        const engine::AnimatorController* controller = animator->Controller();
        ASSERT_NE(controller, nullptr);
        EXPECT_GE(controller->FindLayer("Gun"), 0);
        for (int i = 0; i < CharacterMotor::ParamCount; ++i) {
            const std::string name(CharacterMotor::ParameterName(i));
            const int index = controller->FindParameter(engine::AnimatorHash(name));
            ASSERT_GE(index, 0) << name;
            EXPECT_EQ(TypeName(controller->Parameters()[static_cast<size_t>(index)].type),
                      CharacterMotor::ParameterType(i))
                << name;
        }

        EXPECT_NE(root.Find("VirtualHead"), nullptr);
        for (const char* point : kEffectPoints) EXPECT_NE(root.FindDescendant(point, true), nullptr) << point;
        // Vehicles turn a fire base; soldiers, zombies and bosses are humanoid rigs that step on their feet.
        if (FliesOrRolls(*info)) {
            EXPECT_NE(root.FindDescendant("Fire_Base", true), nullptr);
        } else {
            for (auto bone : {engine::HumanBodyBones::Head, engine::HumanBodyBones::Hips,
                              engine::HumanBodyBones::LeftFoot, engine::HumanBodyBones::RightFoot}) {
                EXPECT_NE(animator->GetBoneTransform(bone), nullptr) << engine::HumanBoneName(bone);
            }
        }
        const auto renderers = root.GetComponentsInChildren<engine::Renderer>(true);
        EXPECT_FALSE(renderers.empty());
        for (const engine::Renderer* renderer : renderers) {
            ASSERT_FALSE(renderer->SharedMaterials().empty()) << renderer->GetNode()->Name();
            for (const auto& material : renderer->SharedMaterials()) EXPECT_NE(material, nullptr);
        }

        const auto* effects = root.GetComponent<CharacterEffects>();
        ASSERT_NE(effects, nullptr);
        for (const auto* effect :
             {&effects->Step, &effects->Land, &effects->Death, &effects->Resurrection, &effects->Jump,
              &effects->Hurt, &effects->Block, &effects->Hit, &effects->BigHit, &effects->Teleport,
              &effects->Shutdown, &effects->Madness})
            EXPECT_NE(*effect, nullptr);
        EXPECT_EQ(effects->Recharges.size(), 2u);
        EXPECT_EQ(Problems(capture), 0) << Lines(capture);
    }
    GameDataManager::Clear();
}

// --- playing the characters on the test scene ----------------------------------------------------------

// The base-layer states a run passes through, by name.
constexpr const char* kBaseStates[] = {"Idle",       "Walk",       "Run",         "Sprint",     "CrouchIdle",
                                       "CrouchWalk", "TurnLeft45", "TurnRight45", "TurnLeft90", "TurnRight90",
                                       "Jump",       "Fall",       "Land",        "Roll",       "GetHit",
                                       "GetHitMove", "Dead",       "Resurrect",   "StandUp"};

// A battle on the test scene: the world running, the pool made, a fake battle world for the modifier
// records. Characters spawn from the pool and are set up by Actor.Init as the battle does.
class ShippedCharacterTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        RegisterCharacterTypes();
        for (const auto& info : ShippedActors()) {
            if (info->Prefab == GetParam()) info_ = info;
        }
        ASSERT_NE(info_, nullptr);
        IBattleWorld::Current = &battle;
        BattleManager::Current = std::make_shared<BattleManager>();
        capture = std::make_unique<engine::LogCapture>();
        ASSERT_NE(engine::SceneLoader::LoadScene(kScene), nullptr);
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        game::test::SetBattleRunning(true);
        app.app->Step();
        ASSERT_TRUE(GamePoolManager::Instance().IsStarted());
    }
    void TearDown() override {
        capture.reset();
        app.app.reset();
        BattleManager::Current.reset();
        IBattleWorld::Current = nullptr;
        GameDataManager::Clear();
    }

    const ActorInfo& Info() const { return *info_; }

    // Spawns the record's character at a marker of the scene, facing the marker's way.
    CharacterMotor* Spawn(const std::string& marker) {
        engine::Node* at = engine::SceneManager::Current()->FindNode("Spawns/" + marker);
        EXPECT_NE(at, nullptr);
        const std::string path = std::string(Texts::AvatarPath) + Info().Prefab;
        engine::Node* node = BattleManager::Current->GameFxSpawner(path, at->Position(), at->Rotation());
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        auto* actor = node->GetComponent<Actor>();
        actor->GroupId =
            Info().Prefab.rfind("Enemy_", 0) == 0 || Info().Prefab.rfind("Boss_", 0) == 0 ? 2 : 0;
        const AIConfig noAI;
        actor->Init(info_, &noAI);
        motor = node->GetComponent<CharacterMotor>();
        animator = node->GetComponent<engine::Animator>();
        motor->Stepped.Add([this] { ++steps; });
        motor->Landed.Add([this] { ++landings; });
        return motor;
    }

    // Steps frames, calling the wishes before each (the motor consumes them in that frame's late update),
    // and notes the base-layer states played.
    // With `until`, stops early once it holds after a frame.
    void Frames(int count, const std::function<void()>& wishes = {},
                const std::function<bool()>& until = {}) {
        for (int i = 0; i < count; ++i) {
            if (until && until()) return;
            if (wishes) wishes();
            app.app->Step();
            const auto state = animator->GetCurrentAnimatorStateInfo(0);
            for (const char* name : kBaseStates) {
                if (state.IsName(name)) played.insert(name);
            }
        }
    }

    bool InState(const char* name) const { return animator->GetCurrentAnimatorStateInfo(0).IsName(name); }
    glm::vec3 Position() const { return motor->GetNode()->Position(); }
    glm::vec3 Forward() const { return motor->GetNode()->Forward(); }
    float Yaw() const { return motor->GetNode()->EulerAngles().y; }

    ScratchApp app;
    FakeBattleWorld battle;
    GameWorld* world = nullptr;
    std::unique_ptr<engine::LogCapture> capture;
    CharacterMotor* motor = nullptr;
    engine::Animator* animator = nullptr;
    std::set<std::string> played;
    int steps = 0;
    int landings = 0;

private:
    std::shared_ptr<const ActorInfo> info_;
};

TEST_P(ShippedCharacterTest, WalksCrouchesRollsAndDiesUnderItsController) {
    // A helicopter does not walk: its HelicopterController flies its body (the helicopter's own tests).
    if (Info().IsHelicopter) GTEST_SKIP() << "flown by its HelicopterController";
    const bool humanoid = !FliesOrRolls(Info());
    ASSERT_NE(Spawn("Flat"), nullptr);
    Frames(30);
    ASSERT_TRUE(motor->IsOperational());
    EXPECT_TRUE(motor->IsAlive);
    EXPECT_TRUE(InState("Idle"));

    // Walking: half a magnitude along the marker's forward.
    const glm::vec3 start = Position();
    const glm::vec3 ahead = Forward();
    Frames(120, [&] { motor->InputMovement(CharacterMovement(ahead, 0.5f)); });
    EXPECT_EQ(motor->CurrentWalkMode(), WalkMode::Walk);
    EXPECT_TRUE(InState("Walk"));
    const glm::vec3 walked = Position() - start;
    EXPECT_GT(glm::dot(walked, ahead), 1.0f);
    EXPECT_NEAR(Position().y, 0.0f, 0.05f) << "walks on the flat";
    if (humanoid) {
        EXPECT_GE(steps, 2) << "the feet come down in turn";
    }
    // Running and sprinting have gaits of their own; a body that cannot sprint runs.
    Frames(60, [&] { motor->InputMovement(CharacterMovement(ahead, 1.0f)); });
    EXPECT_EQ(motor->CurrentWalkMode(), WalkMode::Run);
    EXPECT_TRUE(InState("Run"));
    Frames(60, [&] { motor->InputMovement(CharacterMovement(ahead, 2.0f)); });
    EXPECT_TRUE(InState(motor->CanSprint ? "Sprint" : "Run"));
    Frames(90);
    EXPECT_TRUE(InState("Idle")) << "a stop from a sprint settles within 1.5 s";

    // Turning a quarter to the right on the spot plays a turn step.
    const float yaw = Yaw();
    const glm::vec3 side = Position() + motor->GetNode()->Right() * 10.0f + glm::vec3(0, 1.5f, 0);
    Frames(120, [&] { motor->SetBodyTarget(side); });
    EXPECT_TRUE(played.count("TurnRight45") || played.count("TurnRight90"));
    EXPECT_NEAR(engine::Mathf::DeltaAngle(yaw, Yaw()), 90.0f, 5.0f);
    EXPECT_TRUE(InState("Idle"));

    // Crouching: the capsule eases down to the crouch height and back up when the wish stops.
    const float standing = motor->CurrentHeight();
    Frames(60, [&] { motor->InputCrouch(); });
    EXPECT_TRUE(motor->IsCrouching());
    EXPECT_TRUE(InState("CrouchIdle"));
    EXPECT_NEAR(motor->CurrentHeight(), motor->CrouchHeight, 0.05f);
    Frames(60);
    EXPECT_NEAR(motor->CurrentHeight(), standing, 0.05f);
    EXPECT_TRUE(InState("Idle"));

    // Rolling ahead: the roll animation plays out and ends the roll itself.
    const glm::vec3 before = Position();
    const glm::vec3 facing = Forward();
    motor->InputRoll(Yaw());
    Frames(10);
    EXPECT_TRUE(motor->IsRolling());
    EXPECT_TRUE(InState("Roll"));
    Frames(80);
    EXPECT_FALSE(motor->IsRolling());
    EXPECT_TRUE(InState("Idle"));
    if (humanoid) {
        EXPECT_GT(glm::dot(Position() - before, facing), 1.5f);
    }

    // A hit reaction played by the controller begins and ends the motor's reaction.
    animator->SetTrigger("GetHit");
    Frames(3);
    EXPECT_TRUE(motor->IsGettingHit());
    Frames(60);
    EXPECT_FALSE(motor->IsGettingHit());
    EXPECT_TRUE(InState("Idle"));

    // Death: one the record removes at death goes back to the pool at once; a body with a ragdoll drops
    // as a ragdoll, its animation off, and goes back to the pool once the ragdoll time is over; any other
    // lies in the dead state.
    engine::Node* node = motor->GetNode();
    const bool ragdoll = motor->ragdollController != nullptr;
    motor->ForceDead();
    Frames(90);
    EXPECT_FALSE(motor->IsAlive);
    if (Info().DestroyOnDead || Info().ExplodeOnDead) {
        EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(node));
    } else if (ragdoll) {
        EXPECT_TRUE(motor->ragdollController->isRagdoll);
        EXPECT_FALSE(animator->Enabled());
        Frames(150);
        EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(node));
    } else {
        EXPECT_TRUE(InState("Dead"));
    }
    if (!Info().DestroyOnDead && !Info().ExplodeOnDead && !ragdoll) {
        // The resurrection animation brings it back.
        motor->InputResurrect();
        Frames(150);
        EXPECT_TRUE(motor->IsAlive);
        EXPECT_TRUE(InState("Idle"));
    }
    // A character that explodes at death needs its gun for the blast; the templates hold none yet, which
    // its death reports.
    const int expected = Info().ExplodeOnDead && !motor->Weapon.Gun() ? 1 : 0;
    EXPECT_EQ(Problems(*capture), expected) << Lines(*capture);
}

TEST_P(ShippedCharacterTest, WalksOffTheLedgeFallsAndLands) {
    if (Info().IsHelicopter) GTEST_SKIP() << "flown by its HelicopterController";
    ASSERT_NE(Spawn("LedgeTop"), nullptr);
    Frames(30);
    const glm::vec3 ahead = Forward();
    bool fell = false;
    // Walking to the edge 2 ahead and falling 4 takes a slow walker about 4 s; 10 s is plenty.
    Frames(
        600,
        [&] {
            motor->InputMovement(CharacterMovement(ahead, 0.5f));
            fell = fell || motor->IsFalling();
        },
        [&] { return landings > 0; });
    Frames(30);
    EXPECT_TRUE(fell);
    EXPECT_TRUE(played.count("Fall")) << "the fall plays";
    EXPECT_TRUE(played.count("Land")) << "and the landing after it";
    EXPECT_EQ(landings, 1);
    EXPECT_NEAR(Position().y, 0.0f, 0.05f);
    EXPECT_FALSE(motor->IsFalling());
    EXPECT_TRUE(motor->IsAlive);
    EXPECT_EQ(Problems(*capture), 0) << Lines(*capture);
}

INSTANTIATE_TEST_SUITE_P(Records, ShippedCharacterTest, ::testing::ValuesIn(ShippedPrefabs()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

// The motor's ground probe and its feet's ground rays are not cast again while nothing they could meet
// has changed. On the slopes, the step and the ledge a soldier standing, walking and standing again goes
// exactly as one whose probe and rays are cast afresh every frame (a static collider far off moves every
// frame, so nothing probed is kept), its feet set on the same ground.
class GroundProbeTest : public ShippedCharacterTest {};

TEST_P(GroundProbeTest, AKeptProbeAnswersAsAFreshOne) {
    struct Sample {
        glm::vec3 position;
        bool grounded;
        bool onSlope;
        float slope;
        glm::vec3 feet[2];
        float footWeight;
    };
    const std::vector<std::string> markers = {"Slope20", "Slope30", "Slope45", "Slope70", "Step", "LedgeTop"};
    auto run = [&](bool fresh) {
        std::vector<std::vector<Sample>> samples(markers.size());
        TearDown();
        engine::AppConfig config;
        config.dataDir = app.dir;
        config.inMemorySettings = true;
        config.seed = 1;
        app.app = std::make_unique<engine::App>(config);
        SetUp();
        engine::Node* ticker = engine::Node::Create("Ticker");
        ticker->SetPosition({500, -50, 500});
        ticker->AddComponent<engine::BoxCollider>();
        std::vector<CharacterMotor*> motors;
        for (const std::string& marker : markers) motors.push_back(Spawn(marker));
        for (int frame = 0; frame < 240; ++frame) {
            if (fresh) ticker->SetPosition({500, -50, 500.0f + 0.001f * static_cast<float>(frame % 2)});
            for (CharacterMotor* m : motors) {
                if (m && frame >= 60 && frame < 150)
                    m->InputMovement(CharacterMovement(m->GetNode()->Forward(), 0.5f));
            }
            app.app->Step();
            for (size_t i = 0; i < motors.size(); ++i) {
                if (!motors[i]) continue;
                auto* body = motors[i]->GetNode()->GetComponent<engine::Animator>();
                engine::Node* left = body->GetBoneTransform(engine::HumanBodyBones::LeftFoot);
                engine::Node* right = body->GetBoneTransform(engine::HumanBodyBones::RightFoot);
                samples[i].push_back({motors[i]->GetNode()->Position(),
                                      motors[i]->IsGrounded(),
                                      motors[i]->IsOnSlope(),
                                      motors[i]->Slope(),
                                      {left->Position(), right->Position()},
                                      body->GetIKPositionWeight(engine::AvatarIKGoal::LeftFoot)});
            }
        }
        return samples;
    };
    const auto kept = run(false);
    const auto fresh = run(true);
    long planted = 0;
    for (size_t m = 0; m < markers.size(); ++m) {
        SCOPED_TRACE(markers[m]);
        ASSERT_EQ(kept[m].size(), fresh[m].size());
        ASSERT_FALSE(kept[m].empty());
        for (size_t f = 0; f < kept[m].size(); ++f) {
            const Sample& a = kept[m][f];
            const Sample& b = fresh[m][f];
            ASSERT_LT(glm::distance(a.position, b.position), 1e-4f) << "frame " << f;
            ASSERT_EQ(a.grounded, b.grounded) << "frame " << f;
            ASSERT_EQ(a.onSlope, b.onSlope) << "frame " << f;
            ASSERT_NEAR(a.slope, b.slope, 1e-3f) << "frame " << f;
            ASSERT_LT(glm::distance(a.feet[0], b.feet[0]), 1e-4f) << "left foot, frame " << f;
            ASSERT_LT(glm::distance(a.feet[1], b.feet[1]), 1e-4f) << "right foot, frame " << f;
            ASSERT_NEAR(a.footWeight, b.footWeight, 1e-5f) << "frame " << f;
        }
        planted += std::count_if(kept[m].begin(), kept[m].end(),
                                 [](const Sample& s) { return s.footWeight > 0.5f; });
    }
    // The feet were set on the ground in most standing frames (all but the steepest slope's).
    EXPECT_GT(planted, 4 * 120) << "frames with the feet set";
}

// A soldier standing still on a platform keeps its probe; the platform lowered a little is followed down,
// and the platform gone leaves it falling to the floor below.
TEST_P(GroundProbeTest, AKeptProbeGoesWhenTheGroundUnderItChanges) {
    engine::Node* platform = engine::Node::Create("Platform");
    platform->SetLayer(engine::LayerMask::NameToLayer("Ground"));
    platform->SetPosition({30, 0.5f, -20});
    platform->AddComponent<engine::BoxCollider>()->SetSize({4, 1, 4});
    ASSERT_NE(Spawn("Flat"), nullptr);
    motor->GetNode()->SetPosition({30, 1.0f, -20});
    Frames(90);
    ASSERT_TRUE(motor->IsGrounded());
    EXPECT_NEAR(Position().y, 1.0f, 0.05f);
    platform->SetPosition({30, 0.3f, -20});
    Frames(90);
    EXPECT_TRUE(motor->IsGrounded());
    EXPECT_NEAR(Position().y, 0.8f, 0.05f) << "followed the platform down";
    engine::Object::Destroy(platform);
    Frames(120);
    EXPECT_NEAR(Position().y, 0.0f, 0.05f) << "fell to the floor";
    EXPECT_TRUE(motor->IsGrounded());
}

INSTANTIATE_TEST_SUITE_P(Soldier, GroundProbeTest, ::testing::Values("Enemy_Soldier_Rifle"));

}  // namespace
}  // namespace game::test
