/*
 * Checks what single buff types do to an actor when they enter, tick and leave: visibility,
 * control, speed, healing and damage, player states, summons and revival. A test builds its buff
 * records with Amount, starts them on fighters or the player, and then reads the actor, the pooled
 * effects or the events sent. Events to running graphs are caught by a small graph that Listen
 * starts, which has to happen before the buff that sends them. Records live in a shared table
 * under their ids, so a later step can look a buff up by number.
 */
#include <gtest/gtest.h>

#include "engine/ai/GraphLibrary.h"
#include "engine/ai/GraphOwner.h"
#include "engine/ai/Task.h"
#include "engine/ai/TaskRegistry.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "game/combat/PropBase.h"
#include "tests/game/combat/BuffFixture.h"

namespace game::test {
namespace {

using Event = BuffTriggerEvent;

/// A graph task that writes down the events it hears.
class Hear : public engine::ActionTask {
public:
    // Static because the graph creates the task itself and a test has no pointer to it. The list
    // therefore outlives a test and is emptied in TearDown; the senders are plain pointers that
    // own nothing.
    static inline std::vector<std::pair<std::string, engine::Object*>> heard;
    void OnEvent(const engine::GraphEvent& event) override { heard.emplace_back(event.name, event.sender); }
};

class BuffTypesTest : public BuffFixture {
protected:
    void TearDown() override {
        Hear::heard.clear();
        engine::GraphLibrary::Clear();
        BuffFixture::TearDown();
    }

    // Ends a running buff early through the manager, and fails the test when the id is not
    // running. It returns straight after the removal, since the loop must not go on over a list
    // that has just changed.
    static void Remove(Actor* actor, int id) {
        for (const auto& buff : Buffs(actor).RunningBuffs()) {
            if (buff->StaticData->Id == id) {
                Buffs(actor).RemoveBuff(buff);
                return;
            }
        }
        ADD_FAILURE() << "no running buff " << id;
    }

    // Builds a record whose strength is the given fraction or amount. The record is also reachable
    // by id in the buff table, which is why some tests drop the result and read BuffDataDic later.
    // Tests that keep the default duration of -1 end the buff themselves or leave it running.
    static std::shared_ptr<BuffData> Amount(int id, BuffType type, float amount, float duration = -1.0f) {
        auto buff = Buff(id, type, {}, duration);
        buff->AffectPercent = amount;
        return buff;
    }

    /// A running graph on its own node that hears every event sent to running graphs.
    void Listen() {
        // The task type has to be registered before a graph that names it is set. The first tick
        // brings the Hear task into play, and the repeat flag keeps the graph going. A failed
        // ASSERT here leaves only this helper, not the calling test.
        engine::TaskRegistry::Register<Hear>("Hear");
        engine::GraphLibrary::Register(
            "Test/Hear", {{"kind", "BehaviourTree"}, {"repeat", true}, {"root", {{"type", "Hear"}}}});
        auto* graph = engine::Node::Create("Listener")->AddComponent<engine::GraphOwner>();
        ASSERT_TRUE(graph->SetGraph("Test/Hear"));
        ASSERT_TRUE(graph->StartBehaviour());
        graph->Tick();
    }

    int ForceTargets() const {
        int count = 0;
        // Each comparison adds 1 when the event's name matches and 0 otherwise.
        for (const auto& [name, sender] : Hear::heard) count += name == Texts::EventForceTarget;
        return count;
    }

    static std::shared_ptr<ActorInfo> Boss() {
        auto info = Record();
        info->IsBoss = true;
        return info;
    }

