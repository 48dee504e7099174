// What an actor shows and what happens around its death: material sets and glow, the alarm of a death in
// sight, the two death stages with drops and summons, the change of side, forced targets and the buff
// triggers of hits and of the player's buff states.

#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/actors/BodyPart.h"
#include "game/data/AIConfig.h"
#include "game/data/RoleEquipInfo.h"
#include "game/world/PropEquipHandler.h"
#include "game/world/PropHandler.h"
#include "tests/game/actors/ActorFixture.h"

namespace game::test {
namespace {

// Drives actors through fixture helpers and reads the outcome from the world, the menu and the
// buff managers. Most deaths come from Motor()->OnHit with damage above the actor's health; DoDrop
// and Die are called directly where one stage is wanted alone. World and StaticDatas values are
// set by each test before the step that reads them.
class ActorDeathTest : public ActorFixture {
protected:
    /// Pick-up templates of the coin and the equipment path, each with its handler and a body.
    void PickUps() {
        engine::TemplateLibrary::RegisterTemplate("Props/Prop_01", [](engine::Node& root) {
            root.AddComponent<PropHandler>();
            root.AddComponent<engine::RigidBody>()->SetUseGravity(false);
        });
        // This is the only equipment path registered here, and it is the one that armor of Quality
        // 0 resolves to in the equipment test.
        engine::TemplateLibrary::RegisterTemplate(
            "Effects/RawArts/common/effects_prop_armor_01",
            [](engine::Node& root) { root.AddComponent<PropEquipHandler>(); });
    }

