/*
 * Checks how a skill slot gathers energy, turns it into charges, spends them and fires buffs. Each
 * test spawns a pooled actor with a slot, writes skill and buff records straight into the static
 * tables, and then drives the slot by direct calls or by raising the wave-clear event. Results are
 * read from the slot's counters, from a list of dispatched event names, and from the buffs running
 * or attached on the actor. A record has to be in its table before ReplaceSkill or a trigger looks
 * it up by id.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/combat/ActorBuffManager.h"
#include "game/combat/CharacterActiveSkill.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"
#include "game/data/ActiveSkillInfo.h"
#include "game/data/BuffData.h"
#include "game/data/GameDataManager.h"
#include "tests/game/actors/BattleFixture.h"

namespace game::test {
namespace {

/// A battle whose soldiers carry a skill slot, with skill and buff records put straight into the tables.
class ActiveSkillTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        // The slot shares a node with the actor, its health and its motor; SpawnSkilled later
        // reaches it through the actor's ActiveSkillController.
        engine::TemplateLibrary::RegisterTemplate("Test/Skilled", [](engine::Node& root) {
            root.AddComponent<engine::CapsuleCollider>();
            root.AddComponent<engine::RigidBody>();
            root.AddComponent<engine::Animator>();
            root.AddComponent<Actor>();
            root.AddComponent<CharacterHealth>();
            root.AddComponent<CharacterMotor>();
            root.AddComponent<CharacterActiveSkill>();
        });
        // All three listeners push into one list, so a test can compare the order across different
        // events. Each closure holds its own copy of the name, because the loop's string is gone
        // by the time an event fires.
        for (const char* name :
             {Texts::EventOnChangeActiveSkill, Texts::EventOnUpdateActiveSkill, Texts::EventOnUsingSkill}) {
            std::string event = name;
            EventDispatcher::AddEventListener(name, token, [this, event] { events.push_back(event); });
        }
    }

    void TearDown() override {
        // The tables are static and outlive the fixture, so records left here would be found by
        // the next test.
        GameDataManager::ActiveSkillInfoDic.clear();
        GameDataManager::BuffDataDic.clear();
        BattleFixture::TearDown();
    }

    // Returns the same shared record that went into the table, so a test can set further fields
    // after the call. A record already stored under the id is replaced.
    static std::shared_ptr<ActiveSkillInfo> Skill(int id, int maxEnergy, int maxCount) {
        auto info = std::make_shared<ActiveSkillInfo>();
        info->Id = id;
        info->MaxEnergy = maxEnergy;
        info->MaxCount = maxCount;
        GameDataManager::ActiveSkillInfoDic[id] = info;
        return info;
    }

    // The duration of -1 keeps the buff from running out with time, so in these tests it leaves
    // through one of its exit events or not at all.
    static void Buff(int id, std::vector<BuffTriggerEvent> triggers, std::vector<BuffTriggerEvent> exits = {},
                     std::vector<int> additional = {}) {
        auto data = std::make_shared<BuffData>();
        data->Id = id;
        data->TriggerEvents = std::move(triggers);
        data->ExitEvents = std::move(exits);
        data->AdditionalBuffIds = std::move(additional);
        data->Duration = -1.0f;
        GameDataManager::BuffDataDic[id] = data;
    }

    // The group and the current player are set before Init, so that they are already in place for
    // whatever Init reads. After a despawn the pool may hand back the node used before, on which
    // the spawn and despawn test relies.
    CharacterActiveSkill* SpawnSkilled() {
        engine::Node* node = GamePoolManager::Instance().Spawn("Test/Skilled", glm::vec3(0.0f),
                                                               glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        Actor* actor = node->GetComponent<Actor>();
        actor->GroupId = 0;
        world->CurrentPlayer = actor;
        actor->Init(PlainRecord());
        return actor->ActiveSkillController.Get();
    }

    /// Buff events raised without a list reach the additional ids of the attached buffs.
    static void AttachWatcher(Actor* actor, std::vector<int> ids) {
        // The watcher has no trigger events of its own; it merely carries the ids that an event
        // raised on the actor should reach. It must be attached before the event under test is
        // raised.
        Buff(10999, {}, {}, std::move(ids));
        actor->ActorBuffManager->AttachBuffToActor(10999, actor->GetNode());
    }

    // Looks at the running buffs alone. A buff that is attached but not running gives false, since
    // the manager keeps the two lists apart.
    static bool Running(const Actor* actor, int buffId) {
        const auto& running = actor->ActorBuffManager->RunningBuffs();
        return std::any_of(running.begin(), running.end(),
                           [buffId](const auto& buff) { return buff->StaticData->Id == buffId; });
    }

    static void ClearWave() { EventDispatcher::TriggerEvent(Texts::EventOnWaveClear); }

    EventToken token;
    std::vector<std::string> events;
};

// One run of the slot: the limits of the skill, the gains in order, and the charges and energy
// left at the end. A new skill starts with one charge.
struct EnergyCase {
    const char* name;
    int maxEnergy;
    int maxCount;
    std::vector<int> gains;  // 0: a cleared wave; otherwise AddEnergy of that much
    int count;
    int energy;
};

// A wave is worth 1 energy. With a bar of 3 and room for 5 charges, a gain of 7 fills two bars and
// leaves 1, so 1 charge becomes 3. With room for 3, a gain of 6 gives one charge and leaves a full
// bar of 3; the next wave turns that into the third charge, and the bar of the now full skill
// still reads 3.
TEST_F(ActiveSkillTest, EnergyTurnsIntoChargesAndAFullSkillKeepsAFullBar) {
    const std::vector<EnergyCase> cases = {
        {"new skill", 3, 2, {}, 1, 0},
        {"two waves fill two thirds", 3, 2, {0, 0}, 1, 2},
        {"three waves give the second charge and a full bar", 3, 2, {0, 0, 0}, 2, 3},
        {"a full skill keeps its bar", 3, 2, {0, 0, 0, 0, 5}, 2, 3},
        {"several charges at once", 3, 5, {7}, 3, 1},
        {"a full bar waits short of full charges", 3, 3, {6}, 2, 3},
        {"the next gain turns the full bar into a charge", 3, 3, {6, 0}, 3, 3},
        {"MaxCount below 1 counts as 1", 3, 0, {}, 1, 3},
        {"MaxCount 1 is full at once", 4, 1, {0}, 1, 4},
    };
    CharacterActiveSkill* slot = SpawnSkilled();
    int id = 5100;
    for (const EnergyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new id for each case makes ReplaceSkill start from a fresh skill, so no charges or
        // energy carry over from the case before.
        Skill(++id, c.maxEnergy, c.maxCount);
        slot->ReplaceSkill(id);
        for (int gain : c.gains) {
            if (gain == 0)
                ClearWave();
            else
                slot->AddEnergy(gain);
        }
        EXPECT_EQ(slot->CurrentCount, c.count);
        EXPECT_EQ(slot->CurrentEnergy, c.energy);
    }
}

TEST_F(ActiveSkillTest, ReplaceSkillStartsAFreshSkillAndRefusesAnUnknownId) {
    Buff(10901, {BuffTriggerEvent::ChangeActiveSkill});
    CharacterActiveSkill* slot = SpawnSkilled();
    // The watcher goes on before the first ReplaceSkill, because the change event is raised inside
    // that call.
    AttachWatcher(slot->Owner(), {10901});
    Skill(5001, 3, 2);
    Skill(5002, 2, 3);
    slot->ReplaceSkill(5001);
    slot->AddEnergy(2);
    // The first two entries come from ReplaceSkill, the change ahead of the update; the last one
    // comes from AddEnergy.
    EXPECT_EQ(events,
              (std::vector<std::string>{Texts::EventOnChangeActiveSkill, Texts::EventOnUpdateActiveSkill,
                                        Texts::EventOnUpdateActiveSkill}));
    EXPECT_TRUE(Running(slot->Owner(), 10901));  // the change fired its buff event

    events.clear();
    // Id 4999 has no record. The refusal must leave the old skill and its 2 energy untouched and
    // raise none of the three events.
    slot->ReplaceSkill(4999);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(slot->CachedActiveSkillInfo->Id, 5001);
    EXPECT_EQ(slot->CurrentEnergy, 2);

    // Skill 5002 needs 2 energy for a bar, exactly what the old skill had gathered, so energy
    // carried over would show up in the counters below.
    slot->ReplaceSkill(5002);
    EXPECT_EQ(slot->CachedActiveSkillInfo->Id, 5002);
    EXPECT_EQ(slot->CurrentCount, 1);
    EXPECT_EQ(slot->CurrentEnergy, 0);
}

TEST_F(ActiveSkillTest, TheSlotHearsClearedWavesOnlyBetweenSpawnAndDespawn) {
    CharacterActiveSkill* slot = SpawnSkilled();
    Skill(5001, 3, 2);
    ClearWave();  // no skill yet: nothing
    slot->ReplaceSkill(5001);
    EXPECT_EQ(slot->CurrentEnergy, 0);
    ClearWave();
    EXPECT_EQ(slot->CurrentEnergy, 1);

    // The slot pointer stays readable after the despawn because the pool keeps the object instead
    // of deleting it.
    engine::Node* node = slot->GetNode();
    GamePoolManager::Instance().Despawn(node);
    ClearWave();
    EXPECT_EQ(slot->CurrentEnergy, 1);

    CharacterActiveSkill* again = SpawnSkilled();
    ASSERT_EQ(again, slot);  // the pool gave the same object back
    // Since the object is reused and not built anew, the skill from its former life has to be
    // forgotten explicitly.
    EXPECT_FALSE(again->HasSkill);
    again->ReplaceSkill(5001);
    ClearWave();
    EXPECT_EQ(again->CurrentEnergy, 1);  // one subscription, not two
}

TEST_F(ActiveSkillTest, AUseSpendsAChargeFiresTheSkillsBuffsAndCanBeCancelled) {
    // 10910 is started through the skill's own BuffIds and leaves on CancelSkill; 10911 is reached
    // through the watcher and has no exit event.
    Buff(10910, {BuffTriggerEvent::ActiveSkillTrigger}, {BuffTriggerEvent::CancelSkill});
    Buff(10911, {BuffTriggerEvent::ActiveSkillUse});
    CharacterActiveSkill* slot = SpawnSkilled();
    AttachWatcher(slot->Owner(), {10911});
    auto info = Skill(5001, 3, 1);
    info->BuffIds = {10910};
    info->CanCancelSkill = true;
    slot->ReplaceSkill(5001);
    // With MaxCount 1 the slot is full from the start: one charge and a full bar of 3. The use
    // below therefore has to take both down to 0.
    ASSERT_EQ(slot->CurrentEnergy, 3);
    // Drops the events raised by ReplaceSkill, so the comparison below sees those of the use
    // alone.
    events.clear();

    slot->UseSkill();
    EXPECT_EQ(slot->CurrentCount, 0);
    EXPECT_EQ(slot->CurrentEnergy, 0);  // the full bar restarts from empty
    EXPECT_TRUE(slot->IsUsing);
    Actor* actor = slot->Owner();
    EXPECT_TRUE(Running(actor, 10910));
    EXPECT_TRUE(Running(actor, 10911));  // ActiveSkillUse follows the trigger
    EXPECT_EQ(events, (std::vector<std::string>{Texts::EventOnUpdateActiveSkill, Texts::EventOnUsingSkill}));

    slot->UseSkill();  // no charge left: nothing
    EXPECT_EQ(slot->CurrentCount, 0);

    slot->CancelSkill();
    EXPECT_FALSE(slot->IsUsing);
    EXPECT_FALSE(Running(actor, 10910));  // CancelSkill ended the skill's buff
    slot->CancelSkill();                  // not in use: nothing

    ClearWave();
    EXPECT_EQ(slot->CurrentEnergy, 1);

    // A use that ended by itself is only marked over.
    slot->AddEnergy(2);
    // The wave's 1 and the 2 just added make 3, which fills the bar and gives back the one charge
    // that this use spends.
    slot->UseSkill();
    ASSERT_TRUE(slot->IsUsing);
    slot->CancelSkillPassivity();
    EXPECT_FALSE(slot->IsUsing);
    // The second use started 10910 again, and its one exit event is CancelSkill, which this path
    // does not raise.
    EXPECT_TRUE(Running(actor, 10910));
}

TEST_F(ActiveSkillTest, UseConditionsReadOnlyTheHealthFraction) {
    struct Case {
        float health;
        CompareType compare;
        bool usable;
    };
    const std::vector<Case> cases = {
        {0.6f, CompareType::Lesser, false},
        {0.4f, CompareType::Lesser, true},
        {0.5f, CompareType::ELesser, true},
        {0.6f, CompareType::Greater, true},
    };
    CharacterActiveSkill* slot = SpawnSkilled();
    auto info = Skill(5001, 3, 5);
    // If this condition were evaluated, a wave equal to 99 would be demanded and the cases
    // expected to be usable would fail.
    Condition other;  // another kind of condition counts for nothing
    other.CompleteType = InterveneTriggerType::CurrentWave;
    other.CompareType = CompareType::Equal;
    other.CompareCount = 99.0f;
    Condition health;
    health.CompleteType = InterveneTriggerType::HpPercent;
    health.CompareCount = 0.5f;
    CharacterHealth* body = slot->Owner()->CharacterHealth();
    body->MaxHealth = 100.0f;
    for (const Case& c : cases) {
        health.CompareType = c.compare;
        // The list takes copies, so it has to be filled after the compare type of this case is
        // set.
        info->CanUseConditions = {other, health};
        slot->ReplaceSkill(5001);
        // The fraction is health over maximum: 40 of 100 gives 0.4, which is below 0.5 and lets
        // Lesser pass. The case at exactly 0.5 shows that ELesser includes the limit.
        body->Health = c.health * 100.0f;
        SCOPED_TRACE(testing::Message() << c.health << " compare " << static_cast<int>(c.compare));
        EXPECT_EQ(slot->CheckCanUseCondition(), c.usable);
        slot->UseSkill();
        EXPECT_EQ(slot->CurrentCount, c.usable ? 0 : 1);
    }
    // With no conditions at all nothing can forbid the use.
    info->CanUseConditions.clear();
    EXPECT_TRUE(slot->CheckCanUseCondition());
}

TEST_F(ActiveSkillTest, PassiveAndActiveSkillsAnswerOnlyTheirOwnUse) {
    Buff(10920, {});
    CharacterActiveSkill* slot = SpawnSkilled();
    slot->UseSkill();  // no skill: every operation does nothing
    slot->UsePassiveSkill();
    slot->AddEnergy(5);
    EXPECT_EQ(slot->CurrentEnergy, 0);

    auto active = Skill(5001, 1, 1);
    slot->ReplaceSkill(5001);
    // The active skill keeps its single charge, as the passive call does not apply to it.
    slot->UsePassiveSkill();
    EXPECT_EQ(slot->CurrentCount, 1);

    auto passive = Skill(5006, 0, 1);
    passive->IsPassive = true;
    passive->PassiveBuffId = 10920;
    slot->ReplaceSkill(5006);
    slot->UseSkill();
    EXPECT_EQ(slot->CurrentCount, 1);
    slot->UsePassiveSkill();
    EXPECT_EQ(slot->CurrentCount, 1);  // used, and at once full again (no energy needed)
}

TEST_F(ActiveSkillTest, AFullPassiveSkillAttachesItsBuffAtEveryEnergyCheck) {
    // Kept as the game has it: every check of a full passive skill attaches one more copy of its buff.
    Buff(10920, {});
    CharacterActiveSkill* slot = SpawnSkilled();
    auto passive = Skill(5006, 0, 1);
    passive->IsPassive = true;
    passive->PassiveBuffId = 10920;
    slot->ReplaceSkill(5006);
    ClearWave();
    ClearWave();
    const auto& attached = slot->Owner()->ActorBuffManager->AttachedBuffs();
    // Three checks happen: one in ReplaceSkill, which starts the skill full, and one for each of
    // the two waves, hence 1 + 1 + 1 copies. They are counted in the attached list, where a
    // passive buff goes.
    EXPECT_EQ(std::count_if(attached.begin(), attached.end(),
                            [](const auto& buff) { return buff->StaticData->Id == 10920; }),
              3);
}

}  // namespace
}  // namespace game::test