    // Needs an actor whose template has a renderer, such as "Test/Skinned"; at() throws when there
    // is none.
    static engine::Renderer* Body(Actor* actor) { return actor->Renderers.at(0).Get(); }
};

// The transparency buffs share one count; the camouflage material goes with the last of them, also when
// that last one is a plain transparency.
TEST_F(BuffTypesTest, TransparencyLastsUntilTheLastTransparencyBuffGoesWhicheverItIs) {
    world->TransparentMaterial = std::make_shared<engine::Material>();
    Amount(1, BuffType::Transparent, 0.0f);
    Amount(2, BuffType::Transparent, 0.0f);
    Amount(3, BuffType::OpticalCamouflage, 0.0f);
    int* foundTips = Count(Texts::EventOnBeFoundTip);
    // The three orders remove the camouflage buff, id 3, first, in the middle and last. A material
    // restored with the camouflage buff alone, or only when that buff is the last, would fail in
    // at least one of them.
    for (const std::vector<int>& exits : {std::vector<int>{3, 1, 2}, {1, 3, 2}, {1, 2, 3}}) {
        SCOPED_TRACE(testing::Message() << exits[0] << exits[1] << exits[2]);
        *foundTips = 0;
        Actor* actor = Fighter(2, nullptr, glm::vec3(0.0f), false, "Test/Skinned");
        // Taken before a buff runs, so that the end of the loop can prove this very material came
        // back and not merely another one.
        const std::shared_ptr<engine::Material> own = Body(actor)->SharedMaterials().at(0);
        for (int id : {3, 1, 2}) Running(actor, GameDataManager::BuffDataDic[id]);
        EXPECT_EQ(Body(actor)->SharedMaterials().at(0), world->TransparentMaterial);
        for (size_t i = 0; i < exits.size(); ++i) {
            // Checked before each removal, so the actor must still be transparent with three, two
            // and one buffs left.
            EXPECT_TRUE(actor->IsTransparent);
            Remove(actor, exits[i]);
        }
        EXPECT_FALSE(actor->IsTransparent);
        EXPECT_EQ(Buffs(actor).TransparentCount(), 0);
        EXPECT_EQ(Body(actor)->SharedMaterials().at(0), own);
        // Three buffs have ended, yet the tip is sent once, when the shared count reaches zero.
        EXPECT_EQ(*foundTips, 1);
    }
}

TEST_F(BuffTypesTest, APlayerGoingTransparentSendsTheForceTargetEventToRunningGraphs) {
    Listen();
    Actor* enemy = Fighter();
    // The same buff on an enemy must stay silent, which shows that the event depends on the player
    // and not on the buff type.
    Running(enemy, Amount(1, BuffType::Transparent, 0.0f));
    EXPECT_EQ(ForceTargets(), 0);
    Actor* player = Player();
    Running(player, Amount(1, BuffType::Transparent, 0.0f));
    EXPECT_EQ(ForceTargets(), 1);
    EXPECT_EQ(Hear::heard.back().second, player);
}

TEST_F(BuffTypesTest, ABossShrugsOffTheControlTypesWithAnExitAndItsCooldown) {
    const BuffType immune[] = {BuffType::SpeedSlow,     BuffType::Sleep,     BuffType::Stun,
                               BuffType::Fear,          BuffType::Frozen,    BuffType::Blind,
                               BuffType::ChangeGroup,   BuffType::BeBigHead, BuffType::BeActorScale,
                               BuffType::BeActorChicken};
    for (BuffType type : immune) {
        SCOPED_TRACE(static_cast<int>(type));
        auto buff = Amount(1, type, 0.5f);
        // The event and the interval are there for the second attempt below: TriggerBuff needs a
        // matching event, and the interval is the cooldown that refuses it.
        buff->TriggerEvents = {Event::OnHit};
        buff->Interval = 5.0f;
        buff->ExitEffectPaths = {"Test/FxTimed"};
        Actor* boss = Fighter(2, Boss());
        // Effects of earlier rounds can still be alive, as each lasts 0.5 s, so the count is
        // compared with its value before this round.
        const int before = Effects("FxTimed");
        Running(boss, buff);
        EXPECT_EQ(RunningBuff(boss, 1), nullptr);
        // No frame is stepped between the refusal and this line, so the recorded exit time must
        // equal the current game time.
        EXPECT_FLOAT_EQ(Buffs(boss).LastExitTime(1), GameHelper::GameTime());
        EXPECT_EQ(Effects("FxTimed"), before + 1);
        // Within the cooldown the same id is refused: no second entry, no second exit.
        const int ids[] = {1};
        Buffs(boss).TriggerBuff(Event::OnHit, ids, nullptr, Hit{}, true);
        EXPECT_EQ(Effects("FxTimed"), before + 1);
        EXPECT_EQ(boss->GroupId, Layers::GroupEnemyId);
        EXPECT_TRUE(boss->IsAlive());
        // The same record does enter on an ordinary fighter, so the refusal above comes from the
        // boss flag and not from a buff that could not run at all.
        Actor* soldier = Fighter();
        Running(soldier, buff);
        EXPECT_NE(RunningBuff(soldier, 1), nullptr);
    }
}

TEST_F(BuffTypesTest, FrozenStopsTheAnimatorAndAFrozenBossRunsOnlyTheExit) {
    auto frost = Amount(1, BuffType::Frozen, 0.0f);
    int tips = 0;
    EventDispatcher::AddEventListener<Actor*>(Texts::EventCloseNormalEnemyAimTarget, token,
                                              [&tips](Actor*) { ++tips; });
    Actor* soldier = Fighter();
    Running(soldier, frost);
    EXPECT_TRUE(soldier->Motor()->Animator()->IsInPlayback());
    EXPECT_TRUE(soldier->IsFrozen());
    EXPECT_EQ(tips, 1);
    Remove(soldier, 1);
    EXPECT_FALSE(soldier->Motor()->Animator()->IsInPlayback());

    Actor* boss = Fighter(2, Boss());
    boss->Motor()->Animator()->StartPlayback();  // the exit stops playback though the entry never froze
    Running(boss, frost);
    EXPECT_FALSE(boss->Motor()->Animator()->IsInPlayback());
    // Still the one tip from the soldier: the boss skipped the entry that sends it.
    EXPECT_EQ(tips, 1);
}

TEST_F(BuffTypesTest, BlindnessAndHiddenMeshesCountTheirBuffs) {
    Amount(1, BuffType::Blind, 0.0f);
    Amount(2, BuffType::Blind, 0.0f);
    Amount(3, BuffType::HideMesh, 0.0f);
    Amount(4, BuffType::BeActorChicken, 0.0f);
    Actor* actor = Fighter(2, nullptr, glm::vec3(0.0f), false, "Test/Skinned");
    // Two buffs blind the actor and two of different types hide its mesh. Removing ids 1 and 3
    // leaves one of each kind, so both states must hold until 2 and 4 go as well.
    for (int id : {1, 2, 3, 4}) Running(actor, GameDataManager::BuffDataDic[id]);
    EXPECT_TRUE(actor->IsBlind);
    EXPECT_TRUE(actor->IsCantFindTarget());
    EXPECT_FALSE(Body(actor)->Enabled());
    Remove(actor, 1);
    Remove(actor, 3);
    EXPECT_TRUE(actor->IsBlind);
    EXPECT_FALSE(Body(actor)->Enabled());
    Remove(actor, 2);
    Remove(actor, 4);
    EXPECT_FALSE(actor->IsBlind);
    EXPECT_TRUE(Body(actor)->Enabled());
    EXPECT_EQ(Buffs(actor).HideMeshBuffCount(), 0);
    EXPECT_EQ(Buffs(actor).BlindCount(), 0);
}

// One row of the table below: buffs of one type with these amounts run together on a fresh fighter
// and should give the expected total.
struct FactorCase {
    BuffType type;
    std::vector<float> amounts;
    float expected;
};

TEST_F(BuffTypesTest, SlowDownMultipliesAndThrowMaximumRoundsEachAmountToEven) {
    // Slowing multiplies what each buff leaves: two of 0.6 give 0.4 * 0.4 = 0.16, and 1.5 stops at
    // 0 instead of going negative. The throw maximum rounds each amount before adding, with halves
    // going to the even number: 0.5 and 0.5 give 0 + 0, where rounding their sum would give 1, and
    // 1.5 and 2.5 give 2 + 2 = 4, where rounding halves up would give 5.
    const FactorCase cases[] = {
        {BuffType::SpeedSlow, {}, 1.0f},
        {BuffType::SpeedSlow, {0.5f, 0.5f}, 0.25f},
        {BuffType::SpeedSlow, {0.6f, 0.6f}, 0.16f},
        {BuffType::SpeedSlow, {1.5f}, 0.0f},
        {BuffType::AdditionalThrowMax, {0.5f, 0.5f}, 0.0f},
        {BuffType::AdditionalThrowMax, {1.5f, 2.5f}, 4.0f},
    };
    for (const FactorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " x" << c.amounts.size());
        Actor* actor = Fighter();
        for (size_t i = 0; i < c.amounts.size(); ++i)
            Running(actor, Amount(static_cast<int>(i) + 1, c.type, c.amounts[i]));
        // Attached buffs never count.
        Buffs(actor).AttachBuffToActor(Amount(9, c.type, 0.5f)->Id, actor->GetNode());
        const float got = c.type == BuffType::SpeedSlow ? actor->GetSlowDown()
                                                        : static_cast<float>(actor->GetAdditionalThrowMax());
        EXPECT_NEAR(got, c.expected, 1e-6f);
    }
}

TEST_F(BuffTypesTest, HealingOverTimeTakesThePlayersRecoveryFactorAndNothingForZero) {
    // The factor belongs to the player's equipment. A heal of 10 becomes 10 * 1.2 = 12 for the
    // player, from 50 to 62, while the soldier gets the plain 10 and ends at 60.
    battle.influences.EquipProperty->RecoverHPFactor = 0.2f;
    auto heal = Amount(1, BuffType::HOT, 0.0f);
    heal->AffectValue = 10;
    // Far longer than the test runs, so each actor is healed exactly once.
    heal->Interval = 100.0f;
    heal->EffectPaths = {"Test/FxTimed"};
    // Its AffectValue is left unset, so there is nothing to heal. It carries a different effect so
    // that the last check can tell that its tick played none.
    auto none = Amount(2, BuffType::HOT, 0.0f);
    none->Interval = 100.0f;
    none->EffectPaths = {"Test/FxLasting"};
    Actor* player = Player();
    Actor* soldier = Fighter();
    for (Actor* actor : {player, soldier}) {
        // Below the maximum, so the heal has room to show in full.
        actor->CharacterHealth()->Health = 50.0f;
        Running(actor, heal);
        Running(actor, none);
    }
    Step();
    EXPECT_FLOAT_EQ(player->Health(), 62.0f);
    EXPECT_FLOAT_EQ(soldier->Health(), 60.0f);
    EXPECT_EQ(Effects("FxTimed"), 2);
    EXPECT_EQ(Effects("FxLasting"), 0);
}

TEST_F(BuffTypesTest, DamageOverTimeHitsTheOwnerAtItsCentreFromTheSenderAtEveryInterval) {
    Actor* sender = Fighter(0);
    Actor* actor = Fighter(2, nullptr, glm::vec3(3.0f, 0.0f, 0.0f));
    auto burn = Amount(1, BuffType::DOT, 0.0f);
    burn->AffectValue = 4;
    burn->Interval = 0.5f;
    Buffs(actor).AddBuff(burn, sender->GetNode(), Hit{});
    EXPECT_TRUE(Taken(actor).empty());  // damage over time enters at its first tick
    Step();
    ASSERT_EQ(Taken(actor).size(), 1u);
    const Hit& hit = Taken(actor)[0];
    EXPECT_EQ(hit.Damage, 4.0f);
    EXPECT_EQ(hit.Attacker.Get(), sender->GetNode());
    EXPECT_TRUE(hit.IgnoreHitAnim);
    EXPECT_FALSE(hit.IsExplosion);
    // The actor stands at height 0, so its centre is one unit above its node.
    EXPECT_NEAR(glm::distance(hit.Position, glm::vec3(3.0f, 1.0f, 0.0f)), 0.0f, 1e-3f);
    EXPECT_EQ(hit.Normal, actor->Orientation());
    // A tick's addition factor of 1 makes the health take twice the amount.
    EXPECT_EQ(hit.AdditionFactor, 1.0f);
    // The first tick came with the step above and the next two follow at 0.5 s intervals, so 1.05
    // s brings the total to three. Each takes 4 * (1 + 1) = 8 health, which leaves 100 - 24 = 76.
    Advance(1.05f);  // more hits are taken: the reference above is not read after this
    EXPECT_EQ(Taken(actor).size(), 3u);
    EXPECT_FLOAT_EQ(actor->Health(), 100.0f - 3 * 8.0f);
}

// One row of the table below: the buff's amount, then the four values expected on a fighter that
// starts with 90 of 100 health and no armour.
struct HealthCase {
    BuffType type;
    float amount;
    float health, maxHealth, armor, maxArmor;
};

TEST_F(BuffTypesTest, HealthAndArmourBeyondTheirMaximumRaiseTheMaximum) {
    // 90 + 30 = 120 passes the maximum of 100 and lifts it to 120, while 90 + 5 = 95 fits and
    // leaves it alone. Armour starts at 0 of 0, so 20 raises both, and health stays at 90.
    const HealthCase cases[] = {
        {BuffType::HpIgnoreMax, 30.0f, 120.0f, 120.0f, 0.0f, 0.0f},
        {BuffType::HpIgnoreMax, 5.0f, 95.0f, 100.0f, 0.0f, 0.0f},
        {BuffType::ArmorIgnoreMax, 20.0f, 90.0f, 100.0f, 20.0f, 20.0f},
    };
    for (const HealthCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Actor* actor = Fighter();
        actor->CharacterHealth()->Health = 90.0f;
        Running(actor, Amount(1, c.type, c.amount));
        EXPECT_FLOAT_EQ(actor->CharacterHealth()->Health, c.health);
        EXPECT_FLOAT_EQ(actor->CharacterHealth()->MaxHealth, c.maxHealth);
        EXPECT_FLOAT_EQ(actor->CharacterHealth()->Armor, c.armor);
        EXPECT_FLOAT_EQ(actor->CharacterHealth()->MaxArmor, c.maxArmor);
    }
}

TEST_F(BuffTypesTest, ThePlayersStateBuffsAnnounceTheirStartAndEnd) {
    const std::tuple<BuffType, const char*, const char*> cases[] = {
        {BuffType::Clairvoyance, Texts::EventOnEnterPlayerClairvoyance, Texts::EventOnExitPlayerClairvoyance},
        {BuffType::BigHead, Texts::EventOnEnterPlayerBigHead, Texts::EventOnExitPlayerBigHead},
        {BuffType::ActorScale, Texts::EventOnEnterPlayerActorScale, Texts::EventOnExitPlayerActorScale},
        {BuffType::ActorChicken, Texts::EventOnEnterPlayerActorChicken, Texts::EventOnExitPlayerActorChicken},
    };
    Actor* player = Player();
    for (const auto& [type, enter, exit] : cases) {
        SCOPED_TRACE(enter);
        int* entered = Count(enter);
        int* exited = Count(exit);
        Running(player, Amount(1, type, 0.5f));
        EXPECT_EQ(*entered, 1);
        EXPECT_EQ(*exited, 0);
        // The end is announced only now. Removing the buff also frees id 1 for the next type on
        // the same player.
        Remove(player, 1);
        EXPECT_EQ(*exited, 1);
    }
}

// An enemy that spawns while the player is big-headed takes the enemy side of it from its default attached
// buff, and loses it when the player's state ends.
TEST_F(BuffTypesTest, AnEnemyTakesTheBigHeadStateWithThePlayerAndLosesItWithIt) {
    // The link runs through two records. Buff 3 is attached to actors by default and brings buff 2
    // with it; buff 2 enters on the spawn event and leaves on the event that ends the player's
    // state.
    Buff(2, BuffType::BeBigHead, {Event::BeBigHeadOnSpawn})->ExitEvents = {Event::OnExitPlayerBigHead};
    Buff(3, BuffType::None)->AdditionalBuffIds = {2};
    StaticDatas::DefaultBuffAttachedIds = {3};
    Actor* player = Player();
    // Has to run before the enemy is made, because buff 2 is triggered by spawning while the state
    // is already on.
    Running(player, Amount(1, BuffType::BigHead, 0.0f));
    Actor* enemy = Fighter();
    EXPECT_NE(RunningBuff(enemy, 2), nullptr);
    Remove(player, 1);
    EXPECT_EQ(RunningBuff(enemy, 2), nullptr);
}

TEST_F(BuffTypesTest, ASummonedActorFightsForItsSummonerUntilTheBuffEnds) {
    Listen();
    Table(50);
    // Lengthens the life of what its owner summons, so it must be running before the summon: 3 s *
    // (1 + 0.5) = 4.5 s.
    auto life = Amount(7, BuffType::SlaveLifeFactor, 0.5f);
    // The amount, 3, is the summoned actor's life in seconds; the buff itself lasts only 1 s.
    // AffectValue below picks the actor by its id in the actor table.
    auto call = Amount(1, BuffType::Summon, 3.0f, 1.0f);
    call->SummonType = SummonType::Actor;
    call->AffectValue = 50;
    call->DespawnSlaveOnExitSummonBuff = true;
    Actor* owner = Player();
    Running(owner, life);
    Buffs(owner).AddBuff(call, owner->GetNode(), HitOf(0.0f, nullptr, glm::vec3(5.0f, 0.0f, 2.0f)));
    DynamicBuffData* buff = RunningBuff(owner, 1);
    ASSERT_NE(buff, nullptr);
    Actor* slave = ActorOf(buff->SummonBuffSlave.Get());
    ASSERT_NE(slave, nullptr);
    EXPECT_EQ(slave->GetNode()->Position(), glm::vec3(5.0f, 0.0f, 2.0f));
    EXPECT_EQ(slave->GroupId, Layers::GroupFriendId);
    EXPECT_EQ(slave->Master.Get(), owner);
    EXPECT_EQ(owner->SlaveActors.size(), 1u);
    EXPECT_TRUE(world->currentFriends.contains(slave->UniqueId));
    EXPECT_TRUE(slave->IsForceEnemyTarget);
    EXPECT_TRUE(slave->hasLife);
    EXPECT_FLOAT_EQ(slave->lifeTimer, 3.0f * 1.5f);
    EXPECT_EQ(ForceTargets(), 1);
    Advance(1.0f);
    EXPECT_EQ(RunningBuff(owner, 1), nullptr);
    // Its own life of 4.5 s is far from over after one second, so it died because the buff ended
    // with DespawnSlaveOnExitSummonBuff set.
    EXPECT_FALSE(slave->IsAlive());

    // Told not to change the enemies' target, it is no forced target; an enemy's summon is none at all.
    call->DontChangeTarget = true;
    // The record is shared, so the flag set above applies to this new run; the first run has
    // ended, which leaves id 1 free.
    Running(owner, call);
    Actor* quiet = ActorOf(RunningBuff(owner, 1)->SummonBuffSlave.Get());
    ASSERT_NE(quiet, nullptr);
    EXPECT_FALSE(quiet->IsForceEnemyTarget);
    Actor* enemy = Fighter();
    Running(enemy, call);
    EXPECT_EQ(RunningBuff(enemy, 1)->SummonBuffSlave.Get(), nullptr);
}

TEST_F(BuffTypesTest, ASummonedPropLivesItsLifeOrUntilTheBuffTakesItAway) {
    engine::TemplateLibrary::RegisterTemplate("Test/Prop",
                                              [](engine::Node& root) { root.AddComponent<PropBase>(); });
    // Lives for its amount, 1 s, and its buff does not take it away. The second prop is the
    // opposite: an amount of 0 gives it no life of its own, and its buff's end after 2 s removes
    // it.
    auto timed = Amount(1, BuffType::Summon, 1.0f);
    timed->SummonType = SummonType::Prop;
    timed->SummonPropPath = "Test/Prop";
    auto endless = Amount(2, BuffType::Summon, 0.0f, 2.0f);
    endless->SummonType = SummonType::Prop;
    endless->SummonPropPath = "Test/Prop";
    endless->DespawnSlaveOnExitSummonBuff = true;
    Actor* owner = Fighter();
    Buffs(owner).AddBuff(timed, nullptr, HitOf(0.0f, nullptr, glm::vec3(1.0f, 0.0f, 1.0f)));
    Running(owner, endless);
    // Both nodes are taken while the buffs run, since the second buff's entry is gone by the time
    // its prop is checked.
    engine::Node* first = RunningBuff(owner, 1)->SummonBuffSlave.Get();
    engine::Node* second = RunningBuff(owner, 2)->SummonBuffSlave.Get();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Position(), glm::vec3(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(first->GetComponent<PropBase>()->Owner(), owner);
    // 1.1 s is past the first prop's life but short of the second buff's 2 s; the further second
    // below makes 2.1 s and passes that too.
    Advance(1.1f);
    EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(first));
    EXPECT_TRUE(GamePoolManager::Instance().IsSpawned(second));
    Advance(1.0f);  // the buff's end takes the endless one
    EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(second));
}

