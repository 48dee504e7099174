// What a hit does on its way to the health and what a death counts: the player's protections and damage
// reduction, the bonuses of the player's hits and of head shots, the kill bookkeeping of a death by damage
// (assassinations, head kills, special-attack energy, the killer's buffs, the rewards of the kill), the
// forced death that counts nothing, and the body that goes back to the pool or lies on the dead layer.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "game/combat/BaseMelee.h"
#include "game/combat/Melee.h"
#include "game/combat/Gun.h"
#include "game/combat/Melee.h"
#include "game/data/BigMapInfo.h"
#include "tests/game/actors/ActorFixture.h"

namespace game::test {
namespace {

class ActorHitTest : public ActorFixture {
protected:
    /// A gun in the character's hand holding that weapon record.
    static Gun* Arm(Actor* actor, const std::shared_ptr<WeaponInfo>& record) {
        engine::Node* item = engine::Node::Create("Gun", actor->GetNode());
        auto* gun = item->AddComponent<Gun>();
        gun->SetWeaponInfo(record);
        actor->Motor()->Weapon.RightItem = item;
        return gun;
    }

    static Hit HeadShot(float damage, engine::Node* attacker = nullptr) {
        return HitOf(damage, attacker, glm::vec3(0.0f, 1.8f, 0.0f));
    }
};

TEST_F(ActorHitTest, ThePlayersProtectionsTurnAHitAwayUntilTheyAreDown) {
    Actor* player = Player();
    CharacterMotor* motor = player->Motor();
    // The first seconds of a wave.
    battle.influences.EquipProperty->InvincibleInWaveSecond = 5.0f;
    world->WaveStartTime = GameHelper::GameTime();
    motor->OnHit(HitOf(10.0f));
    EXPECT_TRUE(Taken(player).empty());
    world->WaveStartTime = GameHelper::GameTime() - 5.0f;

    // The motor's own invincibility.
    motor->IsInvincible = true;
    motor->OnHit(HitOf(10.0f));
    EXPECT_TRUE(Taken(player).empty());
    motor->IsInvincible = false;

    // The shield takes one hit and goes; the next one counts.
    player->SetProtect(true);
    motor->OnHit(HitOf(10.0f));
    EXPECT_TRUE(Taken(player).empty());
    EXPECT_FALSE(player->Protected);
    motor->OnHit(HitOf(10.0f));
    ASSERT_EQ(Taken(player).size(), 1u);
    EXPECT_FLOAT_EQ(player->Health(), 90.0f);
}

TEST_F(ActorHitTest, ThePlayersDamageReductionIsRoundedUpAndExplosiveAttackersAreCounted) {
    battle.influences.TalentProperty->DamageReductionPercent = 0.2f;
    battle.influences.BuffProperty->DamageReductionPercent = 0.1f;
    battle.influences.EquipProperty->DamageReduction = 0.0f;
    Actor* player = Player();
    Actor* bomber = Fighter();
    auto launcher = Weapon(30);
    launcher->Type = WeaponMasterType::Explosive;
    Arm(bomber, launcher);
    int landed = 0;
    bomber->Motor()->SuccessfullyHit.Add([&landed](const Hit&) { ++landed; });

    player->Motor()->OnHit(HitOf(37.0f, bomber->GetNode()));
    ASSERT_EQ(Taken(player).size(), 1u);
    EXPECT_FLOAT_EQ(Taken(player)[0].Damage, 27.0f);  // ceil(37 x 0.8 x 0.9) = ceil(26.64)
    EXPECT_FLOAT_EQ(player->Health(), 73.0f);
    EXPECT_EQ(world->HitByExplosiveEnemyTimes, 1);
    EXPECT_EQ(landed, 1);
    EXPECT_TRUE(Guided(GuideEvent::OnBeHit));

    // A rifleman is not counted; a hit with no attacker tells nobody.
    launcher->Type = WeaponMasterType::Rifle;
    player->Motor()->OnHit(HitOf(1.0f, bomber->GetNode()));
    player->Motor()->OnHit(HitOf(1.0f));
    EXPECT_EQ(world->HitByExplosiveEnemyTimes, 1);
    EXPECT_EQ(landed, 2);
}

struct BonusCase {
    const char* name;
    bool byPlayer;
    bool headShot;
    float healthShare;  // of the target's maximum when hit
    WeaponPowerType power;
    float addition;
};

class ActorHitBonusTest : public ActorHitTest, public ::testing::WithParamInterface<BonusCase> {};

// Buff damage 0.1, equipment and talent bonuses on a target under half health 0.2 and 0.3, heavy weapons
// 0.4 (middle 0.8); head shots 0.5 x the player's head-kill factor (1 here) and critical power 0.25, whoever
// shoots; the player's gun has no talent head-shot term.
TEST_P(ActorHitBonusTest, ThePlayersHitsAddItsBonusesAndHeadShotsTheirFactor) {
    const BonusCase& c = GetParam();
    battle.influences.BuffProperty->DamageFactor = 0.1f;
    battle.influences.EquipProperty->DamageFactorByTargetHp = 0.2f;
    battle.influences.TalentProperty->DamageFactorByTargetHp = 0.3f;
    battle.influences.EquipProperty->HeavyWeaponMasterDamageFactor = 0.4f;
    battle.influences.EquipProperty->MiddleWeaponMasterDamageFactor = 0.8f;
    battle.influences.EquipProperty->CritPower = 0.25f;
    StaticDatas::HeadShotFactor = 0.5f;
    Actor* player = Player();
    Actor* ally = Fighter(0);
    Actor* target = Fighter(2, Record(1000));
    target->CharacterHealth()->Health = target->MaxHealth() * c.healthShare;
    Hit hit = c.headShot ? HeadShot(1.0f) : HitOf(1.0f);
    hit.Attacker = c.byPlayer ? player->GetNode() : ally->GetNode();
    hit.WeaponPowerType = c.power;
    target->Motor()->OnHit(hit);
    ASSERT_EQ(Taken(target).size(), 1u);
    EXPECT_NEAR(Taken(target)[0].AdditionFactor, c.addition, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActorHitBonusTest,
    ::testing::Values(BonusCase{"PlayerOnAHealthyTarget", true, false, 0.8f, WeaponPowerType::None, 0.1f},
                      BonusCase{"PlayerUnderHalfHealth", true, false, 0.4f, WeaponPowerType::None, 0.6f},
                      BonusCase{"PlayerHeavyWeapon", true, false, 0.8f, WeaponPowerType::Heavy, 0.5f},
                      BonusCase{"PlayerMiddleWeapon", true, false, 0.8f, WeaponPowerType::Middle, 0.9f},
                      BonusCase{"PlayerHeadShot", true, true, 0.8f, WeaponPowerType::None, 0.85f},
                      BonusCase{"AllyBody", false, false, 0.4f, WeaponPowerType::Heavy, 0.0f},
                      BonusCase{"AllyHeadShot", false, true, 0.4f, WeaponPowerType::None, 0.75f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActorHitTest, AOneShotKillTakesAllTheHealthOfAllButBosses) {
    battle.influences.BuffProperty->OneShotKill = true;
    StaticDatas::OneShotKillProb = 1.0f;
    Actor* player = Player();
    Actor* enemy = Fighter(2, Record(500));
    enemy->Motor()->OnHit(HitOf(1.0f, player->GetNode()));
    EXPECT_FALSE(enemy->IsAlive());

    auto bossRecord = Record(500);
    bossRecord->IsBoss = true;
    Actor* boss = Fighter(2, bossRecord);
    boss->Motor()->OnHit(HitOf(1.0f, player->GetNode()));
    EXPECT_TRUE(boss->IsAlive());
    EXPECT_FLOAT_EQ(boss->Health(), boss->MaxHealth() - 1.0f);
}

struct KillCase {
    const char* name;
    bool foundPlayer;
    bool headShot;
    float damage;  // of the killing blow on a 100-health enemy
    bool assassinate;
    int headKills;
};

class ActorKillTest : public ActorHitTest, public ::testing::WithParamInterface<KillCase> {};

// An assassination is a killing blow of the whole health on an enemy that has not found the player; its
// head shot raises no head-shot event but still counts a head kill.
TEST_P(ActorKillTest, AssassinationsAndHeadKillsAreToldAndCounted) {
    const KillCase& c = GetParam();
    world->SetHasFoundPlayer(c.foundPlayer);
    int* assassinations = Count(Texts::EventOnAssassinate);
    int* headShots = Count(Texts::EventOnHeadShot);
    int* kills = Count(Texts::EventOnKill);
    Actor* enemy = Fighter(2, Record(100));
    enemy->CharacterHealth()->Health = c.damage;  // the blow takes exactly what is left
    enemy->CharacterHealth()->MaxHealth = 100.0f;
    enemy->Motor()->OnHit(c.headShot ? HeadShot(c.damage) : HitOf(c.damage));
    ASSERT_FALSE(enemy->IsAlive());
    EXPECT_EQ(*assassinations, c.assassinate ? 1 : 0);
    EXPECT_EQ(*headShots, c.headShot && !c.assassinate ? 1 : 0);
    EXPECT_EQ(*kills, 1);
    EXPECT_EQ(menu->LevelCacheHeadKillCount, c.headKills);
    EXPECT_EQ(UserData::TotalHeadKillEnemyCount, c.headKills);
    EXPECT_EQ(menu->LevelCacheNormalKillCount, 1 - c.headKills);
    EXPECT_EQ(UserData::TotalNormalKillEnemyCount, 1 - c.headKills);
}

INSTANTIATE_TEST_SUITE_P(Cases, ActorKillTest,
                         ::testing::Values(KillCase{"UnawareHeadShot", false, true, 100.0f, true, 1},
                                           KillCase{"UnawareBodyShot", false, false, 100.0f, true, 0},
                                           KillCase{"AwareHeadShot", true, true, 100.0f, false, 1},
                                           KillCase{"UnawareWeakBlow", false, true, 40.0f, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EnergyCase {
    const char* name;
    int dan;
    int subLevel;
    float equipFactor;
    int bigMap;
    int energy;
};

class ActorEnergyTest : public ActorHitTest, public ::testing::WithParamInterface<EnergyCase> {};

// A head kill's 10 energy declines by 0.1 for each step of `dan` sub-levels (no step for a divisor of 0),
// the equipment adds its share (rounded down), and the first big map holds the meter below the
// special-attack threshold (here 20) until its sub-level 8 of 10 with configuration "A".
TEST_P(ActorEnergyTest, KillEnergyDeclinesBySubLevelStepsAndTheFirstMapCapsIt) {
    const EnergyCase& c = GetParam();
    StaticDatas::HeadKillSuperFireEnergy = 10.0f;
    StaticDatas::KillSuperFireEnergyFactor = 0.1f;
    StaticDatas::KillSuperFireEnergyDan = c.dan;
    StaticDatas::ShowSuperFireMinEnergy = 20;
    battle.influences.EquipProperty->BattleShopEnergyFactor = c.equipFactor;
    UserData::SelectedBigMapIndex = c.bigMap;
    auto map = std::make_shared<BigMapInfo>();
    map->SubLayerCount = 10;
    menu->CurrentBigMapInfo = map;
    menu->CurrentSubLevel = c.subLevel;
    world->SuperFireEnergy = 15;
    world->SetHasFoundPlayer(true);
    Fighter()->Motor()->OnHit(HeadShot(1000.0f));
    EXPECT_EQ(world->SuperFireEnergy, c.energy);
}

INSTANTIATE_TEST_SUITE_P(Cases, ActorEnergyTest,
                         ::testing::Values(EnergyCase{"NoDivisorNoDecline", 0, 9, 0.0f, 1, 25},
                                           EnergyCase{"TwoStepsOfTwo", 2, 5, 0.0f, 1, 23},
                                           EnergyCase{"EquipmentShareRoundedDown", 2, 5, 0.5f, 1, 27},
                                           EnergyCase{"FirstMapEarlyIsCapped", 3, 1, 0.0f, 0, 19},
                                           EnergyCase{"FirstMapLateIsNot", 3, 8, 0.0f, 0, 23}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActorHitTest, AKillHealsThePlayerByTheSiphonTheEquipmentAndTheKeyTalent) {
    battle.influences.BuffProperty->LifeSiphon = true;
    StaticDatas::LifeSiphonHP = 7;
    battle.influences.EquipProperty->KillRecoverHPFactor = 0.1f;
    battle.influences.TalentProperty->KeyHpRecover = 5;
    Actor* player = Player(Record(1000));
    player->CharacterHealth()->Health = 100.0f;
    const float share = 0.1f * player->MaxHealth();
    Fighter()->Motor()->OnHit(HitOf(1000.0f));
    EXPECT_FLOAT_EQ(player->Health(), 107.0f + share);
    auto elite = Record();
    elite->IsElite = true;
    Fighter(2, elite)->Motor()->OnHit(HitOf(1000.0f));
    EXPECT_FLOAT_EQ(player->Health(), 119.0f + 2.0f * share);  // and the key talent's 5
    Fighter(0)->Motor()->OnHit(HitOf(1000.0f));                // a friend's death heals nobody
    EXPECT_FLOAT_EQ(player->Health(), 119.0f + 2.0f * share);
}

TEST_F(ActorHitTest, ABoomWithoutItsWeaponRecordWarnsAndTheDeathGoesOn) {
    battle.influences.BuffProperty->Boom = true;
    StaticDatas::BoomProb = 1.0f;
    StaticDatas::BoomWeaponInfoId = 4242;
    engine::LogCapture capture;
    Actor* enemy = Fighter(2, Record(100, 31));
    enemy->Motor()->OnHit(HitOf(1000.0f));
    EXPECT_FALSE(enemy->IsAlive());
    EXPECT_TRUE(capture.Contains("4242", engine::LogLevel::Warning));
    EXPECT_TRUE(capture.Contains("Actor 31", engine::LogLevel::Warning));
}

TEST_F(ActorHitTest, TheKillersBuffsHearOfTheKillAndAOneHitKillForcesThem) {
    auto onKill = Buff(1, BuffType::None, {BuffTriggerEvent::OnKillOther});
    onKill->Prob = 0.0f;  // fires only when forced
    Buff(2, BuffType::OneHitKillTriggerOther);
    StaticDatas::DefaultBuffAttachedIds = {3};
    Buff(3, BuffType::None)->AdditionalBuffIds = {1};
    Actor* killer = Fighter(0);
    killer->ActorBuffManager->AttachBuffToActor(3, nullptr);
    Fighter(2, Record(100))->Motor()->OnHit(HitOf(1000.0f, killer->GetNode()));
    EXPECT_TRUE(killer->ActorBuffManager->RunningBuffs().empty());

    Running(killer, GameDataManager::BuffDataDic.at(2));
    Actor* weak = Fighter(2, Record(100));
    weak->CharacterHealth()->Health = 10.0f;
    weak->Motor()->OnHit(HitOf(10.0f, killer->GetNode()));  // kills, but with less than the maximum
    EXPECT_EQ(killer->ActorBuffManager->RunningBuffs().size(), 1u);
    Fighter(2, Record(100))->Motor()->OnHit(HitOf(1000.0f, killer->GetNode()));
    ASSERT_EQ(killer->ActorBuffManager->RunningBuffs().size(), 2u);
    EXPECT_EQ(killer->ActorBuffManager->RunningBuffs()[1]->StaticData, onKill);
}

TEST_F(ActorHitTest, AForcedDeathCountsNothingAndLeavesTheWorldsTables) {
    int* kills = Count(Texts::EventOnKill);
    int* assassinations = Count(Texts::EventOnAssassinate);
    Actor* enemy = Fighter();
    world->currentEnemies[enemy->UniqueId] = enemy;
    world->SuperFireEnergy = 3;
    enemy->Motor()->ForceDead();
    EXPECT_FALSE(enemy->IsAlive());
    EXPECT_FALSE(world->currentEnemies.contains(enemy->UniqueId));
    EXPECT_EQ(*kills, 0);
    EXPECT_EQ(*assassinations, 0);
    EXPECT_EQ(menu->LevelCacheNormalKillCount + menu->LevelCacheHeadKillCount, 0);
    EXPECT_EQ(world->SuperFireEnergy, 3);
    EXPECT_EQ(enemy->GetNode()->Layer(), Layers::Get().DeadCharacterLayer);
    enemy->Motor()->ForceDead();  // once
    EXPECT_EQ(*kills, 0);

    // The player's own death counts toward its deaths in a row.
    Player()->Motor()->OnHit(HitOf(1000.0f));
    EXPECT_EQ(UserData::ContinuousDeathTimes, 1);
}

TEST_F(ActorHitTest, BodiesThatGoAtDeathGoBackToThePoolAndAnExploderWithoutAGunWarns) {
    auto vanishing = Record(100, 41);
    vanishing->DestroyOnDead = true;
    Actor* byDamage = Fighter(2, vanishing);
    byDamage->Motor()->OnHit(HitOf(1000.0f));
    EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(byDamage->GetNode()));

    auto exploding = Record(100, 42);
    exploding->ExplodeOnDead = true;
    engine::LogCapture capture;
    Actor* unarmed = Fighter(2, exploding);
    unarmed->Motor()->ForceDead();
    EXPECT_TRUE(capture.Contains("Actor 42", engine::LogLevel::Warning));
    EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(unarmed->GetNode()));
}

/// Writes down the hits a character blocked ("OnBlock") or its shield took ("OnHit").
class BlockRecorder : public engine::ComponentOf<BlockRecorder> {
public:
    int blocked = 0;
    int shielded = 0;
    BlockRecorder() {
        RegisterMessage("OnBlock", &BlockRecorder::OnBlock);
        RegisterMessage("OnHit", &BlockRecorder::OnShieldHit);
    }
    void OnBlock(const Hit&) { ++blocked; }
    void OnShieldHit(const Hit&) { ++shielded; }
};

struct BlockCase {
    const char* name;
    HitType hit;
    WeaponType melee;
    bool shield;
    bool blocking;
    float facing;        // the hit's direction along the character's forward
    const char* result;  // "block", "shield" or "taken"
};

class ActorBlockTest : public ActorHitTest, public ::testing::WithParamInterface<BlockCase> {};

// A blocking character turns a melee strike from the front away: to its shield when the weapon has one, else
// by its melee weapon, unless a fist meets a machete.
TEST_P(ActorBlockTest, ABlockTurnsAMeleeStrikeFromTheFrontAway) {
    const BlockCase& c = GetParam();
    RegisterMover("Test/Brawler", controller, [&c](engine::Node& root) {
        root.AddComponent<TakenHits>();
        root.AddComponent<BlockRecorder>();
        auto* motor = root.GetComponent<CharacterMotor>();
        engine::Node* weapon = engine::Node::Create("Melee", &root);
        weapon->AddComponent<Melee>()->Type = c.melee;
        motor->Weapon.RightItem = weapon;
        if (c.shield) {
            engine::Node* shield = engine::Node::Create("Shield", &root);
            shield->AddComponent<BlockRecorder>();
            motor->Weapon.Shield = shield;
        }
    });
    Actor* brawler = Fighter(2, Record(), glm::vec3(0.0f), false, "Test/Brawler");
    CharacterMotor* motor = brawler->Motor();
    if (c.blocking) motor->InputBlock();
    Hit strike = HitOf(10.0f);
    strike.Type = c.hit;
    strike.Normal = glm::vec3(0.0f, 0.0f, c.facing);
    motor->OnHit(strike);
    const std::string result(c.result);
    EXPECT_EQ(brawler->GetNode()->GetComponent<BlockRecorder>()->blocked, result == "block" ? 1 : 0);
    if (c.shield) {
        EXPECT_EQ(brawler->GetNode()->Find("Shield")->GetComponent<BlockRecorder>()->shielded,
                  result == "shield" ? 1 : 0);
    }
    EXPECT_EQ(Taken(brawler).size(), result == "taken" ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActorBlockTest,
    ::testing::Values(
        BlockCase{"FistBlocksFist", HitType::Fist, WeaponType::Fist, false, true, 1.0f, "block"},
        BlockCase{"FistCannotBlockMachete", HitType::Machete, WeaponType::Fist, false, true, 1.0f, "taken"},
        BlockCase{"MacheteBlocksMachete", HitType::Machete, WeaponType::Machete, false, true, 1.0f, "block"},
        BlockCase{"FromBehind", HitType::Fist, WeaponType::Fist, false, true, -1.0f, "taken"},
        BlockCase{"NotBlocking", HitType::Fist, WeaponType::Fist, false, false, 1.0f, "taken"},
        BlockCase{"BulletsAreNotBlocked", HitType::Rifle, WeaponType::Fist, false, true, 1.0f, "taken"},
        BlockCase{"TheShieldTakesEvenAMachete", HitType::Machete, WeaponType::Fist, true, true, 1.0f,
                  "shield"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