    static std::vector<PropHandler*> Coins() { return FindAll<PropHandler>(); }
};

// The body has three slots: 0 is the own material, 1 the shield glow, 2 the invincibility glow.
// Both glows start at 0, so a 1 read later was written by the actor.
TEST_F(ActorDeathTest, TheLooksFollowFrozenTransparentAndTheGlowOfTheShieldAndInvincibility) {
    auto own = std::make_shared<engine::Material>("Standard");
    auto shield = std::make_shared<engine::Material>("Glow");
    shield->SetFloat("_Glow", 0.0f);
    auto invincible = std::make_shared<engine::Material>("Glow");
    invincible->SetFloat("_Glow", 0.0f);
    world->FrozenMaterial = std::make_shared<engine::Material>("Frozen");
    world->PlayerOpticalCamouflageMaterial = std::make_shared<engine::Material>("Camouflage");
    world->HologramMaterial = std::make_shared<engine::Material>("Hologram");
    // The lambda captures the materials by reference, so the template may only be instantiated
    // while this test's locals are alive.
    RegisterMover("Test/Shiny", controller, [&](engine::Node& root) {
        engine::Node::Create("Body", &root)
            ->AddComponent<engine::MeshRenderer>()
            ->SetSharedMaterials({own, shield, invincible});
    });
    Actor* player = Fighter(0, Record(), glm::vec3(0.0f), true, "Test/Shiny");
    engine::Renderer* body = player->Renderers.at(0).Get();
    auto frozen = Buff(1, BuffType::Frozen);
    auto godlike = Buff(2, BuffType::Invincible);

    player->EnterTransparentMat();
    EXPECT_EQ(body->SharedMaterials()[0], world->PlayerOpticalCamouflageMaterial);
    // The buff is running before EnterFrozen is called. The result is the three own materials plus
    // the frozen one at index 3, not a replaced slot 0 as with transparency.
    Running(player, frozen);
    player->EnterFrozen();
    ASSERT_EQ(body->MaterialCount(), 4);  // the frozen overlay over the own set wins over transparency
    EXPECT_EQ(body->SharedMaterials()[3], world->FrozenMaterial);
    // Destroying the buff manager's state ends the frozen buff. Only when transparency is left as
    // well does slot 0 show the own material again.
    player->ActorBuffManager->OnDestroy();
    player->ExitTransparentMat();
    EXPECT_EQ(body->SharedMaterials()[0], own);

    player->SetProtect(true);
    Running(player, godlike);
    player->EnterInvincibleMat();
    EXPECT_FLOAT_EQ(body->SharedMaterials()[1]->GetFloat("_Glow"), 1.0f);
    EXPECT_FLOAT_EQ(body->SharedMaterials()[2]->GetFloat("_Glow"), 1.0f);
    EXPECT_FLOAT_EQ(shield->GetFloat("_Glow"), 0.0f);  // the character's own copy glows, not the shared one
    // Dropping the shield may only clear slot 1; slot 2 stays at 1 because the invincibility buff
    // is still running.
    player->SetProtect(false);
    EXPECT_FLOAT_EQ(body->SharedMaterials()[1]->GetFloat("_Glow"), 0.0f);
    EXPECT_FLOAT_EQ(body->SharedMaterials()[2]->GetFloat("_Glow"), 1.0f);

    player->EnterHologramMat();
    // The expected set has four entries, one more than the three own materials, and all are the
    // hologram, so comparing slot 0 alone would miss a partial replacement.
    EXPECT_EQ(body->SharedMaterials(),
              (std::vector<std::shared_ptr<engine::Material>>(4, world->HologramMaterial)));
    player->ExitHologramMat();
    EXPECT_EQ(body->SharedMaterials()[0], own);
    player->ShowMesh(false);
    EXPECT_FALSE(body->Enabled());
}

TEST_F(ActorDeathTest, AWitnessIsAlarmedOnlyWhenItSeesTheBodyAndLinkedEnemiesAlways) {
    engine::TemplateLibrary::RegisterTemplate(Texts::ActorWarningTipsPath, [](engine::Node&) {});
    // One row of the alarm table. The linked flag is set on both witness and victim, and it
    // overrides both sight and ignoresDead, as the last row shows. A witness at z = -50 faces the
    // body, one at z = 50 has it behind its back.
    struct Witness {
        const char* name;
        glm::vec3 position;
        bool linked;
        bool ignoresDead;
        bool alarmed;
    };
    // The witness looks along +z at the body at the origin.
    const Witness witnesses[] = {
        {"in sight at 50", glm::vec3(0.0f, 0.0f, -50.0f), false, false, true},
        {"too far at 120", glm::vec3(0.0f, 0.0f, -120.0f), false, false, false},
        {"behind it", glm::vec3(0.0f, 0.0f, 50.0f), false, false, false},
        {"ignoring the dead", glm::vec3(0.0f, 0.0f, -50.0f), false, true, false},
        {"linked, behind and ignoring the dead", glm::vec3(0.0f, 0.0f, 50.0f), true, true, true},
    };
    for (const Witness& w : witnesses) {
        SCOPED_TRACE(w.name);
        // The flag belongs to the world and survives from row to row. The first row sets it to
        // true, so without this reset the second row would fail although nobody saw the body.
        world->SetHasFoundPlayer(false);
        auto info = Record();
        info->IgnoreOtherDead = w.ignoresDead;
        Actor* witness = Fighter(2, info, w.position);
        witness->IsRelevanced = w.linked;
        Step();
        Actor* victim = Fighter();
        victim->IsRelevanced = w.linked;
        victim->Motor()->OnHit(HitOf(500.0f));
        // Without a real death the rows that expect no alarm would pass for the wrong reason.
        ASSERT_FALSE(victim->IsAlive());
        EXPECT_EQ(world->HasFoundPlayer(), w.alarmed);
        EXPECT_EQ(witness->isShowingWarning, w.alarmed);
        if (w.alarmed) {
            EXPECT_FLOAT_EQ(witness->warningLifeTime, 1.0f);
        }
        // Both actors leave before the next row. A witness left over from the first row would
        // still see the next body and raise the alarm in rows that expect none.
        GamePoolManager::Instance().Despawn(witness->GetNode());
        GamePoolManager::Instance().Despawn(victim->GetNode());
        Step();
    }
}

TEST_F(ActorDeathTest, AHeadKillThrowsItsBonusCoinsAndAPlainKillNone) {
    PickUps();
    // With a base of 10 and the factor at 1000 the wave gets exactly 10. The head factor of 2
    // yields a bonus of another 10, which is what gets split into coins.
    StaticDatas::BaseEnemyDropCoin = 10;
    StaticDatas::EnemyDropCoinFactor = 1000.0f;
    StaticDatas::HeadShotCoinAdditionalFactor = 2.0f;
    // The number of coins is random between 3 and 5, so several seeds are run and the amounts are
    // derived from the count found. With 4 coins each is worth 10 / 4 = 2, which makes 8 in all;
    // with 5 each is worth 2 and nothing is lost.
    for (int seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        engine::Random::Seed(static_cast<uint32_t>(seed));
        // The wave caches add up over kills and are cleared for each seed. HeadKillExtraCoin is
        // not cleared, yet must match this kill's bonus alone, so it has to be overwritten and not
        // summed.
        menu->WaveCacheCoin = 0;
        menu->WaveCacheExtraCoin = 0;
        const size_t before = Coins().size();
        Actor* enemy = Fighter();
        enemy->DoDrop(true, false, nullptr);
        const std::vector<PropHandler*> coins = Coins();
        const int n = static_cast<int>(coins.size() - before);
        ASSERT_GE(n, 3);
        ASSERT_LE(n, 5);
        EXPECT_EQ(menu->WaveCacheCoin, 10);                // the base coin goes to the wave, not to a pick-up
        EXPECT_EQ(menu->HeadKillExtraCoin, (10 / n) * n);  // with 3: 3 each, 9 in all, the 1 left lost
        EXPECT_EQ(menu->WaveCacheExtraCoin, (10 / n) * n);
        for (size_t i = before; i < coins.size(); ++i) {
            EXPECT_EQ(coins[i]->dropInfo.RewardCount, 10 / n);
            EXPECT_TRUE(coins[i]->dropInfo.IsHeadKill);
            EXPECT_FLOAT_EQ(coins[i]->life, 3.0f);
        }
        enemy->DoDrop(true, false, nullptr);  // once a life
        EXPECT_EQ(Coins().size(), coins.size());
    }
    const size_t before = Coins().size();
    Actor* plain = Fighter();
    plain->DoDrop(false, false, nullptr);
    EXPECT_EQ(Coins().size(), before);
    // The 20 is the base coin of the last seed's kill, 10, plus the 10 of this plain kill. The
    // repeated DoDrop on the same enemy added nothing.
    EXPECT_EQ(menu->WaveCacheCoin, 20);
}

TEST_F(ActorDeathTest, BossesMultiplyTheCoinFriendsNeverDropAndEquipmentTakesItsPath) {
    PickUps();
    StaticDatas::BaseEnemyDropCoin = 10;
    StaticDatas::EnemyDropCoinFactor = 1000.0f;
    StaticDatas::BossCoinRatio = 3;
    auto boss = Record();
    boss->IsBoss = true;
    // The coin comes from a death by damage here, not from a direct DoDrop. The base of 10 times
    // the boss ratio of 3 gives 30, and the friend killed next must leave that sum unchanged.
    Fighter(2, boss)->Motor()->OnHit(HitOf(1000.0f));
    EXPECT_EQ(menu->WaveCacheCoin, 30);
    Fighter(0)->Motor()->OnHit(HitOf(1000.0f));
    EXPECT_EQ(menu->WaveCacheCoin, 30);

    Actor* enemy = Fighter();
    auto armor = std::make_shared<RoleEquipInfo>();
    armor->Type = EquipPartType::Armor;
    // Type and Quality select the template: armor at Quality 0 takes the path ending in armor_01
    // that PickUps registers.
    armor->Quality = 0;
    enemy->DropEquipInfo = armor;
    enemy->Motor()->OnHit(HitOf(1000.0f));
    std::vector<PropEquipHandler*> drops = FindAll<PropEquipHandler>();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0]->dropInfo, armor);
    EXPECT_FLOAT_EQ(drops[0]->life, 3.0f);
}

