// The ground enemies' graphs in the battles of the shipped maps: set up as `redoubt --battle MAP` does,
// with one of each ground kind brought in before the player, and no killing hits from the driver, so the
// enemies die only of the battle's own damage.

#include <gtest/gtest.h>

#include <filesystem>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <set>
#include <string>

#include "engine/nav/NavMesh.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ThirdPersonInput.h"
#include "game/ai/AIMovement.h"
#include "game/boot/BattleDriver.h"
#include "game/boot/GameLauncher.h"
#include "game/boot/GameLoader.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/hud/EnemyHighTipParm.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"
#include "tests/game/boot/DriverBattleFixture.h"

namespace game::test {
namespace {

/// What one brought-in enemy did.
struct Watch {
    int kind = 0;
    Actor* actor = nullptr;
    int uniqueId = 0;
    int firedAtStart = 0;
    float startDistance = 0.0f;
    float nearest = 1e9f;
    bool moved = false;
    bool inCover = false;
    bool struck = false;
    bool rolled = false;
    bool died = false;
    float diedAt = 1e9f;  // distance to the player when it fell
    int fired = 0;
    int marks = 0;                       // exclamation marks over it
    std::set<EnemyHighTipType> circles;  // circle timers over it, by kind
};

// The ground kinds and where they come in, by the angle from the player's forward and the distance: the
// shooters on an arc in front (rifle soldier, shotgun assault, rocketeer, sniper, SMG soldier, guard,
// captain), the strikers behind it (zombie, zombie bomber, brute), so they neither stand in the shooters'
// line of fire nor meet the player's cover on their way.
struct Placement {
    int kind;
    float angle;
    float distance;
};
constexpr Placement kPlacements[] = {{201, -50.0f, 9.0f}, {203, -33.0f, 10.5f}, {221, -17.0f, 12.0f},
                                     {204, 0.0f, 12.0f},  {202, 17.0f, 10.5f},  {251, 33.0f, 9.0f},
                                     {301, 50.0f, 10.5f}, {211, 160.0f, 8.0f},  {212, 180.0f, 9.0f},
                                     {213, 200.0f, 8.0f}};
// The kinds that fire bursts under the exclamation mark, and those aiming single shots under the circle.
const std::set<int> kBurstGunners = {201, 202, 203, 251, 301};
const std::set<int> kCoverFighters = {201, 202, 204, 221, 251, 301};
const std::set<int> kStrikers = {211, 213};

class GroundAIBattle : public DriverBattle {
protected:
    /// One of each ground kind on the navmesh around the player, in its place.
    void BringInTheKinds(GameWorld& world, Actor& player) {
        ASSERT_NE(world.enemySpawner.Get(), nullptr);
        const engine::Node* node = player.GetNode();
        for (const Placement& place : kPlacements) {
            Actor* enemy = BringIn(world, player, place.kind, place.angle, place.distance);
            ASSERT_NE(enemy, nullptr) << place.kind;
            Watch watch;
            watch.kind = place.kind;
            watch.actor = enemy;
            watch.uniqueId = enemy->UniqueId;
            watch.firedAtStart = enemy->Motor() ? enemy->Motor()->FiredCount : 0;
            watch.startDistance = glm::distance(enemy->GetNode()->Position(), node->Position());
            watches.push_back(watch);
        }
    }

    void Observe(GameWorld& world, const Actor& player) {
        const glm::vec3 at = player.GetNode()->Position();
        for (Watch& watch : watches) {
            if (watch.died) continue;
            if (!world.currentEnemies.contains(watch.uniqueId) || !watch.actor->IsAlive()) {
                watch.died = true;
                continue;
            }
            const CharacterMotor* motor = watch.actor->Motor();
            const float distance = glm::distance(watch.actor->GetNode()->Position(), at);
            watch.nearest = std::min(watch.nearest, distance);
            watch.diedAt = distance;
            if (const AIMovement* movement = AIMovement::GetMovement(watch.actor);
                movement && movement->IsMoving())
                watch.moved = true;
            if (motor) {
                watch.inCover |= motor->IsInCover();
                watch.struck |= motor->IsMeleeStriking();
                watch.rolled |= motor->IsRolling();
                watch.fired = motor->FiredCount - watch.firedAtStart;
            }
        }
    }