TEST_F(BuffTypesTest, ASummonOfAMissingPropOrActorSpawnsNothingWithOneWarningNamingTheBuff) {
    auto prop = Amount(71, BuffType::Summon, 1.0f);
    prop->SummonType = SummonType::Prop;
    prop->SummonPropPath = "Test/NoSuchProp";
    auto actor = Amount(72, BuffType::Summon, 1.0f);
    actor->SummonType = SummonType::Actor;
    actor->AffectValue = 404;
    auto mirror = Amount(73, BuffType::PlayerMirror, 1.0f);
    mirror->AffectValue = 404;
    Actor* owner = Player();
    const size_t friends = world->currentFriends.size();
    for (int id : {71, 72, 73}) {
        SCOPED_TRACE(id);
        // A new capture for each id, so the count of one warning belongs to this buff alone.
        engine::LogCapture log;
        Buffs(owner).AddBuff(GameDataManager::BuffDataDic[id], owner->GetNode(), Hit{});
        // The buff keeps running even though it summoned nothing; only its slave is empty.
        EXPECT_EQ(RunningBuff(owner, id)->SummonBuffSlave.Get(), nullptr);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains("Buff " + std::to_string(id)));
    }
    EXPECT_TRUE(owner->SlaveActors.empty());
    EXPECT_EQ(world->currentFriends.size(), friends);
}