TEST_F(ActorDeathTest, SummonsDieWithAMasterKilledByDamageButNotWithAForcedDeath) {
    Actor* master = Fighter(0);
    Actor* early = Fighter(0);
    Actor* late = Fighter(0);
    for (Actor* slave : {early, late}) {
        // The link has two sides, Master on the summon and SlaveActors on the master, and both are
        // set by hand here. A death must undo both, which the checks on the early summon show.
        slave->Master = master;
        master->SlaveActors.push_back(slave);
    }
    early->Motor()->OnHit(HitOf(1000.0f));  // a summon that died before is no longer listed
    EXPECT_EQ(master->SlaveActors.size(), 1u);
    EXPECT_FALSE(early->Master);

    Actor* forced = Fighter(0);
    Actor* kept = Fighter(0);
    kept->Master = forced;
    forced->SlaveActors.push_back(kept);
    // Die called directly is the forced death; it leaves the summon alive, unlike the fatal hit on
    // the other master below.
    forced->Die();
    EXPECT_TRUE(kept->IsAlive());

    // The death of a summon shortens its master's list, so code that kills the summons of a dying
    // master must allow for the list changing while it works through it.
    master->Motor()->OnHit(HitOf(1000.0f));
    EXPECT_FALSE(late->IsAlive());
    EXPECT_TRUE(master->SlaveActors.empty());
}

