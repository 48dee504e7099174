/*
 * Runs spawned effects and their helper components in a stepped game and checks what a player
 * would see: when an effect shows, where it stands, which way it faces and when it goes. Most
 * tests register small templates or build nodes in code, set the fields, then step the game and
 * look at the nodes. Times are checked by counting steps of 1/60 s, so a change of a delay or a
 * life needs new step counts. The last two tests run without a battle and cover reading templates,
 * first one with mistakes in it, then the effects named by the game's tables.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/NodeReader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/AddsustainingForce.h"
#include "game/combat/ClearTrailRenderOnDisable.h"
#include "game/combat/DelayActive.h"
#include "game/combat/DestroySelf.h"
#include "game/combat/EffectHandler.h"
#include "game/combat/FaceToBattleCamera.h"
#include "game/combat/FaceToMoveDir.h"
#include "game/combat/GlassPieceShrink.h"
#include "game/combat/HeadShotEffectHandler.h"
#include "game/combat/IgnoreTimeScale.h"
#include "game/combat/MovementScript.h"
#include "game/combat/RandomMaterialUV.h"
#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "tests/game/ScratchApp.h"
#include "tests/game/actors/ActorFixture.h"

namespace game::test {
namespace {

/// Effects spawned from the pool at a fighter's points, in a running battle with a battle camera.
class EffectsTest : public ActorFixture {
protected:
    // The angles are set on the child camera while the rig keeps its default rotation, so an
    // effect that copied the rig instead of the camera would fail the facing test.
    void SetUp() override {
        ActorFixture::SetUp();
        engine::Node* rig = engine::Node::Create("SceneCamera");
        camera = engine::Node::Create("Camera", rig);
        camera->AddComponent<engine::Camera>();
        camera->SetEulerAngles(glm::vec3(20.0f, 45.0f, 0.0f));
        world->CameraBase = rig;
    }

    // Passes null through, so a failed spawn is reported by the caller's ASSERT_NE instead of
    // crashing here.
    static engine::Node* Instance(const EffectHandler* handler) {
        return handler ? handler->GetNode() : nullptr;
    }
    static bool Pooled(engine::Node* node) { return GamePoolManager::Instance().IsSpawned(node); }
    // Being inactive is the only sign looked at, and an effect still waiting for its delay is
    // inactive too. The result therefore tells something only once the effect has been seen
    // active.
    static bool Parked(engine::Node* node) { return !node->ActiveSelf(); }

    engine::Node* camera = nullptr;
};

TEST_F(EffectsTest, TheSpawningContractStartsTheEffectAtItsPointForItsLife) {
    engine::TemplateLibrary::RegisterTemplate("Effects/Test/Timed", [](engine::Node& root) {
        auto* handler = root.AddComponent<EffectHandler>();
        handler->EP = "ef_02";
        handler->Delay = 0.1f;
        handler->Life = 0.5f;
    });
    engine::TemplateLibrary::RegisterTemplate("Effects/Test/Bare", [](engine::Node&) {});
    engine::TemplateLibrary::RegisterTemplate(
        "Effects/Test/Nowhere", [](engine::Node& root) { root.AddComponent<EffectHandler>()->EP = "ef_09"; });
    Actor* actor = Fighter(2, nullptr, glm::vec3(3.0f, 0.0f, 1.0f));

    engine::Node* timed = Instance(EffectHandler::Spawn("Effects/Test/Timed", actor));
    ASSERT_NE(timed, nullptr);
    EXPECT_FALSE(timed->ActiveSelf());
    // Ten steps are about 0.17 s, past the 0.1 s delay. With the thirty below it makes about 0.67
    // s, past delay and life together (0.1 + 0.5 = 0.6 s).
    Step(10);
    EXPECT_TRUE(timed->ActiveSelf());
    // Where the point was when it showed (the fighter settles a little meanwhile).
    EXPECT_LT(glm::distance(timed->Position(), actor->EffectPoint("ef_02")->Position()), 1e-3f);
    Step(30);
    EXPECT_TRUE(Parked(timed));

    // A template without a handler gets one (default point and life).
    EffectHandler* added = EffectHandler::Spawn("Effects/Test/Bare", actor);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->EP, "ef_00");
    Step(2);
    EXPECT_LT(glm::distance(Instance(added)->Position(), actor->EffectPoint("ef_00")->Position()), 1e-3f);

    // A point the actor lacks: hidden until it goes, nothing else changes.
    engine::Node* nowhere = Instance(EffectHandler::Spawn("Effects/Test/Nowhere", actor));
    ASSERT_NE(nowhere, nullptr);
    Step(10);
    EXPECT_FALSE(nowhere->ActiveSelf());
    // An empty path and a path without a template both give null, so callers have to check the
    // result before using it.
    EXPECT_EQ(EffectHandler::Spawn("", actor), nullptr);
    EXPECT_EQ(EffectHandler::Spawn("Effects/Test/Missing", actor), nullptr);
}

TEST_F(EffectsTest, AnAttachedEffectFollowsItsPointAndGoesInTheFrameThePointIsDeactivated) {
    engine::TemplateLibrary::RegisterTemplate("Effects/Test/Aura", [](engine::Node& root) {
        auto* handler = root.AddComponent<EffectHandler>();
        handler->Attach = true;
        // With a life of 0 the effect is still showing three steps later, so the parking checked
        // at the end comes from the point's deactivation and not from a lifetime running out.
        handler->Life = 0.0f;
    });
    Actor* actor = Fighter(2);
    EffectHandler* aura = EffectHandler::Spawn("Effects/Test/Aura", actor);
    ASSERT_NE(aura, nullptr);
    Step(2);
    engine::Node* point = actor->EffectPoint("ef_00");
    // Only the point is moved, and only after the effect has started. An effect that took its
    // position once, when it appeared, would still stand at the old place.
    point->SetPosition(glm::vec3(4.0f, 2.0f, 1.0f));
    Step();
    EXPECT_EQ(Instance(aura)->Position(), glm::vec3(4.0f, 2.0f, 1.0f));
    EXPECT_TRUE(Instance(aura)->ActiveSelf());
    // The point is switched off, not destroyed, and a single step has to be enough for the effect
    // to go.
    point->SetActive(false);
    Step();
    EXPECT_TRUE(Parked(Instance(aura)));
}

TEST_F(EffectsTest, FacingEffectsTurnLikeTheBattleCameraOnlyInBattle) {
    engine::Node* handled = engine::Node::Create("Handled");
    auto* handler = handled->AddComponent<EffectHandler>();
    handler->FaceToCamera = true;
    engine::Node* plain = engine::Node::Create("Plain");
    plain->AddComponent<FaceToBattleCamera>();

    // Set before the first step, so neither node is stepped while a battle runs. Otherwise both
    // could already have turned and the identity checks would fail.
    menu->state = GameState::Ready;
    Step(2);
    EXPECT_EQ(handled->Rotation(), engine::Quat::Identity());
    EXPECT_EQ(plain->Rotation(), engine::Quat::Identity());

    menu->state = GameState::Playing;
    Step();
    for (engine::Node* node : {handled, plain}) {
        EXPECT_NEAR(node->EulerAngles().x, 20.0f, 1e-3f);
        EXPECT_NEAR(node->EulerAngles().y, 45.0f, 1e-3f);
    }
}

TEST_F(EffectsTest, APooledEffectStartsFromItsFirstLayoutWithNoTrailLeft) {
    engine::TemplateLibrary::RegisterTemplate("Effects/Test/HeadShot", [](engine::Node& root) {
        engine::Node* shard = engine::Node::Create("Shard", &root);
        // This offset of 0.5 is the first layout, the one that has to come back on the second
        // spawn.
        shard->SetLocalPosition(glm::vec3(0.0f, 0.5f, 0.0f));
        root.AddComponent<HeadShotEffectHandler>()->ResetObjects = {shard};
        shard->AddComponent<engine::TrailRenderer>();
        root.AddComponent<ClearTrailRenderOnDisable>()->ClearOverDistance = 2.0f;
    });
    GamePoolManager& pool = GamePoolManager::Instance();
    engine::Node* effect = pool.Spawn("Effects/Test/HeadShot", glm::vec3(0.0f), engine::Quat::Identity());
    ASSERT_NE(effect, nullptr);
    engine::Node* shard = effect->Find("Shard");
    auto* trail = shard->GetComponent<engine::TrailRenderer>();
    // From one step to the next the root moves by 0.3 and the shard by about 1.04 in all, both
    // below the limit of 2, so the trail is kept and grows. The climb also leaves the shard at a
    // height of 4.5, away from its first place.
    for (int i = 0; i < 5; ++i) {
        effect->SetPosition(glm::vec3(0.3f * static_cast<float>(i), 0.0f, 0.0f));
        shard->SetLocalPosition(glm::vec3(0.0f, 0.5f + i, 0.0f));
        Step();
    }
    ASSERT_GT(trail->PositionCount(), 0);
    // A jump of more than ClearOverDistance leaves no streak.
    effect->SetPosition(glm::vec3(30.0f, 0.0f, 0.0f));
    // The root goes from 1.2 to 30 in one step, a jump of 28.8. One position is still accepted,
    // since a trail may begin again at the new place.
    Step();
    EXPECT_LE(trail->PositionCount(), 1);

    pool.Despawn(effect, 0.0f);
    Step();
    engine::Node* again = pool.Spawn("Effects/Test/HeadShot", glm::vec3(0.0f), engine::Quat::Identity());
    // The checks below depend on getting the same node back: shard and trail point into the first
    // instance, and a newly built copy would have the right layout even if nothing had been reset.
    ASSERT_EQ(again, effect);
    // No step runs after the spawn, so the layout and the empty trail must be in place by the time
    // Spawn returns.
    EXPECT_EQ(shard->LocalPosition(), glm::vec3(0.0f, 0.5f, 0.0f));
    EXPECT_EQ(trail->PositionCount(), 0);
}

TEST_F(EffectsTest, UnscaledEffectsPlayThroughAPause) {
    std::string error;
    // The curve is a straight line from 0 to 2 over 2 s, with tangents of 1 at both ends, so the x
    // position reads directly as the seconds played.
    auto clip =
        engine::AnimationClip::Parse(nlohmann::json::parse(R"({"length": 2, "wrapMode": "ClampForever",
        "curves": [{"property": "localPosition.x", "keys": [{"time": 0, "value": 0, "outTangent": 1},
                                                           {"time": 2, "value": 2, "inTangent": 1}]}]})"),
                                     "Slide", error);
    ASSERT_TRUE(clip) << error;
    engine::Node* root = engine::Node::Create("Effect");
    engine::Node* part = engine::Node::Create("Part", root);
    auto* animation = part->AddComponent<engine::Animation>();
    animation->AddClip(clip);
    animation->Play();
    auto* animator = part->AddComponent<engine::Animator>();
    auto* particles = part->AddComponent<engine::ParticleSystem>();
    // Sits on the root while the animation, the animator and the particles are on the child, so it
    // has to reach components below its own node.
    root->AddComponent<IgnoreTimeScale>();
    engine::Node* lone = engine::Node::Create("Lone");
    auto* loneAnimation = lone->AddComponent<engine::Animation>();
    loneAnimation->AddClip(clip);
    loneAnimation->Play();
    // This variant is tried on the very node that holds the animation.
    lone->AddComponent<IgnoreTimeScaleOnlyOne>();

    // At a scale of 0 the scaled clock stands still, so 0.5 after thirty steps can only come from
    // unscaled time. The tolerance of 0.02 is a little more than one step.
    engine::Time::SetTimeScale(0.0f);
    Step(30);
    EXPECT_NEAR(part->LocalPosition().x, 0.5f, 0.02f);
    EXPECT_NEAR(lone->LocalPosition().x, 0.5f, 0.02f);
    EXPECT_EQ(animator->UpdateMode(), engine::AnimatorUpdateMode::UnscaledTime);
    EXPECT_GT(particles->Time(), 0.4f);
    // The scale is static state, so it is set back here to keep the pause from outlasting the
    // test. The checks above are EXPECTs, which carry on after a failure, so this line is still
    // reached.
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(EffectsTest, SheetTilesAndDelayedChildren) {
    engine::Node* sheet = engine::Node::Create("Sheet");
    // The node stays inactive until all the fields are filled in, so the component first runs with
    // the final values and not with its defaults.
    sheet->SetActive(false);
    sheet->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::make_shared<engine::Material>());
    auto* uv = sheet->AddComponent<RandomMaterialUV>();
    uv->tileX = 4;
    uv->tileY = 2;
    uv->Roll = true;
    uv->fps = 10.0f;
    sheet->SetActive(true);
    Step();
    engine::Material* material = sheet->GetComponent<engine::Renderer>()->GetMaterial();
    // One tile of a sheet of 4 by 2 covers 1/4 of the width and 1/2 of the height.
    EXPECT_EQ(material->GetTextureScale("_MainTex"), glm::vec2(0.25f, 0.5f));
    // Frame n = whole(time x 10) mod 8 at column n mod 4, row n / 4.
    const int n = static_cast<int>(engine::Time::GameTime() * 10.0f) % 8;
    // The expected frame comes from the game clock, not from the time since activation. At 0.65 s,
    // for example, n is 6, which is column 2 of row 1 and an offset of (0.5, 0.5).
    EXPECT_EQ(material->GetTextureOffset("_MainTex"), glm::vec2(0.25f * (n % 4), 0.5f * (n / 4)));

    engine::Node* burst = engine::Node::Create("Burst");
    burst->SetActive(false);
    engine::Node* first = engine::Node::Create("First", burst);
    engine::Node* second = engine::Node::Create("Second", burst);
    auto* delayed = burst->AddComponent<DelayActive>();
    delayed->Gos = {first, second};
    // Paired with Gos by index: first waits 0.1 s and second 0.4 s.
    delayed->Delays = {0.1f, 0.4f};
    burst->SetActive(true);
    // Checked before any step: activating the parent must hide both children at once, or they
    // would flash up for a frame.
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_FALSE(second->ActiveSelf());
    // Twelve steps are 0.2 s, between the two delays; twenty more make about 0.53 s, past both.
    Step(12);
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_FALSE(second->ActiveSelf());
    Step(20);
    EXPECT_TRUE(second->ActiveSelf());
}

TEST_F(EffectsTest, SimpleMotionsAndLifetimes) {
    engine::Node* arrow = engine::Node::Create("Arrow");
    arrow->AddComponent<FaceToMoveDir>();
    engine::Node* glass = engine::Node::Create("Glass");
    auto* shrink = glass->AddComponent<GlassPieceShrink>();
    shrink->lifeline = 0.5f;
    // This node and the next destroy themselves during the test. A handle reads as null after
    // that, where a plain pointer would dangle.
    engine::Handle<engine::Node> glassHandle = glass;
    engine::Handle<engine::Node> shortLived = engine::Node::Create("Spark");
    shortLived->AddComponent<DestroySelf>()->lifeLine = 0.25f;
    engine::Node* pushed = engine::Node::Create("Pushed");
    pushed->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
    // Gravity is off and the body starts high up, so a speed along z can only come from the force.
    pushed->AddComponent<engine::RigidBody>()->SetUseGravity(false);
    pushed->SetPosition(glm::vec3(0.0f, 5.0f, 0.0f));
    pushed->AddComponent<AddsustainingForce>()->Force = glm::vec3(0.0f, 0.0f, 2.0f);
    engine::Node* spinner = engine::Node::Create("Spinner");
    spinner->SetActive(false);
    auto* motion = spinner->AddComponent<MovementScript>();
    motion->X = true;
    motion->moveXVal = 2.0f;
    motion->moveTime = 0.5f;
    motion->rotateZ = true;
    motion->rotVal = glm::vec2(90.0f, 90.0f);
    spinner->SetActive(true);
    // The arrow stands still for one step first, so that its move to x = 1 is a change of place
    // between two steps.
    Step();

    arrow->SetPosition(glm::vec3(1.0f, 0.0f, 0.0f));
    // The arrow moves once and then rests, so it must keep its facing while it no longer moves.
    // Sixteen steps have now run, about 0.27 s: past the spark's 0.25 s, but within the glass's
    // 0.5 s, so glass may still be used below.
    Step(15);
    EXPECT_NEAR(glm::dot(arrow->Forward(), glm::vec3(1.0f, 0.0f, 0.0f)), 1.0f, 1e-4f);
    EXPECT_LT(glass->LocalScale().x, 0.7f);
    EXPECT_EQ(shortLived.Get(), nullptr);
    EXPECT_GT(pushed->GetComponent<engine::RigidBody>()->Velocity().z, 0.0f);
    // A quarter second: half-way out along x, a quarter turn of 90 degrees a second about z.
    EXPECT_NEAR(spinner->LocalPosition().x, 1.0f, 0.15f);
    // 90 degrees a second for 0.25 s gives 22.5; sixteen full steps would give 24, which the
    // tolerance admits.
    EXPECT_NEAR(spinner->LocalEulerAngles().z, 22.5f, 2.0f);
    Step(15);
    // After about 0.52 s, just past moveTime, the spinner is at its far end. Thirty steps later,
    // at about 1.02 s, it is back at 0, so out and back take two moveTimes.
    EXPECT_NEAR(spinner->LocalPosition().x, 2.0f, 0.15f);
    EXPECT_EQ(glassHandle.Get(), nullptr);
    Step(30);
    EXPECT_NEAR(spinner->LocalPosition().x, 0.0f, 0.15f);
}

TEST(EffectTemplateTest, AWrongFieldOrAnUnknownComponentIsReportedAndTheRestLoads) {
    ScratchApp app;
    GameplayComponentTypes::Register();
    // Capturing starts after the registration, so the lines looked at below come from the read.
    engine::LogCapture log;
    std::unique_ptr<engine::Node> effect =
        engine::NodeReader::Read(nlohmann::json::parse(R"({"name": "Spark", "components": [
        {"type": "EffectHandler", "EP": "ef_01", "Life": "long", "Attach": true},
        {"type": "Sparkle"},
        {"type": "RandomMaterialUV", "tileX": 0, "tileY": 3},
        {"type": "DelayActive", "Gos": ["Spark/Child"], "Delays": []}],
        "children": [{"name": "Child"}]})"),
                                 "Effects/Test/Spark");
    ASSERT_NE(effect, nullptr);
    auto* handler = effect->GetComponent<EffectHandler>();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->EP, "ef_01");
    // Life was given as text, so the default of 3 stays, while EP and Attach in the same component
    // are still read.
    EXPECT_FLOAT_EQ(handler->Life, 3.0f);
    EXPECT_TRUE(handler->Attach);
    auto* uv = effect->GetComponent<RandomMaterialUV>();
    ASSERT_NE(uv, nullptr);
    // A tile count divides the sheet, so 0 cannot be used and comes out as 1; the valid tileY is
    // kept.
    EXPECT_EQ(uv->tileX, 1);
    EXPECT_EQ(uv->tileY, 3);
    std::string lines;
    // Joined into one text, so the checks do not depend on the order of the reports, and a failure
    // prints them all.
    for (const auto& line : log.Lines()) lines += line.text + "\n";
    EXPECT_NE(lines.find("Life"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Sparkle"), std::string::npos) << lines;
    EXPECT_NE(lines.find("tileX"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Delays"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Effects/Test/Spark"), std::string::npos) << lines;
}

TEST(EffectContentTest, EveryEffectTheTablesNameLoadsWithItsHandlerAndNoWarning) {
    ScratchApp app;
    GameplayComponentTypes::Register();
    GameDataManager::Clear();
    GameDataManager::LoadStaticDatas();
    // A set, because many records may name the same effect and each path needs loading only once.
    std::set<std::string> paths{StaticDatas::HitShieldEffectPath};
    for (const auto& buff : *GameDataManager::BuffDatas) {
        paths.insert(buff->EffectPaths.begin(), buff->EffectPaths.end());
        paths.insert(buff->ExitEffectPaths.begin(), buff->ExitEffectPaths.end());
    }
    for (const auto* table : {&GameDataManager::weaponInfosA, &GameDataManager::weaponInfosB}) {
        if (!*table) continue;
        for (const auto& weapon : **table)
            for (const std::string* path :
                 {&weapon->HitActorName, &weapon->HitSceneName, &weapon->HitExplodeName})
                if (!path->empty()) paths.insert(*path);
    }
    for (const auto* table : {&GameDataManager::bigMapInfosA, &GameDataManager::bigMapInfosB}) {
        if (!*table) continue;
        for (const auto& map : **table)
            if (!map->HitSceneEffectPath.empty()) paths.insert(map->HitSceneEffectPath);
    }
    // The set holds its own copies of the paths, so the tables can be dropped before the templates
    // are built.
    GameDataManager::Clear();
    // The shield path is in the set from the start, so a size of 1 would mean that the tables
    // added nothing and the loop proved little.
    ASSERT_GT(paths.size(), 1u);
    for (const std::string& path : paths) {
        // A new capture for each path, so a warning is counted against the effect that caused it.
        engine::LogCapture log;
        engine::Node* effect = engine::TemplateLibrary::Instantiate(path);
        ASSERT_NE(effect, nullptr) << path;
        EXPECT_NE(effect->GetComponent<EffectHandler>(), nullptr) << path;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0u) << path;
    }
}

}  // namespace
}  // namespace game::test