TEST_F(BuffTypesTest, AMirrorOfTheSenderHasHalfItsHealthAndIsNoSlave) {
    Listen();
    Table(51);
    auto mirror = Amount(1, BuffType::PlayerMirror, 2.0f);
    mirror->AffectValue = 51;
    // 300 health against the 100 of table record 51 shows where the mirror's maximum comes from:
    // it takes 300 from the sender and starts at 150.
    Actor* player = Player(Record(300));
    Actor* enemy = Fighter();
    // A factor of 1 doubles the mirror's life from 2 s to 4 s. The player has no such buff, so a
    // life of 2 s would mean that the wrong actor was asked.
    Running(enemy, Amount(2, BuffType::SlaveLifeFactor, 1.0f));  // the owner's factor, not the sender's
    Buffs(enemy).AddBuff(mirror, player->GetNode(), HitOf(0.0f, nullptr, glm::vec3(2.0f, 0.0f, 0.0f)));
    // The buff does not record the mirror as its slave, so it is found as the one friend who is
    // not the player.
    Actor* copy = nullptr;
    for (const auto& [id, handle] : world->currentFriends)
        if (handle.Get() != player) copy = handle.Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->MaxHealth(), player->MaxHealth());
    EXPECT_FLOAT_EQ(copy->Health(), player->MaxHealth() * 0.5f);
    EXPECT_EQ(copy->Master.Get(), player);
    EXPECT_TRUE(player->SlaveActors.empty());
    EXPECT_TRUE(copy->IsForceEnemyTarget);
    EXPECT_FLOAT_EQ(copy->lifeTimer, 2.0f * 2.0f);
    EXPECT_EQ(RunningBuff(enemy, 1)->SummonBuffSlave.Get(), nullptr);
    EXPECT_EQ(ForceTargets(), 1);
}