TEST_F(ActorDeathTest, ADeathEndsTheBuffsOfAllButThePlayerAndFiresTheirOnDead) {
    auto onDead = Buff(1, BuffType::None, {BuffTriggerEvent::OnDead});
    auto lasting = Buff(2, BuffType::Fear);
    auto attached = Buff(3, BuffType::None);
    attached->AdditionalBuffIds = {1};
    // This has to be set before the actors are spawned, because nothing in this test attaches buff
    // 3 afterwards. Buff 3 only carries buff 1 in its AdditionalBuffIds, and that is how the
    // OnDead buff gets onto both actors.
    StaticDatas::DefaultBuffAttachedIds = {3};
    Actor* enemy = Fighter();
    Actor* player = Player();
    Running(enemy, lasting);
    Running(player, lasting);
    enemy->Motor()->OnHit(HitOf(1000.0f));
    player->Motor()->OnHit(HitOf(1000.0f));
    EXPECT_TRUE(enemy->ActorBuffManager->RunningBuffs().empty());
    ASSERT_EQ(player->ActorBuffManager->RunningBuffs().size(), 2u);  // the fear and the OnDead buff
    EXPECT_EQ(player->ActorBuffManager->RunningBuffs()[1]->StaticData->Id, 1);
    // The player's buffs outlast the death and end with the despawn. The actor can still be read
    // afterwards because the pool keeps it.
    GamePoolManager::Instance().Despawn(player->GetNode());
    EXPECT_TRUE(player->ActorBuffManager->RunningBuffs().empty());
}

