/*
 * Loads the shipped weapon, projectile and enemy templates from the assets and checks that they
 * carry the parts that the code expects. Projectiles are also fired at a wall and have to end
 * there, while guns are checked for their listeners, beams and sights. The gameplay component
 * types have to be registered before the first template is loaded, and a log capture turns
 * warnings along the way into failures.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/template/TemplateLibrary.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/BaseGun.h"
#include "game/combat/DespawnParentBullet.h"
#include "game/combat/GunAlerts.h"
#include "game/combat/GunEffects.h"
#include "game/combat/GunSounds.h"
#include "game/combat/LaserScope.h"
#include "game/combat/Melee.h"
#include "game/combat/ProjectileScript.h"
#include "game/combat/PropLaya.h"
#include "game/combat/PropWormhole.h"
#include "game/data/WeaponInfo.h"
#include "tests/game/combat/ArmsFixture.h"

namespace game::test {
namespace {

// Turns each file name into a template path without its extension, as the library expects it. The
// order of a directory iterator is unspecified, so sorting keeps the runs and their failure output
// the same everywhere. A missing folder makes the iterator throw.
std::vector<std::string> ShippedProjectiles() {
    std::vector<std::string> paths;
    const auto folder = std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets" / "Weapons" / "Projectiles";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        paths.push_back("Weapons/Projectiles/" + entry.path().stem().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST_F(ArmsFixture, ShippedProjectilesLoadWithoutAWarningAndEndOnAWall) {
    GameplayComponentTypes::Register();
    const auto paths = ShippedProjectiles();
    ASSERT_FALSE(paths.empty());
    // At 400 by 400 the wall also stops a projectile that leaves its straight line.
    Box("Wall", glm::vec3(0.0f, 0.0f, 4.0f), glm::vec3(400.0f, 400.0f, 1.0f));
    Step();
    int rockets = 0, lava = 0, wormholes = 0;
    for (const std::string& path : paths) {
        // A new capture for each projectile covers its whole life from load to impact, so a
        // warning is charged to the right path.
        engine::LogCapture log;
        auto prefab = engine::TemplateLibrary::Load(path);
        ASSERT_NE(prefab, nullptr) << path;
        engine::Node* node = prefab->Instantiate(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        auto* projectile = node->GetComponent<ProjectileScript>();
        ASSERT_NE(projectile, nullptr) << path;
        EXPECT_NE(node->Find("effect0/bullet", true), nullptr) << path;
        EXPECT_NE(node->Find("effect2/smoke", true), nullptr) << path;
        // Only rockets have this node, so its absence is no failure; the counter makes sure that
        // the branch runs at least once.
        if (engine::Node* box = node->Find("Missile", true)) {
            EXPECT_NE(box->GetComponent<DespawnParentBullet>(), nullptr) << path;
            EXPECT_EQ(box->Layer(), Layer("Missile"));
            ++rockets;
        }
        // The summoned prefab is inspected through its prototype, without putting it into the
        // world.
        if (projectile->ExplosionSummonPrefab) {
            EXPECT_NE(projectile->ExplosionSummonPrefab->Prototype().GetComponent<PropLaya>(), nullptr)
                << path;
            ++lava;
        }
        wormholes += node->GetComponent<PropWormhole>() != nullptr;
        auto weapon = std::make_shared<WeaponInfo>();
        // The weapon record and the owner are set before Init, which starts the flight.
        projectile->WeaponInfo = weapon;
        projectile->Owner = Spawn(0);
        projectile->Init(Hit{});
        // The steps must be enough for even the slowest shipped projectile to reach the wall and
        // despawn.
        Step(30);
        EXPECT_TRUE(projectile->IsDespawned()) << path;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << path;
    }
    // These counts keep the conditional checks above from passing unnoticed because no shipped
    // projectile has such a part.
    EXPECT_GE(rockets, 1);
    EXPECT_GE(lava, 1);
    EXPECT_GE(wormholes, 1);
}

TEST_F(ArmsFixture, ShippedWeaponsCarryTheirEffectsLasersAndClaws) {
    GameplayComponentTypes::Register();
    engine::LogCapture log;
    // Every gun tells its effects, sounds and alerts.
    for (const char* prefab : {"Weapon_1001", "Weapon_1061", "Weapon_2004", "Weapon_1071"}) {
        engine::Node* node = engine::TemplateLibrary::Instantiate(
            std::string("Weapons/") + prefab, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        ASSERT_NE(node, nullptr) << prefab;
        auto* gun = node->GetComponent<BaseGun>();
        ASSERT_NE(gun, nullptr) << prefab;
        EXPECT_NE(node->GetComponent<GunEffects>(), nullptr) << prefab;
        EXPECT_NE(node->GetComponent<GunSounds>(), nullptr) << prefab;
        EXPECT_NE(node->GetComponent<GunAlerts>(), nullptr) << prefab;
        // Three is one listener each for effects, sounds and alerts; a part that registered twice
        // would fail here too.
        EXPECT_EQ(gun->Listeners().size(), 3u) << prefab;
    }
    Step();
    // The player's sniper rifle places a beam; the enemy sniper's sight passes its own side.
    engine::Node* rifle = engine::TemplateLibrary::Instantiate("Weapons/Weapon_1061", glm::vec3(0.0f),
                                                               glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // The beam is looked for after an update of the new rifle, not straight after its creation.
    Step();
    EXPECT_NE(rifle->GetComponent<BaseGun>()->LaserBeam(), nullptr);
    engine::Node* enemySniper = engine::TemplateLibrary::Instantiate("Weapons/Weapon_2004", glm::vec3(0.0f),
                                                                     glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // The argument includes inactive children, so the sight is found even if it is switched off in
    // the template.
    auto* scope = enemySniper->GetComponentInChildren<LaserScope>(true);
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->GroupId, 2);
    EXPECT_TRUE(scope->CheckRayCast);
    // A launcher fires its projectile.
    engine::Node* launcher = engine::TemplateLibrary::Instantiate("Weapons/Weapon_2021", glm::vec3(0.0f),
                                                                  glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_NE(launcher->GetComponent<BaseGun>()->Bullet, nullptr);
    // The zombies strike with a claw in hand.
    engine::Node* claw = engine::TemplateLibrary::Instantiate("Weapons/Weapon_2011", glm::vec3(0.0f),
                                                              glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_NE(claw->GetComponent<Melee>(), nullptr);
    auto zombie = engine::TemplateLibrary::Load("Avatars/Enemy_Zombie");
    ASSERT_NE(zombie, nullptr);
    // The claw sits somewhere below the zombie's root, so the search goes through the prototype's
    // children, and no zombie has to be spawned.
    EXPECT_NE(zombie->Prototype().GetComponentInChildren<Melee>(true), nullptr);
    // The capture was opened before the first weapon was loaded, so this covers the whole test,
    // the zombie included.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
}

}  // namespace
}  // namespace game::test