TEST_F(BuffTypesTest, AKillerCopiesItsVictimAsAFriendlyHologram) {
    Table(60);
    auto copyBuff = Amount(1, BuffType::SummonDeadAndChangeGroup, 5.0f);
    Actor* player = Player();
    std::shared_ptr<ActorInfo> victimInfo = (*GameDataManager::ActorInfos)[60];
    Actor* victim = Fighter(2, victimInfo);
    Hit kill = HitOf(100.0f, nullptr, glm::vec3(0.0f, 0.0f, 4.0f));
    // The copy is made from the hit's target, so the victim has to be named here; the position
    // alone would not tell whom to copy.
    kill.Target = victim->GetNode();
    Buffs(player).AddBuff(copyBuff, player->GetNode(), kill);
    Actor* copy = ActorOf(RunningBuff(player, 1)->SummonBuffSlave.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, victim);
    EXPECT_EQ(copy->Info->Id, 60);
    EXPECT_EQ(copy->GroupId, Layers::GroupFriendId);
    // A layer that does not exist would be negative, and the two comparisons below would then
    // prove nothing.
    ASSERT_GE(Layers::Get().DroneLayer, 0);
    EXPECT_EQ(copy->GetNode()->Layer(), Layers::Get().DroneLayer);
    // The layer has to reach the child nodes too, not just the root.
    EXPECT_EQ(copy->GetNode()->Find("ef_00")->Layer(), Layers::Get().DroneLayer);
    EXPECT_EQ(copy->Master.Get(), player);
    EXPECT_FLOAT_EQ(copy->lifeTimer, 5.0f);

    // The victim was built from this same record, so the change reaches it without a new spawn.
    victimInfo->CantChangeGroup = true;
    // Clears the first run, so that the lookup below finds the second run's entry and not the one
    // that still holds a copy.
    Buffs(player).OnDestroy();
    Buffs(player).AddBuff(copyBuff, player->GetNode(), kill);
    EXPECT_EQ(RunningBuff(player, 1)->SummonBuffSlave.Get(), nullptr);
}