// Changing sides has to move the actor between the world's maps, lower the enemy counters, make it
// a forced target and swap its graphs. The counters start at 2 and 4 by hand, so one enemy leaving
// gives 1 and 3.
TEST_F(ActorDeathTest, ATurnedEnemyMovesToThePlayersSideWithItsOwnGraphs) {
    auto info = Record();
    info->SpawnPointGroup = "21";
    info->AIConfig = AIConfig{{"AI/Test/ActorWaitTree"}, {}};
    // The friend config names the same tree as the enemy config and adds a machine. The one FSMO
    // therefore shows that the friend config was used, and the tree has to be told apart by its
    // owner.
    info->ChangeGroupFriendAIConfig = AIConfig{{"AI/Test/ActorWaitTree"}, {"AI/Test/ActorWaitMachine"}};
    Actor* enemy = Fighter(2, info);
    world->currentEnemies[enemy->UniqueId] = enemy;
    world->AliveEnemiesBySpawnPointHead["21"] = 2;
    world->AliveEnemyCountFromPreset = 4;
    enemy->SpawnOrigin = SpawnOrigin::FromPreset;
    // Kept for comparison: the number of trees is 1 before and after, so only a different owner
    // proves that the graph was rebuilt.
    engine::GraphOwner* before = enemy->Motor()->BTOs.at(0).Get();
    // Without a current player the exits fire with no attacker.
    auto exit = Buff(1, BuffType::None, {BuffTriggerEvent::OnExitPlayerBigHead});
    StaticDatas::DefaultBuffAttachedIds = {2};
    Buff(2, BuffType::None)->AdditionalBuffIds = {1};
    // The enemy already exists when the default list is set, so buff 2 is attached by hand and
    // brings the exit buff 1 with it.
    enemy->ActorBuffManager->AttachBuffToActor(2, nullptr);

    enemy->ChangeGroup(true);
    EXPECT_EQ(enemy->GroupId, Layers::GroupFriendId);
    EXPECT_EQ(enemy->Side, Layers::SideFriend);
    EXPECT_TRUE(world->currentFriends.contains(enemy->UniqueId));
    EXPECT_FALSE(world->currentEnemies.contains(enemy->UniqueId));
    EXPECT_EQ(world->AliveEnemiesBySpawnPointHead.at("21"), 1);
    EXPECT_EQ(world->AliveEnemyCountFromPreset, 3);
    EXPECT_TRUE(enemy->IsForceEnemyTarget);
    ASSERT_EQ(world->EnemyForceTargets.size(), 1u);
    ASSERT_EQ(enemy->Motor()->BTOs.size(), 1u);
    ASSERT_EQ(enemy->Motor()->FSMOs.size(), 1u);
    EXPECT_NE(enemy->Motor()->BTOs[0].Get(), before);
    EXPECT_TRUE(enemy->Motor()->BTOs[0]->IsRunning());  // started at once
    ASSERT_EQ(enemy->ActorBuffManager->RunningBuffs().size(), 1u);
    EXPECT_FALSE(enemy->ActorBuffManager->RunningBuffs()[0]->Sender);
    (void)exit;

    // Its death takes it out of the friends and the forced targets.
    enemy->Motor()->OnHit(HitOf(1000.0f));
    EXPECT_FALSE(world->currentFriends.contains(enemy->UniqueId));
    EXPECT_TRUE(world->EnemyForceTargets.empty());

    auto steadfast = Record();
    // With this flag ChangeGroup must have no effect at all: neither the group nor the forced
    // target state may change.
    steadfast->CantChangeGroup = true;
    Actor* loyal = Fighter(2, steadfast);
    loyal->ChangeGroup(true);
    EXPECT_EQ(loyal->GroupId, Layers::GroupEnemyId);
    EXPECT_FALSE(loyal->IsForceEnemyTarget);
}

// Of the master's three pass-on ids only 7 reaches the summon, because its type includes mirrors.
// 8 has the plain type and 9 has no record, so both are left out.
TEST_F(ActorDeathTest, AForcedTargetTakesTheMastersMirroredPassOnBuffs) {
    Buff(7, BuffType::AddCanAddToOtherBuffIncludeMirroe);
    Buff(8, BuffType::AddCanAddToOtherBuff);
    Actor* master = Player();
    master->ActorBuffManager->AddCanAddToOtherBuff(7);
    master->ActorBuffManager->AddCanAddToOtherBuff(8);
    master->ActorBuffManager->AddCanAddToOtherBuff(9);  // not in the table
    Actor* mirror = Fighter(0);
    mirror->Master = master;
    mirror->SetForceEnemyTarget();
    // The second call must change nothing: the id list stays {7} without a duplicate and the world
    // still lists one forced target.
    mirror->SetForceEnemyTarget();
    EXPECT_EQ(mirror->ActorBuffManager->GetAttachedBuffIds(), (std::vector<int>{7}));
    EXPECT_EQ(world->EnemyForceTargets.size(), 1u);
}