    std::vector<Watch> watches;
};

TEST_P(GroundAIBattle, EachGroundKindFightsThePlayerByItsGraph) {
    const int mapId = GetParam();
    std::string error;
    ASSERT_TRUE(driver->StartBattle(mapId, error)) << error;
    GameWorld* world = GameWorld::Instance;
    Actor* player = world->CurrentPlayer.Get();
    ASSERT_NE(player, nullptr);
    // The kinds come in once the battle's first enemies joined and the player settled in its cover.
    const ThirdPersonInput* input = player->Input.Get();
    for (int frame = 0; frame < 1800 && (world->currentEnemies.empty() || (input && input->IsCoverSwitching));
         ++frame)
        Step();
    ASSERT_FALSE(world->currentEnemies.empty());
    BringInTheKinds(*world, *player);
    // The warnings the HUD is told of, credited to the enemy they name.
    EventToken token;
    auto watchOf = [this](const Actor* actor) -> Watch* {
        for (Watch& watch : watches)
            if (watch.actor == actor) return &watch;
        return nullptr;
    };
    EventDispatcher::AddEventListener<Actor*, float>(Texts::EventNormalEnemyAimTarget, token,
                                                     [&](Actor* actor, float) {
                                                         if (Watch* watch = watchOf(actor)) ++watch->marks;
                                                     });
    EventDispatcher::AddEventListener<EnemyHighTipParm>(Texts::EventHighDamageEnemyAimTarget, token,
                                                        [&](const EnemyHighTipParm& parm) {
                                                            if (Watch* watch = watchOf(parm.Actor.Get()))
                                                                watch->circles.insert(parm.Type);
                                                        });
    // The explosion warning names no actor: the rocketeer's aims and the bomber's rush raise it.
    int explosionWarnings = 0;
    EventDispatcher::AddEventListener(Texts::EventShowExplosionWarning, token, [&] { ++explosionWarnings; });

    const float seconds = 30.0f;
    const int frames = static_cast<int>(seconds / engine::Time::DeltaTime());
    for (int frame = 0; frame < frames && driver->Result() == BattleDriver::Outcome::Undecided; ++frame) {
        Step();
        Observe(*world, *player);
    }

    int shots = 0;
    int soldierShots = 0;
    int strikes = 0;
    for (const Watch& watch : watches) {
        SCOPED_TRACE("kind " + std::to_string(watch.kind));
        shots += watch.fired;
        if (watch.kind == 201 || watch.kind == 202) soldierShots += watch.fired;
        strikes += watch.struck ? 1 : 0;
        if (kBurstGunners.contains(watch.kind)) {
            EXPECT_GT(watch.marks, 0) << "aims at the player under its exclamation mark";
        }
        if (kCoverFighters.contains(watch.kind)) {
            EXPECT_TRUE(watch.moved || watch.inCover) << "patrols or takes cover";
        }
        if (watch.kind == 203) {
            EXPECT_LT(watch.nearest, watch.startDistance - 2.0f) << "closes in";
        }
        if (kStrikers.contains(watch.kind)) {
            EXPECT_TRUE(watch.moved);
            EXPECT_TRUE(watch.struck) << "strikes the player within reach";
        }
        if (watch.kind == 212) {
            EXPECT_TRUE(watch.died) << "blows itself up at the target";
            EXPECT_LT(watch.diedAt, 4.0f);
        }
    }
    // Shots and strikes happen. Which shooter gets its shots off depends on the fight: one whose ally
    // crosses its line of fire gives up the aim.
    EXPECT_GT(shots, 0);
    EXPECT_GT(soldierShots, 0) << "the soldiers' bursts";
    EXPECT_GT(strikes, 0);
    // The single shots' aims: the sniper's and the rocketeer's circles of their kind, the rocketeer's
    // explosion warning (and the bomber's before it blows up).
    for (const Watch& watch : watches) {
        SCOPED_TRACE("kind " + std::to_string(watch.kind));
        if (watch.kind == 204) {
            EXPECT_TRUE(watch.circles.contains(EnemyHighTipType::Sniper));
        }
        if (watch.kind == 221) {
            EXPECT_TRUE(watch.circles.contains(EnemyHighTipType::RPG));
        }
    }
    EXPECT_GE(explosionWarnings, 2);
    EventDispatcher::RemoveEventListener<Actor*, float>(Texts::EventNormalEnemyAimTarget, token);
    EventDispatcher::RemoveEventListener<EnemyHighTipParm>(Texts::EventHighDamageEnemyAimTarget, token);
    EventDispatcher::RemoveEventListener(Texts::EventShowExplosionWarning, token);
}

INSTANTIATE_TEST_SUITE_P(EveryMap, GroundAIBattle, ::testing::Values(1000, 1001, 1002, 1003, 1004, 1005),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Map" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace game::test