TEST_F(BuffTypesTest, AReliveBuffRevivesAnActorAtOnceAndThePlayerAtTheFramesEnd) {
    auto relive = Amount(1, BuffType::Relive, 0.0f);
    relive->AffectValue = 40;
    relive->TriggerEvents = {Event::OnDead};
    const int ids[] = {1};
    Actor* soldier = Fighter();
    soldier->Die();
    ASSERT_FALSE(soldier->IsAlive());
    // The revival happens inside this call, with no frame stepped, and AffectValue becomes the new
    // health.
    Buffs(soldier).TriggerBuff(Event::OnDead, ids, nullptr, Hit{}, true);
    EXPECT_TRUE(soldier->IsAlive());
    EXPECT_FLOAT_EQ(soldier->Health(), 40.0f);

    Actor* player = Player();
    player->Die();
    // Set by hand to show that reviving the player also takes the game from Lost back to Playing.
    menu->state = GameState::Lost;
    Buffs(player).TriggerBuff(Event::OnDead, ids, nullptr, Hit{}, true);
    // Still dead right after the trigger: the player's revival waits for the end of the frame,
    // which the step below runs.
    EXPECT_FALSE(player->IsAlive());
    Step();
    EXPECT_TRUE(player->IsAlive());
    EXPECT_FLOAT_EQ(player->Health(), 40.0f);
    EXPECT_EQ(menu->state, GameState::Playing);
}

}  // namespace
}  // namespace game::test