// One shot is followed to three actors. Buffs 1 and 2 travel in the shot and land on the target, 3
// and 4 answer for the attacking side, and 5 comes back to the shooter from the target.
TEST_F(ActorDeathTest, HitsFireTheBuffsOfTargetAttackerAndMaster) {
    auto onHit = Buff(1, BuffType::None, {BuffTriggerEvent::OnHit});
    auto firstBullet = Buff(2, BuffType::None, {BuffTriggerEvent::OnFirstBulletHit});
    auto hitOther = Buff(3, BuffType::None, {BuffTriggerEvent::OnHitOther});
    auto withoutWeapon = Buff(4, BuffType::None, {BuffTriggerEvent::OnHitOtherWithoutWeapon});
    auto beHit = Buff(5, BuffType::None, {BuffTriggerEvent::OnBeHit});
    // Returns the ids in running order, so the comparisons below check the order of the triggers
    // as well as which buffs ran.
    auto ids = [](Actor* actor) {
        std::vector<int> running;
        for (const auto& buff : actor->ActorBuffManager->RunningBuffs())
            running.push_back(buff->StaticData->Id);
        return running;
    };
    Actor* master = Player();
    Actor* summon = Fighter(0);
    summon->Master = master;
    // Master and summon were spawned before the default list named buff 6, so both are given it by
    // hand below.
    StaticDatas::DefaultBuffAttachedIds = {6};
    Buff(6, BuffType::None)->AdditionalBuffIds = {3, 4, 5};
    master->ActorBuffManager->AttachBuffToActor(6, nullptr);
    summon->ActorBuffManager->AttachBuffToActor(6, nullptr);
    // With 1000 health the target survives the damage of 1. A death would end its buffs and leave
    // nothing to compare.
    Actor* target = Fighter(2, Record(1000));
    target->ActorBuffManager->AddCanAddToOtherBuff(5);

    Hit shot = HitOf(1.0f, summon->GetNode());
    shot.Type = HitType::Rifle;
    shot.IsFirstBullet = true;
    shot.BuffIds = {1, 2};
    target->Motor()->OnHit(shot);
    EXPECT_EQ(ids(target), (std::vector<int>{1, 2}));
    EXPECT_EQ(ids(master), (std::vector<int>{4}));     // the master hears of a summon's hit, gun or not
    EXPECT_EQ(ids(summon), (std::vector<int>{3, 5}));  // hit another, and the target's pass-on list
    (void)onHit, (void)firstBullet, (void)hitOther, (void)withoutWeapon, (void)beHit;
}

TEST_F(ActorDeathTest, ThePlayersBuffStatesReachTheEnemiesAndTheExitsReachEveryone) {
    Buff(1, BuffType::BigHead);
    // Despite its name, this trigger is what the enter event fires on enemies already in the
    // scene, as the check on running[1] shows.
    auto enter = Buff(2, BuffType::None, {BuffTriggerEvent::BeBigHeadOnSpawn});
    auto exit = Buff(3, BuffType::None, {BuffTriggerEvent::OnExitPlayerBigHead});
    // Set before the two actors are spawned, so both carry the enter and the exit buff through
    // buff 4. The friend could therefore react to the enter event, and its unchanged count at the
    // end is a real result.
    StaticDatas::DefaultBuffAttachedIds = {4};
    Buff(4, BuffType::None)->AdditionalBuffIds = {2, 3};
    Actor* enemy = Fighter();
    Actor* buddy = Fighter(0);
    // Without a player the enter side does nothing and the exit fires with no attacker.
    EventDispatcher::TriggerEvent(Texts::EventOnEnterPlayerBigHead);
    EXPECT_TRUE(enemy->ActorBuffManager->RunningBuffs().empty());
    EventDispatcher::TriggerEvent(Texts::EventOnExitPlayerBigHead);
    ASSERT_EQ(buddy->ActorBuffManager->RunningBuffs().size(), 1u);
    EXPECT_FALSE(buddy->ActorBuffManager->RunningBuffs()[0]->Sender);

    Actor* player = Player();
    // Buff() also enters its record in BuffDataDic, which is why the big head buff can be fetched
    // by id here.
    Running(player, GameDataManager::BuffDataDic.at(1));
    EventDispatcher::TriggerEvent(Texts::EventOnEnterPlayerBigHead);
    const auto& running = enemy->ActorBuffManager->RunningBuffs();
    ASSERT_EQ(running.size(), 2u);  // the exit from before and the enter now
    EXPECT_EQ(running[1]->StaticData, enter);
    EXPECT_EQ(running[1]->Sender.Get(), player->GetNode());
    EXPECT_EQ(buddy->ActorBuffManager->RunningBuffs().size(), 1u);  // friends take no enter side
    (void)exit;
}

}  // namespace
}  // namespace game::test
