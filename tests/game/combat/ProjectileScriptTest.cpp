/*
 * Checks the flight of ProjectileScript from Init() to its removal: contact with scenery and
 * characters, impact effects, piercing, splitting, retargeting, homing, being shot down and
 * running out of time. Each test sets the weapon's features first, places targets along +z, fires
 * through the fixture's Fire() and then steps far enough for the projectile to arrive. At half a
 * unit a step, distances turn directly into step counts. Hits are read from a HitRecorder on the
 * target, and a despawned projectile may linger as a node, so its state can still be asked for
 * after it ends.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Object.h"
#include "engine/template/TemplateLibrary.h"
#include "game/combat/DespawnParentBullet.h"
#include "game/combat/GunEffects.h"
#include "game/combat/ProjectileScript.h"
#include "game/data/BigMapInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/WeaponInfo.h"
#include "game/menu/GameMenu.h"
#include "tests/game/combat/ArmsFixture.h"

namespace game::test {
namespace {

constexpr float kSpeed = 30.0f;  // half a unit a physics step

class ProjectileScriptTest : public ArmsFixture {
protected:
    // The template carries one look for each side, "effect0" and "effect2", matching the groups 0
    // and 2 used here, each with a bullet and a smoke node. The player is parked 50 behind the
    // firing point, out of the way of its own shots.
    void SetUp() override {
        ArmsFixture::SetUp();
        engine::TemplateLibrary::RegisterTemplate("Test/Rocket", [](engine::Node& root) {
            root.SetLayer(Layer("Missile"));
            root.AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
            // As a trigger the sphere reports what it touches without being pushed aside, so the
            // path stays straight and the end positions can be calculated.
            root.GetComponent<engine::SphereCollider>()->SetIsTrigger(true);
            root.AddComponent<engine::RigidBody>()->SetUseGravity(false);
            root.AddComponent<ProjectileScript>()->force = kSpeed;
            for (const char* look : {"effect0", "effect2"}) {
                engine::Node* node = engine::Node::Create(look, &root);
                engine::Node::Create("bullet", node);
                engine::Node::Create("smoke", node);
            }
        });
        rocket = engine::TemplateLibrary::Load("Test/Rocket");
        weapon = std::make_shared<WeaponInfo>();
        player = Spawn(0, true);
        Stand(player, glm::vec3(0.0f, 0.0f, -50.0f));
    }

    /// A character on the character layer, held still where it is put.
    void Stand(Actor* actor, glm::vec3 position) {
        engine::Node* node = actor->GetNode();
        node->SetLayer(Layer("Character"));
        // Kinematic, so neither gravity nor a contact moves the character and the distances in the
        // tests stay true.
        node->GetComponent<engine::RigidBody>()->SetIsKinematic(true);
        node->SetPosition(position);
    }

    // Besides placing the enemy, this enters it in the world's table under its unique id and gives
    // it the recorder that Hits() reads. An ally made with Spawn() and Stand() has neither.
    Actor* Enemy(glm::vec3 position) {
        Actor* enemy = Spawn(2);
        Stand(enemy, position);
        enemy->GetNode()->AddComponent<HitRecorder>();
        world->currentEnemies[enemy->UniqueId] = enemy;
        return enemy;
    }

    // The actor must carry a HitRecorder, as those from Enemy() do.
    static int Hits(Actor* actor) {
        return static_cast<int>(actor->GetNode()->GetComponent<HitRecorder>()->hits.size());
    }

    /// A projectile of the player (or of an enemy) fired from the position along +Z.
    ProjectileScript* Fire(glm::vec3 from, Actor* owner = nullptr, Hit hit = {}) {
        // Without an owner the shot is the player's, and it takes the owner's group either way.
        if (!owner) owner = player;
        engine::Node* node = rocket->Instantiate(from, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        auto* projectile = node->GetComponent<ProjectileScript>();
        projectile->WeaponInfo = weapon;
        projectile->Owner = owner;
        projectile->GroupId = owner->GroupId;
        projectile->OriginPrefab = rocket;
        // The damage is 10 whatever the passed hit holds; its other fields, such as the effects,
        // go through unchanged.
        hit.Damage = 10.0f;
        // Init() comes last because it can already strike something close by and end the
        // projectile, and by then the weapon, owner and group must be set.
        projectile->Init(hit);
        return projectile;
    }

    std::shared_ptr<const engine::Template> rocket;
    std::shared_ptr<WeaponInfo> weapon;
    Actor* player = nullptr;
};

TEST_F(ProjectileScriptTest, AWallRightInFrontIsHitInInitAndTheLookOfTheSideIsShown) {
    // The wall is 1 thick around z = 0.8, so its near face is at 0.3, less than the half unit of a
    // single step.
    engine::Node* wall = Box("Wall", glm::vec3(0.0f, 0.0f, 0.8f), glm::vec3(4.0f, 4.0f, 1.0f));
    Step();
    auto* gunEffects = engine::Node::Create("Gun")->AddComponent<GunEffects>();
    gunEffects->HitScene = Effect("Spark");
    Hit hit;
    hit.Effects = gunEffects;
    ProjectileScript* projectile = Fire(glm::vec3(0.0f), nullptr, hit);
    engine::Node* node = projectile->GetNode();
    // No step has run since Fire(), so the contact was found inside Init(), and the projectile was
    // put at the surface at 0.3 instead of beyond it.
    EXPECT_TRUE(projectile->IsDespawned());
    EXPECT_NEAR(node->Position().z, 0.3f, 1e-3f);
    EXPECT_EQ(hub->Count("Spark"), 1);
    ASSERT_EQ(wall->ChildCount(), 1);  // the impact stays on what was hit
    // The impact looks back along -z, out of the face that was struck.
    EXPECT_NEAR(glm::dot(wall->GetChild(0)->Forward(), glm::vec3(0.0f, 0.0f, -1.0f)), 1.0f, 1e-4f);
    // The player's look, its bullet hidden at the end; the smoke waits for the flight.
    EXPECT_TRUE(node->Find("effect0", true)->ActiveSelf());
    EXPECT_FALSE(node->Find("effect2", true)->ActiveSelf());
    EXPECT_FALSE(node->Find("effect0/bullet", true)->ActiveSelf());
    EXPECT_FALSE(node->Find("effect0/smoke", true)->ActiveSelf());
    // The node outlives the end of the projectile by about two seconds; the one extra frame below
    // lets the removal take place. The handle then reads as null.
    engine::Handle<engine::Node> alive = node;
    Step(2 * 60 + 1);
    EXPECT_FALSE(alive.Get());
}

TEST_F(ProjectileScriptTest, TheImpactOnSceneryIsTheShotsThenTheShieldsThenTheMapsOrNone) {
    engine::TemplateLibrary::RegisterTemplate(StaticDatas::HitShieldEffectPath, [](engine::Node&) {});
    engine::TemplateLibrary::RegisterTemplate("Test/MapImpact", [](engine::Node&) {});
    auto* menu = engine::Node::Create("Menu")->AddComponent<GameMenu>();
    auto map = std::make_shared<BigMapInfo>();
    menu->CurrentBigMapInfo = map;
    struct Case {
        const char* layer;
        const char* mapPath;
        std::string expected;
    };
    // The shield effect's expected name is read from its own template, so the test does not depend
    // on how the path is spelled.
    const std::string shield = engine::TemplateLibrary::Load(StaticDatas::HitShieldEffectPath)->Name();
    // These shots carry no effects of their own. The first two rows show that the shield's impact
    // wins over the map's although the map has one, and the third that ordinary scenery gets the
    // map's.
    const Case cases[] = {{"Shield", "Test/MapImpact", shield},
                          {"ForceField", "Test/MapImpact", shield},
                          {"Default", "Test/MapImpact", "MapImpact"},
                          {"Cover", "", ""}};
    float x = 0.0f;
    for (const Case& c : cases) {
        map->HitSceneEffectPath = c.mapPath;
        engine::Node* wall = Box("Wall", glm::vec3(x, 0.0f, 3.2f), glm::vec3(1.0f), c.layer);
        Step();
        ProjectileScript* projectile = Fire(glm::vec3(x, 0.0f, 0.0f));
        // The near face is at z = 2.7 and ten steps cover 5 units, so the shot has arrived.
        Step(10);
        EXPECT_TRUE(projectile->IsDespawned()) << c.layer;
        if (c.expected.empty()) {
            EXPECT_EQ(wall->ChildCount(), 0) << c.layer;
        } else {
            ASSERT_EQ(wall->ChildCount(), 1) << c.layer;
            // rfind() with position 0 asks whether the name starts with the expected text, since
            // an instance's name carries a suffix after that of its template.
            EXPECT_EQ(wall->GetChild(0)->Name().rfind(c.expected, 0), 0u) << c.layer;
        }
        // Each case gets its own lane 10 apart, so the walls left by earlier cases are not in the
        // way.
        x += 10.0f;
    }
}

TEST_F(ProjectileScriptTest, ACharacterIsHitOnceAndItsOwnSideIsPassed) {
    Actor* enemy = Enemy(glm::vec3(0.0f, 0.0f, 4.0f));
    Actor* ally = Spawn(0);
    // The ally stands in front of the enemy on the same line, so the enemy can be hit only if the
    // shot passes through the ally.
    Stand(ally, glm::vec3(0.0f, 0.0f, 2.0f));
    auto* allySeen = ally->GetNode()->AddComponent<HitRecorder>();
    Step();
    ProjectileScript* projectile = Fire(glm::vec3(0.0f));
    Step(15);
    EXPECT_TRUE(allySeen->hits.empty());
    EXPECT_EQ(Hits(enemy), 1);
    EXPECT_TRUE(projectile->IsDespawned());
    EXPECT_EQ(enemy->GetNode()->GetComponent<HitRecorder>()->hits[0].Damage, 10.0f);
}

TEST_F(ProjectileScriptTest, APiercingProjectileDamagesEveryEnemyOnItsLineAndEndsOnScenery) {
    // With the piercing feature a character no longer ends the flight, but scenery still does: the
    // shot goes on past z = 3 and z = 6 and stops at the wall's near face, 10 - 0.5 = 9.5.
    weapon->FeatureMask = static_cast<int>(WeaponFeatureType::Through);
    Actor* first = Enemy(glm::vec3(0.0f, 0.0f, 3.0f));
    Actor* second = Enemy(glm::vec3(0.0f, 0.0f, 6.0f));
    Box("Wall", glm::vec3(0.0f, 0.0f, 10.0f), glm::vec3(4.0f, 4.0f, 1.0f));
    Step();
    ProjectileScript* projectile = Fire(glm::vec3(0.0f));
    Step(30);
    // Exactly one hit each: the projectile overlaps a body for several steps while it passes
    // through and must not strike it again.
    EXPECT_EQ(Hits(first), 1);
    EXPECT_EQ(Hits(second), 1);
    EXPECT_TRUE(projectile->IsDespawned());
    EXPECT_NEAR(projectile->GetNode()->Position().z, 9.5f, 1e-3f);
}

TEST_F(ProjectileScriptTest, ASplitMakesTwoProjectilesFiveDegreesApartThatSpareTheHitActor) {
    weapon->FeatureMask = static_cast<int>(WeaponFeatureType::Split);
    Actor* enemy = Enemy(glm::vec3(0.0f, 0.0f, 4.0f));
    Step();
    ProjectileScript* projectile = Fire(glm::vec3(0.0f));
    // Eight steps cover 4 units, enough to reach the enemy's body while the new projectiles are
    // still close to where they were made.
    Step(8);
    ASSERT_EQ(Hits(enemy), 1);
    std::vector<ProjectileScript*> splits;
    // The new projectiles are roots of the scene, not children of the first, so they are found by
    // going over the root nodes and asking for IsSplit().
    for (engine::Node* root : engine::SceneManager::Current()->ActiveScene()->RootNodes())
        if (auto* made = root->GetComponent<ProjectileScript>(); made && made->IsSplit())
            splits.push_back(made);
    ASSERT_EQ(splits.size(), 2u);
    float yaws[2];
    for (int i = 0; i < 2; ++i) {
        yaws[i] = splits[static_cast<size_t>(i)]->GetNode()->EulerAngles().y;
        // The two start at the body that was just struck; remembering it as their last target
        // keeps them from hitting it again at once.
        EXPECT_EQ(splits[static_cast<size_t>(i)]->lastHitTarget.Get(), enemy);
        EXPECT_NEAR(glm::distance(splits[static_cast<size_t>(i)]->GetNode()->Position(),
                                  projectile->GetNode()->Position()),
                    0.0f, 1.001f);  // two steps of half a unit, give or take rounding
    }
    // Yaw is reported from 0 to 360, so 355 is five degrees to one side and 5 is five to the
    // other. The order is fixed as well, with the negative turn made first.
    EXPECT_NEAR(yaws[0], 355.0f, 1e-2f);
    EXPECT_NEAR(yaws[1], 5.0f, 1e-2f);
    Step(20);
    EXPECT_EQ(Hits(enemy), 1);  // the two went through it and never split again
}

TEST_F(ProjectileScriptTest, ARetargetGoesToTheNearestOtherEnemyAndNeverBack) {
    // The test turns on both the player's buff and the weapon's own flag before it fires, as
    // Init() already gives the shot its one retarget.
    battle.influences.BuffProperty->TrackAnother = true;
    weapon->CanTraceOther = true;
    Actor* first = Enemy(glm::vec3(0.0f, 0.0f, 4.0f));
    Actor* second = Enemy(glm::vec3(6.0f, 0.0f, 4.0f));
    // This enemy stands straight ahead on the shot's line but 200 away, while the second is only 6
    // to the side of the first, so the choice shows that distance decides and not direction.
    Actor* beyond = Enemy(glm::vec3(0.0f, 0.0f, 200.0f));
    Step();
    ProjectileScript* projectile = Fire(glm::vec3(0.0f));
    EXPECT_EQ(projectile->RemainTraceTimes(), 1);
    Step(8);
    ASSERT_EQ(Hits(first), 1);
    EXPECT_EQ(projectile->TrackingTarget(), second);
    // The single retarget is spent on the second enemy, so the hit on that one ends the projectile
    // instead of sending it on or back to the first.
    EXPECT_EQ(projectile->RemainTraceTimes(), 0);
    EXPECT_FALSE(projectile->IsDespawned());
    Step(20);
    EXPECT_EQ(Hits(second), 1);
    EXPECT_EQ(Hits(first), 1);
    EXPECT_EQ(Hits(beyond), 0);
    EXPECT_TRUE(projectile->IsDespawned());
}

TEST_F(ProjectileScriptTest, HomingFollowsThePlayerForEnemiesAndFliesStraightWithoutATarget) {
    weapon->TraceTarget = true;
    // The shooter is the only enemy in the world's table, and at x = 300 it is also out of reach
    // for the player's shot fired from x = 20 further down.
    Actor* shooter = Enemy(glm::vec3(300.0f, 0.0f, 0.0f));
    ProjectileScript* enemyShot = Fire(glm::vec3(0.0f), shooter);
    EXPECT_EQ(enemyShot->TrackingTarget(), player);
    Step(3);
    EXPECT_LT(enemyShot->GetNode()->Forward().z, -0.9f);  // turned toward the player behind it

    ProjectileScript* playerShot = Fire(glm::vec3(20.0f, 0.0f, 0.0f));
    // The shot begins in tracking mode even with no target near. The search in the first step
    // finds none, which switches tracking off and leaves the shot on its straight course.
    EXPECT_TRUE(playerShot->IsTracking());
    Step();
    EXPECT_FALSE(playerShot->IsTracking());  // no enemy within 100
    EXPECT_NEAR(playerShot->GetNode()->Forward().z, 1.0f, 1e-4f);
}

TEST_F(ProjectileScriptTest, AShotDownRocketExplodesWhenItsWeaponDoesElseItIsRemoved) {
    engine::TemplateLibrary::RegisterTemplate("Test/EnemyRocket", [](engine::Node& root) {
        root.AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
        root.AddComponent<engine::RigidBody>()->SetUseGravity(false);
        // Almost no speed, so the rocket stays at z = 5 and the player's shot comes to it.
        root.AddComponent<ProjectileScript>()->force = 0.001f;
        // A bullet look, so the rocket lingers (for its trail) after it ends.
        engine::Node::Create("bullet", engine::Node::Create("effect2", &root));
        // The player's shot strikes this child box and not the rocket's own trigger;
        // DespawnParentBullet passes the contact on to the projectile above it.
        engine::Node* box = engine::Node::Create("HitBox", &root);
        box->SetLayer(Layer("Missile"));
        box->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(1.0f));
        box->AddComponent<DespawnParentBullet>();
    });
    Actor* shooter = Enemy(glm::vec3(50.0f, 0.0f, 0.0f));
    for (bool explodes : {false, true}) {
        // The second rocket gets its own lane, so what lingers of the first cannot catch the shot.
        const float x = explodes ? 10.0f : 0.0f;
        engine::Node* node = engine::TemplateLibrary::Instantiate(
            "Test/EnemyRocket", glm::vec3(x, 0.0f, 5.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        auto* enemyRocket = node->GetComponent<ProjectileScript>();
        auto enemyWeapon = std::make_shared<WeaponInfo>();
        enemyWeapon->ExplodeOnHit = explodes;
        enemyRocket->WeaponInfo = enemyWeapon;
        enemyRocket->Owner = shooter;
        enemyRocket->GroupId = 2;
        enemyRocket->Init(Hit{});
        Step();
        Fire(glm::vec3(x, 0.0f, 0.0f));
        // The box's near face is at z = 4.5 and twelve steps cover 6 units.
        Step(12);
        EXPECT_TRUE(enemyRocket->IsDespawned()) << explodes;
        // Both rockets end, but only the one whose weapon explodes on a hit counts as having hit
        // something.
        EXPECT_EQ(enemyRocket->IsHitted(), explodes);
        // An explosion cannot come twice.
        enemyRocket->OnTakeDamage(nullptr);
    }
}

TEST_F(ProjectileScriptTest, AProjectileWithoutBodyOrColliderIsDestroyedWithOneWarning) {
    engine::TemplateLibrary::RegisterTemplate(
        "Test/Dud", [](engine::Node& root) { root.AddComponent<ProjectileScript>(); });
    engine::Node* node =
        engine::TemplateLibrary::Instantiate("Test/Dud", glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    engine::Handle<engine::Node> alive = node;
    // The capture has to exist before Init() so that it sees a warning from there as well as from
    // the steps after it.
    engine::LogCapture log;
    node->GetComponent<ProjectileScript>()->Init(Hit{});
    Step(3);
    EXPECT_FALSE(alive.Get());
    // One warning over Init() and three steps: the fault is reported once and not again in each
    // frame.
    ASSERT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("Dud(Clone)", engine::LogLevel::Warning));
}

TEST_F(ProjectileScriptTest, AnUnhitProjectileShowsItsSmokeAndEndsOnItsTimer) {
    // Fired 50 up, above the other objects of the test, so only the timer could end it; one second
    // of flight is far short of its 30.
    ProjectileScript* stray = Fire(glm::vec3(0.0f, 50.0f, 0.0f));
    stray->despawnTime = 30.0f;
    Step(60);
    EXPECT_FALSE(stray->IsDespawned());
    EXPECT_TRUE(stray->GetNode()->Find("effect0/smoke", true)->ActiveSelf());  // from the second step on
    ProjectileScript* timed = nullptr;
    {
        engine::Node* node =
            rocket->Instantiate(glm::vec3(0.0f, 80.0f, 0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        timed = node->GetComponent<ProjectileScript>();
        // Set before Init(), unlike the stray's, which changes after Fire() has returned. The 32
        // steps below are 0.533 s, just past the half second.
        timed->despawnTime = 0.5f;
        timed->WeaponInfo = weapon;
        timed->Owner = player;
        timed->Init(Hit{});
    }
    Step(32);
    EXPECT_TRUE(timed->IsDespawned());
}

}  // namespace
}  // namespace game::test
