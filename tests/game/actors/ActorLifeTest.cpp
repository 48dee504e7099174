// An actor's life: what spawn and Init set up (health growth, the HUD, AI graphs, effects, drones, the
// enemies' share of the player's buff states), the frame update (shield, next-area target, exit point,
// found player, warning tip, lifetime), the physics step's madness, cover and zone bookkeeping.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ai/GraphLibrary.h"
#include "engine/ai/GraphOwner.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Object.h"
#include "game/ai/AIMovement.h"
#include "game/ai/Cover.h"
#include "game/ai/DarkZone.h"
#include "game/ai/GrassZone.h"
#include "game/ai/LightZone.h"
#include "game/data/AIConfig.h"
#include "game/data/IBattleWorld.h"
#include "tests/game/actors/ActorFixture.h"

namespace game::test {
namespace {

using ActorLifeTest = ActorFixture;

// One row of the health table: a record of 100 health is spawned under these settings, and
// `expected` is the maximum health it must end up with.
struct HealthCase {
    const char* name;
    int groupId;
    bool boss;
    // Sub-levels per growth step, where 0 switches wave growth off. With steps of 3, sub-level 4
    // gives one step (100 x 1.3 = 130) and sub-level 5 already gives two (1.3 x 1.3 = 1.69).
    int waveDan;
    int subLevel;
    // Index 1 is the base and leaves the health alone; the growth factor is raised to the index
    // less one, so index 2 gives 150 and index 3 gives 100 x 1.5 x 1.5 = 225.
    int mapIndex;
    float expected;
};

// HP 100, map growth 1.5 per map after the first, wave growth 1.3 per step of EnemyHpGrowWaveDan waves.
const HealthCase kHealthCases[] = {
    {"one wave step at sub-level 4 with steps of 3", 2, false, 3, 4, 1, 130.0f},
    {"no wave growth with a step of 0", 2, false, 0, 4, 1, 100.0f},
    {"a boss has no wave term", 2, true, 3, 8, 1, 100.0f},
    {"the map grows the boss", 2, true, 3, 8, 3, 225.0f},
    {"the map and the waves grow the others", 2, false, 3, 5, 2, 150.0f * 1.69f},
};

// All rows run in one world without a fresh SetUp between them, so a row has to set each value it
// depends on itself; the trace names the failing row.
TEST_F(ActorLifeTest, EnemyHealthGrowsWithTheMapAndButForBossesTheWaves) {
    for (const HealthCase& c : kHealthCases) {
        SCOPED_TRACE(c.name);
        // The growth settings, map and sub-level go in before the spawn, because Init works out
        // the maximum health from them and fills the health up to it.
        StaticDatas::EnemyHpGrowWaveDan = c.waveDan;
        StaticDatas::EnemyHpGrowWaveFactor = 1.3f;
        StaticDatas::EnemyHpGrowBigMapFactor = 1.5f;
        UserData::SelectedBigMapIndex = c.mapIndex;
        menu->CurrentSubLevel = c.subLevel;
        auto info = Record(100);
        info->IsBoss = c.boss;
        Actor* actor = Fighter(c.groupId, info);
        EXPECT_NEAR(actor->MaxHealth(), c.expected, 1e-3f);
        EXPECT_FLOAT_EQ(actor->Health(), actor->MaxHealth());
    }
}

// Buddy and player share one record and one group, so any difference between them comes from being
// the world's current player. The health bonuses reach both, the armour just the player.
TEST_F(ActorLifeTest, ThePlayersSideHasTheBonusesAndOnlyThePlayerItsDefaultArmour) {
    battle.influences.EquipProperty->HpFactor = 0.5f;
    battle.influences.EquipProperty->Hp = 7;
    battle.influences.EquipProperty->Armor = 10;
    battle.influences.EquipProperty->ArmorFactor = 0.25f;
    battle.influences.TalentProperty->DefaultHp = 3;
    auto info = Record(100);
    info->Armor = 5;
    std::vector<std::string> hud;
    // Listening starts before the first spawn, so an armour update wrongly sent for the buddy
    // would show up in `hud` as well.
    EventDispatcher::AddEventListener<int, int>(Texts::EventUpdateArmor, token, [&hud](int armor, int max) {
        hud.push_back(std::to_string(armor) + "/" + std::to_string(max));
    });
    Actor* buddy = Fighter(0, info);
    EXPECT_FLOAT_EQ(buddy->MaxHealth(), 160.0f);  // 1.5 x 100 + 3 + 7
    // The record's own armour of 5 is dropped too, not just the equipment's share.
    EXPECT_FLOAT_EQ(buddy->CharacterHealth()->MaxArmor, 0.0f);
    EXPECT_TRUE(hud.empty());

    Actor* player = Player(info);
    EXPECT_FLOAT_EQ(player->MaxHealth(), 160.0f);
    EXPECT_FLOAT_EQ(player->CharacterHealth()->MaxArmor, 18.0f);  // ceil(1.25 x 10) + 5
    EXPECT_FLOAT_EQ(player->CharacterHealth()->Armor, 18.0f);
    ASSERT_FALSE(hud.empty());
    // Looks at the last update because Init may send more than one on the way; what counts is the
    // value the HUD is left showing.
    EXPECT_EQ(hud.back(), "18/18");
}

TEST_F(ActorLifeTest, ARecordWithoutHealthGivesOneWithAWarningNamingIt) {
    engine::LogCapture capture;
    Actor* actor = Fighter(2, Record(0, 207));
    EXPECT_FLOAT_EQ(actor->MaxHealth(), 1.0f);
    EXPECT_FLOAT_EQ(actor->Health(), 1.0f);
    // The count is exact, so an unrelated warning raised while spawning fails the test as well as
    // a repeated one.
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(capture.Contains("Actor 207", engine::LogLevel::Warning));
}

TEST_F(ActorLifeTest, AiGraphsRunOnTheMotorsBlackboardInListOrderAndGoAtDespawn) {
    auto info = Record();
    // The same tree is listed twice on purpose: a duplicate path must give two separate runners,
    // not be merged into one.
    info->AIConfig = AIConfig{{"AI/Test/ActorWaitTree", "AI/Test/ActorWaitTree"}, {"AI/Test/ActorWaitMachine"}};
    Actor* actor = Fighter(2, info);
    CharacterMotor* motor = actor->Motor();
    ASSERT_EQ(motor->BTOs.size(), 2u);
    ASSERT_EQ(motor->FSMOs.size(), 1u);
    for (const auto& runner : motor->BTOs) {
        EXPECT_EQ(runner->GraphName(), "AI/Test/ActorWaitTree");
        // Both runners must point at the motor's own blackboard, so what one graph writes there
        // the others can read.
        EXPECT_EQ(runner->GetBlackboard(), motor->CommonBlackboard.Get());
        EXPECT_FALSE(runner->IsRunning());  // they start with their own first frame
    }
    Step();
    EXPECT_TRUE(motor->BTOs[0]->IsRunning());
    EXPECT_TRUE(motor->FSMOs[0]->IsRunning());

    // Given lists replace the record's, even empty ones.
    engine::Node* node = actor->GetNode();
    // The runners are looked for after a further step, so they have to be gone by the next frame
    // rather than at the moment of the despawn.
    GamePoolManager::Instance().Despawn(node);
    Step();
    EXPECT_TRUE(motor->BTOs.empty());
    EXPECT_TRUE(node->GetComponents<engine::GraphOwner>().empty());
    const AIConfig none;
    // The returned node is ignored: the test relies on the pool handing out the object just
    // despawned, so `actor` and `motor` stay valid for the second Init. `info` still names three
    // graphs, which shows that the empty lists win.
    GamePoolManager::Instance().Spawn("Test/Fighter", glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    actor->Init(info, &none);
    EXPECT_TRUE(motor->BTOs.empty());
    EXPECT_TRUE(motor->FSMOs.empty());
}

TEST_F(ActorLifeTest, AnAiGraphThatDoesNotExistIsReportedAndLeftOut) {
    engine::LogCapture capture;
    auto info = Record(100, 233);
    // The missing tree comes first, so the test also shows that a failed lookup does not stop the
    // rest of the list from being loaded.
    info->AIConfig = AIConfig{{"AI/Test/NoSuchTree", "AI/Test/ActorWaitTree"}, {}};
    Actor* actor = Fighter(2, info);
    ASSERT_EQ(actor->Motor()->BTOs.size(), 1u);
    EXPECT_EQ(actor->Motor()->BTOs[0]->GraphName(), "AI/Test/ActorWaitTree");
    bool named = false;
    // Id and path must stand in the same line, so that the message alone tells which record to
    // correct; its level is left open.
    for (const auto& line : capture.Lines())
        named |= line.text.find("233") != std::string::npos && line.text.find("AI/Test/NoSuchTree") != std::string::npos;
    EXPECT_TRUE(named);
}

// Dirties a fighter with a lifetime, a changed side and a forced-target mark, then sends it
// through the pool to see that none of these survive into its next life.
TEST_F(ActorLifeTest, AReusedObjectStartsItsLifeAfresh) {
    Actor* actor = Fighter();
    actor->SetLife(0.5f);
    actor->ChangeGroup(true);
    ASSERT_EQ(actor->Side, Layers::SideFriend);
    ASSERT_TRUE(actor->IsForceEnemyTarget);
    const int templateSide = Layers::SideEnemy;
    engine::Node* node = actor->GetNode();
    GamePoolManager::Instance().Despawn(node);
    Step();

    // The same template spawned again by a wave: no lifetime left over, an enemy again, no forced mark.
    Actor* again = Fighter();
    // Without the same object coming back, the checks below would look at a new fighter and prove
    // nothing about reuse.
    ASSERT_EQ(again, actor);
    EXPECT_FALSE(again->hasLife);
    EXPECT_EQ(again->Side, templateSide);
    EXPECT_FALSE(again->IsForceEnemyTarget);
    // Sixty frames are about one second, twice the old lifetime of 0.5 s, so a timer left running
    // would have killed the fighter by now.
    Step(60);
    EXPECT_TRUE(again->IsAlive());
}

TEST_F(ActorLifeTest, ALifetimeRunsOnFrameTimeOnlyWhileTheWorldRuns) {
    Actor* actor = Fighter();
    // A lifetime of zero means no limit, not an immediate death.
    actor->SetLife(0.0f);
    EXPECT_FALSE(actor->hasLife);
    actor->SetLife(2.0f);
    world->IsSuspended = true;
    // 180 frames are about 3 s, more than the 2 s lifetime, so a timer that ignored the suspension
    // would end the actor here.
    Step(180);
    EXPECT_TRUE(actor->IsAlive());
    world->IsSuspended = false;
    // 110 frames are about 1.83 s, just short of the 2 s; the 15 after them bring it to about 2.08
    // s. Time spent suspended must not be counted.
    Step(110);
    EXPECT_TRUE(actor->IsAlive());
    Step(15);
    EXPECT_FALSE(actor->IsAlive());
}

TEST_F(ActorLifeTest, TheShieldRisesEveryIntervalFromWhenItRoseAndAHitUsesItUp) {
    StaticDatas::ProtectInterval = 10.0f;
    battle.influences.BuffProperty->Protect = true;
    Actor* player = Player();
    // Starts the interval now, so the first shield is due a full 10 s later: absent after 540
    // frames (9 s), up after 610 (about 10.2 s).
    player->lastProtectedTime = GameHelper::GameTime();
    Step(60 * 9);
    EXPECT_FALSE(player->Protected);
    Step(70);
    ASSERT_TRUE(player->Protected);
    // Kept from the rise itself, to measure the distance to the next rise further down.
    const float raised = player->lastProtectedTime;

    player->Motor()->OnHit(HitOf(50.0f));
    EXPECT_FALSE(player->Protected);
    EXPECT_FLOAT_EQ(player->Health(), 100.0f);
    player->Motor()->OnHit(HitOf(30.0f));
    EXPECT_FLOAT_EQ(player->Health(), 70.0f);
    Step(60 * 5);
    EXPECT_FALSE(player->Protected);  // the interval counts from the rise, not from the use
    Step(60 * 5 + 10);
    EXPECT_TRUE(player->Protected);
    // The tolerance of 0.05 s is about three frames, since a rise can happen only on a frame and
    // so lands slightly past the interval.
    EXPECT_NEAR(player->lastProtectedTime - raised, 10.0f, 0.05f);

    // Losing the buff lowers a shield that is already up at the next frame, without a hit using it
    // up.
    battle.influences.BuffProperty->Protect = false;
    Step();
    EXPECT_FALSE(player->Protected);
}

TEST_F(ActorLifeTest, ReachingTheNextAreaTargetTellsTheWaveLoopAndTheTutorial) {
    std::vector<int> triggers;
    EventDispatcher::AddEventListener<int>(Texts::EventOnTrigger, token, [&triggers](int wave) { triggers.push_back(wave); });
    Actor* player = Player();
    // A target without a cover is not reached outside cover from far away.
    world->NextAreaTargetUsed = false;
    world->NextAreaTargetPos = glm::vec3(10.0f, 0.0f, 0.0f);
    world->IsWaitingEnemySpawn = true;
    menu->CurrentSubLevel = 1;
    Step();
    EXPECT_FALSE(world->NextAreaTargetUsed);

    // Leaves 0.3 between player and target, which counts as arrived even though the player is in
    // no cover.
    player->GetNode()->SetPosition(glm::vec3(9.7f, 0.0f, 0.0f));
    Step();
    EXPECT_TRUE(world->NextAreaTargetUsed);
    // The event carries the wave to come: sub-level 1 announces wave 2.
    EXPECT_EQ(triggers, (std::vector<int>{2}));
    EXPECT_TRUE(Guided(GuideEvent::OnEnterWave2Cover));

    // Sub-level 3: the tutorial hears of it 0.5 s later, and only while the battle is still played.
    for (GameState state : {GameState::Playing, GameState::Lost}) {
        GuideManager::Instance().frameGuideEvents.clear();
        world->NextAreaTargetUsed = false;
        // With no spawn being waited for, arrival still marks the target used but must not raise
        // the wave event; the size check after the loop relies on this.
        world->IsWaitingEnemySpawn = false;
        menu->CurrentSubLevel = 3;
        Step();
        ASSERT_TRUE(world->NextAreaTargetUsed);
        // The state changes after the arrival but inside the delay, so it is the state at the end
        // of the 0.5 s that decides. The two checks fall at about 0.33 s and 0.67 s.
        menu->state = state;
        Step(20);
        EXPECT_FALSE(Guided(GuideEvent::OnEnterWave4Cover));
        Step(20);
        EXPECT_EQ(Guided(GuideEvent::OnEnterWave4Cover), state == GameState::Playing);
    }
    EXPECT_EQ(triggers.size(), 1u);
}

TEST_F(ActorLifeTest, ArrivingAtTheExitPointCallsBackOnce) {
    Actor* player = Player();
    int calls = 0;
    player->OnRunToExitPoint(glm::vec3(0.0f, 0.0f, 3.0f), [&calls](bool arrived, bool other) {
        EXPECT_TRUE(arrived);
        EXPECT_FALSE(other);
        ++calls;
    });
    EXPECT_TRUE(player->IsRunElevator);
    Step();
    EXPECT_EQ(calls, 0);
    player->GetNode()->SetPosition(glm::vec3(0.0f, 0.0f, 2.6f));
    // Further frames at the exit point give a repeated callback the chance to show; the count must
    // stay at one.
    Step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(player->IsRunToExitPoint);
    EXPECT_FALSE(player->IsRunElevator);
}

TEST_F(ActorLifeTest, TheGuardMarkerGoesTheFrameAfterThePlayerIsFoundAndTheWarningAfterItsTime) {
    auto marker = [](const char* name) {
        // An empty template is enough, as the test looks just at whether a marker exists and where
        // it hangs.
        engine::TemplateLibrary::RegisterTemplate(name, [](engine::Node&) {});
    };
    marker(Texts::ActorGuardTipsPath);
    marker(Texts::ActorWarningTipsPath);
    auto info = Record();
    info->IsGuard = true;
    Actor* guard = Fighter(2, info);
    ASSERT_TRUE(guard->ActorTypeTip);
    EXPECT_EQ(guard->ActorTypeTip->Parent(), guard->EPDic["ef_02"].Get());
    Step(10);
    EXPECT_TRUE(guard->ActorTypeTip);
    world->SetHasFoundPlayer(true);
    Step();
    EXPECT_FALSE(guard->ActorTypeTip);
    EXPECT_TRUE(guard->hasFoundPlayer);

    // Half a second is about 30 frames: the warning must still show after 25 and be gone after 35.
    guard->SpawnActorWarningTip(0.5f);
    ASSERT_TRUE(guard->ActorWarningTip);
    Step(25);
    EXPECT_TRUE(guard->isShowingWarning);
    Step(10);
    EXPECT_FALSE(guard->isShowingWarning);
    EXPECT_FALSE(guard->ActorWarningTip);
}

TEST_F(ActorLifeTest, MadnessDecaysInThePhysicsStepAndEveryCharacterReportsTheAnger) {
    int* opened = Count(Texts::EventOpenGroupAnger);
    int* closed = Count(Texts::EventCloseGroupAnger);
    Actor* calm = Fighter();
    Actor* angry = Fighter();
    angry->IsSupportMadness = true;
    angry->MadnessFraction = 0.5f;
    // Linear decay: 0.5 less 0.3 per second over 60 steps, about one second, leaves 0.2.
    angry->MadnessDampPerSeconds = 0.3f;
    Step(60);
    EXPECT_NEAR(angry->MadnessFraction, 0.2f, 0.02f);
    EXPECT_GT(*opened, 0);
    EXPECT_GE(*closed, *opened);  // the calm one closes the anger in every step
    (void)calm;
}

TEST_F(ActorLifeTest, CoverEntriesMoveTheRegistrationAndTheFrameKeepsItsPosition) {
    auto cover = [](const char* name, glm::vec3 at) {
        engine::Node* node = engine::Node::Create(name);
        node->SetLayer(engine::LayerMask::NameToLayer("Cover"));
        node->SetPosition(at);
        node->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(2.0f, 1.0f, 0.4f));
        return node->AddComponent<Cover>();
    };
    Cover* first = cover("First", glm::vec3(0.0f, 0.5f, 2.0f));
    Cover* second = cover("Second", glm::vec3(5.0f, 0.5f, 2.0f));
    Actor* actor = Fighter();
    actor->OnEnterCover(first);
    ASSERT_EQ(first->Users().size(), 1u);
    // Enters the second cover without leaving the first, so the move itself has to remove the old
    // registration; otherwise the first cover would keep a user that is no longer there.
    actor->OnEnterCover(second);
    EXPECT_TRUE(first->Users().empty());
    ASSERT_EQ(second->Users().size(), 1u);
    actor->GetNode()->SetPosition(glm::vec3(5.0f, 0.0f, 1.0f));
    Step();
    EXPECT_EQ(second->Users()[0].Position, glm::vec3(5.0f, 0.0f, 1.0f));
    actor->OnLeaveCover();
    EXPECT_TRUE(second->Users().empty());
    EXPECT_EQ(actor->Cover(), nullptr);
}

TEST_F(ActorLifeTest, TheViewDistanceFollowsTheZonesTheCharacterIsInAndGrassOnlyWhileCrouching) {
    engine::Node* zones = engine::Node::Create("Zones");
    auto* dark = zones->AddComponent<DarkZone>();  // 4, or 10 alerted
    auto* light = zones->AddComponent<LightZone>();
    light->Type = VisibilityType::multiplier;
    light->Value = 0.5f;
    auto* grass = zones->AddComponent<GrassZone>();  // 1, or 6 alerted
    Actor* actor = Fighter();
    EXPECT_FLOAT_EQ(actor->GetViewDistance(30.0f, false), 30.0f);
    actor->GetNode()->SendMessage("OnEnterDarkness", dark);
    // The same zone is entered twice but left once at the end. The full 30 must then come back, so
    // a repeated entry may not count double.
    actor->GetNode()->SendMessage("OnEnterDarkness", dark);
    EXPECT_FLOAT_EQ(actor->GetViewDistance(30.0f, false), 4.0f);
    EXPECT_FLOAT_EQ(actor->GetViewDistance(30.0f, true), 10.0f);
    actor->GetNode()->SendMessage("OnEnterLight", light);
    // Light overrides the darkness and scales the full distance: 30 x 0.5 = 15, not the dark
    // zone's 4 x 0.5 = 2.
    EXPECT_FLOAT_EQ(actor->GetViewDistance(30.0f, false), 15.0f);
    actor->GetNode()->SendMessage("OnEnterGrass", grass);
    EXPECT_FLOAT_EQ(actor->GetViewDistance(30.0f, false), 15.0f);  // standing: the grass hides nothing
    Frames(3, [&] { actor->Motor()->InputCrouch(); });
    ASSERT_TRUE(actor->Motor()->IsCrouching());
    // Once crouching, the grass's 1 wins over the 15 the light would allow.
    EXPECT_FLOAT_EQ(actor->GetViewDistance(30.0f, false), 1.0f);
    actor->GetNode()->SendMessage("OnLeaveDarkness", dark);
    actor->GetNode()->SendMessage("OnLeaveGrass", grass);
    actor->GetNode()->SendMessage("OnLeaveLight", light);
    EXPECT_FLOAT_EQ(actor->GetViewDistance(30.0f, false), 30.0f);
}

TEST_F(ActorLifeTest, InitCountsDronesAndAttachesTheRecordsEffectsToTheirPoints) {
    engine::TemplateLibrary::RegisterTemplate("Test/Aura", [](engine::Node& root) {
        auto* handler = root.AddComponent<EffectHandler>();
        handler->EP = "ef_01";
        handler->Life = 0.5f;
    });
    engine::TemplateLibrary::RegisterTemplate("Test/Stray", [](engine::Node& root) {
        root.AddComponent<EffectHandler>()->EP = "shoulder";
    });
    auto info = Record();
    info->Type = ActorType::Drone;
    // The empty path in the middle must be passed over without stopping the list: the warning
    // about the stray effect after it shows that the loop went on.
    info->AttachedEffectPaths = {"Test/Aura", "", "Test/Stray"};
    engine::LogCapture capture;
    Actor* drone = Fighter(0, info);
    EXPECT_EQ(world->DroneCount, 1);
    // An effect point that is none of the eight reads as no point, with a warning.
    EXPECT_TRUE(capture.Contains("shoulder", engine::LogLevel::Warning));
    Step(2);
    std::vector<EffectHandler*> auras;
    // The search also returns the stray effect and inactive nodes, so the handlers are picked by
    // their effect point; exactly one aura may exist.
    for (EffectHandler* handler : FindAll<EffectHandler>()) {
        if (handler->EP == "ef_01") auras.push_back(handler);
    }
    ASSERT_EQ(auras.size(), 1u);
    EXPECT_EQ(auras[0]->cacheEP.Get(), drone->EPDic["ef_01"].Get());
    EXPECT_TRUE(auras[0]->GetNode()->ActiveSelf());
    // Together with the two steps before, about 0.7 s have passed, beyond the aura's life of 0.5
    // s, so it must be back in the pool.
    Step(40);
    EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(auras[0]->GetNode()));
}

TEST_F(ActorLifeTest, AnEnemySpawnedDuringThePlayersBuffStatesTakesThemToo) {
    auto clairvoyance = Buff(1, BuffType::Clairvoyance);
    auto beClairvoyance = Buff(2, BuffType::BeClairvoyance, {BuffTriggerEvent::BeClairvoyanceOnSpawn});
    beClairvoyance->Prob = 1.0f;
    Actor* player = Player();
    // Spawned before the player's state begins and before the default ids are set, so this enemy
    // carries no answering buff and stays unaffected until one is attached by hand.
    Actor* before = Fighter();
    Running(player, clairvoyance);
    // An enemy attaches the buff that answers the player's state through its default attached ids.
    StaticDatas::DefaultBuffAttachedIds = {3};
    auto attached = Buff(3, BuffType::None);
    // Buff 3 is just a carrier: attaching it brings in buff 2, which waits for its spawn trigger
    // and, with a probability of 1, then runs for certain.
    attached->AdditionalBuffIds = {2};
    Actor* after = Fighter();
    ASSERT_EQ(after->ActorBuffManager->RunningBuffs().size(), 1u);
    // The running buff names the player as its sender, because it is the player's state that set
    // it off.
    EXPECT_EQ(after->ActorBuffManager->RunningBuffs()[0]->Sender.Get(), player->GetNode());
    EXPECT_TRUE(before->ActorBuffManager->RunningBuffs().empty());
    // The event of the player's state reaches the enemies already there.
    before->ActorBuffManager->AttachBuffToActor(3, before->GetNode());
    EventDispatcher::TriggerEvent(Texts::EventOnEnterPlayerClairvoyance);
    EXPECT_EQ(before->ActorBuffManager->RunningBuffs().size(), 1u);
}

TEST_F(ActorLifeTest, TheTenSubscriptionsEndAtDespawn) {
    engine::TemplateLibrary::RegisterTemplate(Texts::PlayerLevelUpEffectPath, [](engine::Node&) {});
    Actor* player = Player();
    auto levelEffects = [] {
        int count = 0;
        // Handlers that went back to the pool may still be found in the scenes, so just those
        // currently spawned are counted.
        for (EffectHandler* handler : FindAll<EffectHandler>()) count += GamePoolManager::Instance().IsSpawned(handler->GetNode());
        return count;
    };
    // The flag decides whether an effect appears: false must leave the count at zero, true must
    // add one.
    EventDispatcher::TriggerEvent(Texts::EventOnPlayerLevelUp, false);
    EXPECT_EQ(levelEffects(), 0);
    EventDispatcher::TriggerEvent(Texts::EventOnPlayerLevelUp, true);
    EXPECT_EQ(levelEffects(), 1);
    GamePoolManager::Instance().Despawn(player->GetNode());
    // About 3.3 s, enough for the first effect to run out, so that the count starts from zero
    // again.
    Step(200);
    EXPECT_EQ(levelEffects(), 0);
    // Puts the despawned player back as the current one, so a missing effect can be explained by
    // the ended subscription and not by the world having no player.
    world->CurrentPlayer = player;  // the same object, no longer spawned
    EventDispatcher::TriggerEvent(Texts::EventOnPlayerLevelUp, true);
    EXPECT_EQ(levelEffects(), 0);
}

}  // namespace
}  // namespace game::test
