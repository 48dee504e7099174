/*
 * Pins the rules by which an actor's buffs are added, timed, refreshed, triggered and removed. The
 * tests create buff records with the fixture's helpers, let an actor run or attach them, move game
 * time on, and then read the running list, the attached list and the last exit times. The two
 * lists work together: attached buffs pass events on to their additional ids, which then join the
 * running buffs. Results depend on the order of calls and on the time between them, because
 * expiry, repeat intervals and cycles are all measured in game time.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/game/combat/BuffFixture.h"

namespace game::test {
namespace {

using Event = BuffTriggerEvent;

class ActorBuffManagerTest : public BuffFixture {};

// playerFound is the world's flag when the buff is added, and senderExtra is the seconds that a
// duration buff on the sender contributes.
struct DurationCase {
    BuffType type;
    float duration;
    bool playerFound;
    float senderExtra;
    float expected;
};

// Sleep gains 2 seconds while the player is not found, and that comes first: -1 + 2 = 1 is above
// zero, so the sender's 2 is added as well and gives 3. A plain buff of 0 or -1 never gets above
// zero and keeps its value, so an endless buff is not made finite by the sender.
TEST_F(ActorBuffManagerTest, TheDurationTakesTheSleepBonusAndTheSendersExtraOnlyAboveZero) {
    const DurationCase cases[] = {
        {BuffType::None, 3.0f, true, 0.0f, 3.0f},   {BuffType::None, 3.0f, true, 2.0f, 5.0f},
        {BuffType::None, 0.0f, true, 2.0f, 0.0f},   {BuffType::None, -1.0f, true, 2.0f, -1.0f},
        {BuffType::Sleep, 3.0f, false, 0.0f, 5.0f}, {BuffType::Sleep, 3.0f, false, 2.0f, 7.0f},
        {BuffType::Sleep, 3.0f, true, 0.0f, 3.0f},  {BuffType::Sleep, -1.0f, false, 2.0f, 3.0f},
    };
    auto extra = Buff(90, BuffType::AdditionalBuffDuration);
    for (const DurationCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.type) << " " << c.duration << " " << c.senderExtra);
        world->SetHasFoundPlayer(c.playerFound);
        Actor* sender = Fighter(0);
        // The record is shared by all rounds, so the new value has to be written before the buff
        // starts on this round's sender.
        extra->AffectPercent = c.senderExtra;
        if (c.senderExtra > 0.0f) Running(sender, extra);
        Actor* target = Fighter();
        // The extra seconds belong to the sender, so its node is handed over together with the
        // buff; the target has no such buff itself.
        Buffs(target).AddBuff(Buff(1, c.type, {}, c.duration), sender->GetNode(), Hit{});
        ASSERT_NE(RunningBuff(target, 1), nullptr);
        EXPECT_FLOAT_EQ(RunningBuff(target, 1)->RealDuration, c.expected);
    }
}

TEST_F(ActorBuffManagerTest, ABuffOfDurationZeroGoesAtTheNextUpdateAndANegativeOneNever) {
    Actor* actor = Fighter();
    Running(actor, Buff(1, BuffType::None, {}, 0.0f));
    Running(actor, Buff(2, BuffType::None, {}, -1.0f));
    Running(actor, Buff(3, BuffType::None, {}, 1.0f));
    // Zero does not mean that the add is refused: the buff is there until the next update takes it
    // away.
    EXPECT_NE(RunningBuff(actor, 1), nullptr);
    Step();
    EXPECT_EQ(RunningBuff(actor, 1), nullptr);
    EXPECT_NE(RunningBuff(actor, 3), nullptr);
    Advance(1.0f);
    EXPECT_EQ(RunningBuff(actor, 3), nullptr);
    Advance(30.0f);
    EXPECT_NE(RunningBuff(actor, 2), nullptr);
    // An id that has not left the running buffs reports -10000 as its exit time.
    EXPECT_FLOAT_EQ(Buffs(actor).LastExitTime(2), -10000.0f);
}

TEST_F(ActorBuffManagerTest, ARefreshRestartsTheClockAndTakesTheNewSenderWithoutEnteringAgain) {
    // Entering this buff type raises the event, so a count that stays at 1 after the second add
    // proves a refresh and not a second entry.
    int* entries = Count(Texts::EventOnEnterPlayerClairvoyance);
    Actor* actor = Fighter();
    Actor* first = Fighter(0);
    Actor* second = Fighter(0);
    auto sight = Buff(1, BuffType::Clairvoyance, {}, 2.0f);
    Buffs(actor).AddBuff(sight, first->GetNode(), HitOf(5.0f));
    // 1.5 of the 2 seconds are used up, so without a restarted clock the buff would be gone at the
    // check after another second.
    Advance(1.5f);
    Buffs(actor).AddBuff(sight, second->GetNode(), HitOf(9.0f));
    EXPECT_EQ(*entries, 1);
    ASSERT_EQ(Buffs(actor).RunningBuffs().size(), 1u);
    DynamicBuffData& buff = *RunningBuff(actor, 1);
    EXPECT_EQ(buff.Sender.Get(), second->GetNode());
    EXPECT_EQ(buff.CachedHit.Damage, 9.0f);
    EXPECT_EQ(buff.CachedHit.Attacker.Get(), second->GetNode());
    Advance(1.0f);  // 2.5 s after the first add, 1 s after the refresh
    EXPECT_NE(RunningBuff(actor, 1), nullptr);

    // A refreshed heal over time heals at the next update, not a whole interval later.
    auto heal = Buff(2, BuffType::HOT, {}, -1.0f);
    // An interval of 100 seconds keeps ordinary ticks out of these few steps. Health then goes
    // from 50 to 60 on the first update, stays there for three more, and reaches 70 only through
    // the refresh.
    heal->Interval = 100.0f;
    heal->AffectValue = 10;
    actor->CharacterHealth()->Health = 50.0f;
    Running(actor, heal);
    Step();
    EXPECT_EQ(actor->Health(), 60.0f);
    Step(3);
    EXPECT_EQ(actor->Health(), 60.0f);
    Running(actor, heal);
    Step();
    EXPECT_EQ(actor->Health(), 70.0f);
}

TEST_F(ActorBuffManagerTest, AnIdWithinItsIntervalAfterItsExitIsRefusedEvenWhenItMustTrigger) {
    Actor* actor = Fighter();
    auto buff = Buff(1, BuffType::None, {Event::OnHit}, 0.0f);
    // The wait is counted from the buff's exit and not from its add, so the exit at the Step below
    // starts the 2 seconds.
    buff->Interval = 2.0f;
    const int ids[] = {1};
    Buffs(actor).TriggerBuff(Event::OnHit, ids, nullptr, Hit{}, true);
    Step();  // the duration 0 ends it
    ASSERT_EQ(RunningBuff(actor, 1), nullptr);
    Buffs(actor).TriggerBuff(Event::OnHit, ids, nullptr, Hit{}, true);
    EXPECT_EQ(RunningBuff(actor, 1), nullptr);
    Advance(2.0f);
    Buffs(actor).TriggerBuff(Event::OnHit, ids, nullptr, Hit{}, true);
    EXPECT_NE(RunningBuff(actor, 1), nullptr);
    // An event the buff does not list never adds it.
    Buffs(actor).OnDestroy();
    // Waiting out the interval again leaves the unlisted event as the one reason for the refusal.
    Advance(2.0f);
    Buffs(actor).TriggerBuff(Event::OnDead, ids, nullptr, Hit{}, true);
    EXPECT_EQ(RunningBuff(actor, 1), nullptr);
}

TEST_F(ActorBuffManagerTest, TheSendersChanceFactorScalesTheChanceAndCountsAsZeroBelowZero) {
    Actor* actor = Fighter();
    auto chance = Buff(9, BuffType::OtherBuffProbFactor);
    Actor* lucky = Fighter(0);
    // The factor is 1 plus the buff's value, so 1 + 1 gives 2, while the -3 below gives -2, which
    // is raised to 0.
    chance->AffectPercent = 1.0f;  // factor 2
    Running(lucky, chance);
    Actor* cursed = Fighter(0);
    auto curse = Buff(8, BuffType::OtherBuffProbFactor);
    curse->AffectPercent = -3.0f;  // factor 0
    Running(cursed, curse);
    EXPECT_FLOAT_EQ(lucky->GetBuffProbFactor(), 2.0f);
    EXPECT_FLOAT_EQ(cursed->GetBuffProbFactor(), 0.0f);
    auto half = Buff(1, BuffType::None, {Event::OnHit}, -1.0f);
    // The factors push the chance of one half to its limits, 0.5 x 2 = 1 and 0.5 x 0 = 0, so the
    // 40 rounds give a fixed result although the trigger rolls a chance.
    half->Prob = 0.5f;
    const int ids[] = {1};
    int luckyAdds = 0, cursedAdds = 0;
    for (int i = 0; i < 40; ++i) {
        Buffs(actor).TriggerBuff(Event::OnHit, ids, lucky->GetNode(), Hit{}, false);
        luckyAdds += RunningBuff(actor, 1) != nullptr;
        // The running buff must go between the two triggers, or the cursed sender's count would
        // pick up the buff that the lucky one added.
        Buffs(actor).OnDestroy();
        Buffs(actor).TriggerBuff(Event::OnHit, ids, cursed->GetNode(), Hit{}, false);
        cursedAdds += RunningBuff(actor, 1) != nullptr;
        Buffs(actor).OnDestroy();
    }
    EXPECT_EQ(luckyAdds, 40);
    EXPECT_EQ(cursedAdds, 0);
}

struct AmountCase {
    BuffType reference;
    float expected;
};

// The amount is reference x AffectPercent + AffectValue. CurrentHp gives 80 x 0.5 + 3 = 43, and
// Damage takes the 30 of the cached hit for 18. For None, Attack and values outside the
// enumeration the reference is 1, which gives 3.5.
TEST_F(ActorBuffManagerTest, TheAmountFollowsTheReferenceType) {
    Actor* actor = Fighter();
    actor->CharacterHealth()->MaxHealth = 200.0f;
    actor->CharacterHealth()->Health = 80.0f;
    actor->CharacterHealth()->MaxArmor = 50.0f;
    actor->CharacterHealth()->Armor = 40.0f;
    const AmountCase cases[] = {
        {BuffType::Damage, 30.0f * 0.5f + 3.0f},
        {BuffType::CurrentHp, 80.0f * 0.5f + 3.0f},
        {BuffType::MaxHP, 200.0f * 0.5f + 3.0f},
        {BuffType::Armor, 40.0f * 0.5f + 3.0f},
        {BuffType::None, 0.5f + 3.0f},
        {BuffType::Attack, 0.5f + 3.0f},
        {static_cast<BuffType>(999), 0.5f + 3.0f},
        {static_cast<BuffType>(-4), 0.5f + 3.0f},
    };
    for (const AmountCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reference));
        auto data = Buff(1, BuffType::None);
        data->ReferenceType = c.reference;
        data->AffectPercent = 0.5f;
        data->AffectValue = 3;
        // The buff is built by hand and never added, since the calculation needs only its record,
        // its cached hit and the actor's own values.
        DynamicBuffData buff;
        buff.StaticData = data;
        buff.CachedHit.Damage = 30.0f;
        EXPECT_FLOAT_EQ(Buffs(actor).GetAffectData(buff), c.expected);
    }
}

TEST_F(ActorBuffManagerTest, TheSpecialExtraDurationIsTenUntilTheExtraReachesTenThenTwiceIt) {
    auto special = Buff(1, BuffType::AdditionalBuffDurationSpecial);
    special->ReferenceType = BuffType::AdditionalBuffDurationSpecial;
    special->AffectPercent = 0.5f;
    special->AffectValue = 100;  // not used by this rule
    auto extra = Buff(2, BuffType::AdditionalBuffDuration);
    DynamicBuffData buff;
    buff.StaticData = special;
    // The pairs are the extra seconds on the actor and the expected result: 7 is still below ten
    // and gives 10, while 12 gives 2 x 12 = 24. The first element has to name std::pair, because
    // the element type cannot be deduced from the bare braces that follow.
    for (const auto& [d, expected] : {std::pair{0.0f, 10.0f}, {7.0f, 10.0f}, {12.0f, 24.0f}}) {
        SCOPED_TRACE(d);
        // A new actor for each pair keeps the extra duration of the round before out of the sum.
        Actor* actor = Fighter();
        extra->AffectPercent = d;
        if (d > 0.0f) Running(actor, extra);
        EXPECT_FLOAT_EQ(Buffs(actor).GetAffectData(buff), expected);
    }
}

TEST_F(ActorBuffManagerTest, ACyclicAttachedBuffFiresAtAttachThenEveryIntervalAndLeavesNoExitTime) {
    int* fired = Count(Texts::EventOnEnterPlayerBigHead);
    // With duration 0 the shot is gone at the next update, so each cycle enters it anew and raises
    // the counted event again, where a lasting buff would only be refreshed.
    auto shot = Buff(2, BuffType::BigHead, {Event::OtherBuffTrigger}, 0.0f);
    auto cycle = Buff(1, BuffType::None, {}, -1.0f);
    cycle->CyclePassiveBuff = true;
    cycle->Interval = 1.0f;
    cycle->AdditionalBuffIds = {2};
    auto shortLived = Buff(3, BuffType::None, {}, 0.5f);
    Actor* actor = Fighter();
    Buffs(actor).AttachBuffToActor(1, actor->GetNode());
    Buffs(actor).AttachBuffToActor(3, actor->GetNode());
    EXPECT_EQ(*fired, 1);
    EXPECT_EQ(Buffs(actor).currentAttachedBuffIds, (std::vector<int>{1, 3}));
    // 3.2 seconds pass the marks at 1, 2 and 3 with some margin and stay short of the fourth: one
    // shot at attach plus three cycles makes 4.
    Advance(3.2f);
    EXPECT_EQ(*fired, 4);
    // An attached buff expires by detaching: no exit time, no longer listed.
    EXPECT_EQ(Buffs(actor).AttachedBuffs().size(), 1u);
    EXPECT_EQ(Buffs(actor).currentAttachedBuffIds, (std::vector<int>{1}));
    EXPECT_FLOAT_EQ(Buffs(actor).LastExitTime(3), -10000.0f);
}

// The attached pass runs also when ids are given: attaching rolls every attached buff's ids waiting for
// the attach event, the new buff's own ids a second time.
TEST_F(ActorBuffManagerTest, AttachingFiresTheIdsOfEveryAttachedBuffThatWaitsForIt) {
    Buff(10, BuffType::None, {Event::OtherBuffTrigger}, -1.0f);
    Buff(20, BuffType::None, {Event::OtherBuffTrigger}, -1.0f);
    Buff(1, BuffType::None)->AdditionalBuffIds = {10};
    Buff(2, BuffType::None)->AdditionalBuffIds = {20};
    Actor* actor = Fighter();
    Buffs(actor).AttachBuffToActor(1, actor->GetNode());
    // This removes the running buff 10 but leaves buff 1 attached. Buff 10 can be back at the end
    // only because attaching 2 rolls the ids of 1 as well.
    Buffs(actor).OnDestroy();
    Buffs(actor).AttachBuffToActor(2, actor->GetNode());
    EXPECT_NE(RunningBuff(actor, 10), nullptr);
    EXPECT_NE(RunningBuff(actor, 20), nullptr);
}

TEST_F(ActorBuffManagerTest, AnAttachedBuffsFirstUpdateFiresTheFoundEventMatchingTheWorld) {
    Buff(10, BuffType::None, {Event::OnEnterFoundTarget}, -1.0f);
    Buff(20, BuffType::None, {Event::OnExitFoundTarget}, -1.0f);
    auto watcher = Buff(1, BuffType::None);
    // The watcher has to list the found events itself to get one at its first update. It passes
    // the event to both ids, and each of them accepts just one of the two.
    watcher->TriggerEvents = {Event::OnEnterFoundTarget, Event::OnExitFoundTarget};
    watcher->AdditionalBuffIds = {10, 20};
    for (bool found : {true, false}) {
        // The flag is set before the actor exists, so no change of it can cause the result; the
        // first update reads the state as it is.
        world->SetHasFoundPlayer(found);
        Actor* actor = Fighter();
        Buffs(actor).AttachBuffToActor(1, actor->GetNode());
        Step();
        EXPECT_EQ(RunningBuff(actor, 10) != nullptr, found);
        EXPECT_EQ(RunningBuff(actor, 20) != nullptr, !found);
    }
}

TEST_F(ActorBuffManagerTest, TheWorldsFoundFlagStartsThePlayersFoundBuffsTheExitAtOnceTheEnterASecondLater) {
    // Each of the two buffs leaves on the event that starts the other, so at a change of the flag
    // one replaces the other.
    Buff(10, BuffType::None, {Event::OnEnterFoundTarget}, -1.0f)->ExitEvents = {Event::OnExitFoundTarget};
    Buff(20, BuffType::None, {Event::OnExitFoundTarget}, -1.0f)->ExitEvents = {Event::OnEnterFoundTarget};
    // Buff 1 lists no found events of its own, so its first update starts nothing and the delay
    // after the flag's change can be measured.
    Buff(1, BuffType::None)->AdditionalBuffIds = {10, 20};
    Actor* player = Player();
    Buffs(player).AttachBuffToActor(1, player->GetNode());
    world->SetHasFoundPlayer(true);
    Advance(0.9f);
    EXPECT_EQ(RunningBuff(player, 10), nullptr);
    // 0.9 + 0.2 = 1.1 seconds, just past the delay of one second.
    Advance(0.2f);
    EXPECT_NE(RunningBuff(player, 10), nullptr);
    world->SetHasFoundPlayer(true);  // no change, nothing fires
    // No time passes after this call: losing the target acts inside the setter, unlike the delayed
    // start.
    world->SetHasFoundPlayer(false);
    EXPECT_EQ(RunningBuff(player, 10), nullptr);
    EXPECT_NE(RunningBuff(player, 20), nullptr);
}

// An exit may raise an event that fires a trigger on the same engine (the player's clairvoyance ends and
// the player hears its own end): the outer removal still removes everything it collected.
TEST_F(ActorBuffManagerTest, ARemovalThatTriggersOnTheSameEngineStillRemovesWhatItCollected) {
    auto sight = Buff(1, BuffType::Clairvoyance, {}, -1.0f);
    sight->ExitEvents = {Event::OnWaveClear};
    auto other = Buff(2, BuffType::None, {}, -1.0f);
    other->ExitEvents = {Event::OnWaveClear};
    auto third = Buff(3, BuffType::None, {}, -1.0f);
    third->ExitEvents = {Event::OnWaveClear};
    Actor* player = Player();
    Running(player, sight);
    Running(player, other);
    Running(player, third);
    // No ids are given, so the call can only remove. Sight is among the collected buffs, and its
    // exit brings the nested trigger about while the outer removal still has work left.
    Buffs(player).TriggerBuff(Event::OnWaveClear, {}, player->GetNode(), Hit{}, false);
    EXPECT_TRUE(Buffs(player).RunningBuffs().empty());
    // A recorded exit time shows that the buff left through the regular removal and did not just
    // vanish with its list.
    EXPECT_GT(Buffs(player).LastExitTime(3), -10000.0f);
}

TEST_F(ActorBuffManagerTest, ExitEventsRemoveRunningAndAttachedBuffsBeforeTheSameEventAddsAgain) {
    auto both = Buff(1, BuffType::None, {Event::OnHit}, -1.0f);
    both->ExitEvents = {Event::OnHit};
    auto attached = Buff(2, BuffType::None);
    attached->ExitEvents = {Event::OnRelive};
    Actor* actor = Fighter();
    Buffs(actor).AttachBuffToActor(2, actor->GetNode());
    const int ids[] = {1};
    Buffs(actor).TriggerBuff(Event::OnHit, ids, nullptr, Hit{}, true);
    // The pointer is good only until the next OnHit, which removes this buff and adds a new one;
    // it is not used beyond the check below.
    DynamicBuffData* first = RunningBuff(actor, 1);
    ASSERT_NE(first, nullptr);
    // Time has to move on, so that the add time of the second buff differs from that of the first.
    Advance(0.5f);
    Buffs(actor).TriggerBuff(Event::OnHit, ids, nullptr, Hit{}, true);
    ASSERT_NE(RunningBuff(actor, 1), nullptr);
    // An exit and an add at the same moment prove a removal followed by a new entry; a mere
    // refresh would have recorded no exit.
    EXPECT_FLOAT_EQ(Buffs(actor).LastExitTime(1), GameHelper::GameTime());
    EXPECT_FLOAT_EQ(RunningBuff(actor, 1)->AddTime, GameHelper::GameTime());
    // Exit events reach attached buffs too, and the list of their ids has to shrink together with
    // the buffs.
    Buffs(actor).TriggerBuff(Event::OnRelive, {}, nullptr, Hit{}, false);
    EXPECT_TRUE(Buffs(actor).AttachedBuffs().empty());
    EXPECT_TRUE(Buffs(actor).currentAttachedBuffIds.empty());
}

TEST_F(ActorBuffManagerTest, ADeadOwnerTakesOnlyTheDeathAndSkillEventsAndItsClocksRunOn) {
    Actor* actor = Fighter();
    Running(actor, Buff(1, BuffType::None, {}, 1.0f));
    Buff(2, BuffType::None, {Event::OnHit, Event::OnDead, Event::ActiveSkillTrigger}, -1.0f);
    const int ids[] = {2};
    actor->Motor()->IsAlive = false;
    Buffs(actor).TriggerBuff(Event::OnHit, ids, nullptr, Hit{}, true);
    EXPECT_EQ(RunningBuff(actor, 2), nullptr);
    Buffs(actor).AttachBuffToActor(2, nullptr);
    // The pass-on list is closed to a dead owner as well, so it stays empty below.
    Buffs(actor).AddCanAddToOtherBuff(2);
    EXPECT_TRUE(Buffs(actor).AttachedBuffs().empty());
    EXPECT_TRUE(Buffs(actor).GetAttachedBuffIds().empty());
    for (Event event : {Event::OnDead, Event::ActiveSkillTrigger}) {
        Buffs(actor).TriggerBuff(event, ids, nullptr, Hit{}, true);
        EXPECT_NE(RunningBuff(actor, 2), nullptr);
        // New buffs go to the end of the list, so the last one is buff 2 and buff 1 stays. Without
        // this removal the second round would find the buff of the first and prove nothing.
        Buffs(actor).RemoveBuff(Buffs(actor).RunningBuffs().back());
    }
    Advance(2.0f);
    EXPECT_NE(RunningBuff(actor, 1), nullptr);  // no update while dead
    actor->Motor()->IsAlive = true;
    // One update is enough: the end is judged by the game time since the add, and more than the 1
    // second has passed although no update ran meanwhile.
    Step();
    EXPECT_EQ(RunningBuff(actor, 1), nullptr);
}

TEST_F(ActorBuffManagerTest, UnknownIdsAreIgnoredAndThePassOnListKeepsEachIdOnce) {
    Actor* actor = Fighter();
    const int unknown[] = {404, 405};
    // Even a trigger that has to succeed skips an id without a record.
    Buffs(actor).TriggerBuff(Event::OnHit, unknown, nullptr, Hit{}, true);
    Buffs(actor).AttachBuffToActor(404, actor->GetNode());
    EXPECT_TRUE(Buffs(actor).RunningBuffs().empty());
    EXPECT_TRUE(Buffs(actor).AttachedBuffs().empty());
    // A type outside the enumeration does nothing of its own: it only shows its effects.
    auto strange = Buff(7, static_cast<BuffType>(999), {}, 0.0f);
    strange->EffectPaths = {"Test/FxTimed"};
    Running(actor, strange);
    EXPECT_EQ(Effects("FxTimed"), 1);
    Step();
    EXPECT_EQ(RunningBuff(actor, 7), nullptr);
    // A reference and not a copy: the checks below see later changes through it, so the manager
    // has to keep changing this same vector.
    const std::vector<int>& passOn = Buffs(actor).GetAttachedBuffIds();
    Buffs(actor).AddCanAddToOtherBuff(5);
    Buffs(actor).AddCanAddToOtherBuff(5);
    EXPECT_EQ(passOn, (std::vector<int>{5}));
    Buffs(actor).AddCanAddToOtherBuff(6);
    Buffs(actor).RemoveCanAddToOtherBuff(5);
    EXPECT_EQ(passOn, (std::vector<int>{6}));
}

TEST_F(ActorBuffManagerTest, LastingEffectsShowOnceAtTheirPointAndHideTheExitEffects) {
    Actor* actor = Fighter();
    // Moved off the origin, so that an effect left at the origin would fail the position check.
    actor->GetNode()->SetPosition(glm::vec3(4.0f, 0.0f, 0.0f));
    auto lasting = Buff(1, BuffType::None, {}, 1.0f);
    lasting->EffectPaths = {"Test/FxLasting"};
    lasting->ExitEffectPaths = {"Test/FxTimed"};
    auto timed = Buff(2, BuffType::None, {}, 1.0f);
    timed->EffectPaths = {"Test/FxTimed"};
    timed->ExitEffectPaths = {"Test/FxBare"};
    Running(actor, lasting);
    Step();
    ASSERT_EQ(Effects("FxLasting"), 1);
    EffectHandler* shown = FindAll<EffectHandler>().front();
    EXPECT_EQ(shown->cacheEP.Get(), actor->EPDic["ef_01"].Get());
    EXPECT_EQ(shown->GetNode()->Position(), actor->EPDic["ef_01"].Get()->Position());
    // The buff's second is over, which takes the lasting effect away; the exit effect that the
    // record also names must not appear.
    Advance(1.0f);
    EXPECT_EQ(Effects("FxLasting"), 0);
    EXPECT_EQ(Effects("FxTimed"), 0);  // no exit effects after lasting ones

    Running(actor, timed);
    EXPECT_EQ(Effects("FxTimed"), 1);
    Advance(1.0f);
    // The timed entry effect went after its life; the exit effect, a template without a handler, got one.
    EXPECT_EQ(Effects("FxTimed"), 0);
    EXPECT_EQ(Effects("FxBare"), 1);
}

TEST_F(ActorBuffManagerTest, TimedEffectsPlayAtEveryTickAndAMissingPointLeavesTheEffectHidden) {
    auto burn = Buff(1, BuffType::DOT, {}, -1.0f);
    // The first tick comes at the first update and the next one 0.2 seconds later, so 0.3 more
    // seconds hold exactly one further tick. The earlier effect is still alive then, which makes
    // 2.
    burn->Interval = 0.2f;
    burn->AffectValue = 1;
    burn->EffectPaths = {"Test/FxTimed"};
    // The effect asks for a point that the fighter does not have, so there is no place to show it.
    engine::TemplateLibrary::RegisterTemplate("Test/FxNowhere", [](engine::Node& root) {
        auto* handler = root.AddComponent<EffectHandler>();
        handler->Life = 0.0f;
        handler->EP = "ef_07";
    });
    auto nowhere = Buff(2, BuffType::Clairvoyance, {}, -1.0f);
    nowhere->EffectPaths = {"Test/FxNowhere"};
    int* entered = Count(Texts::EventOnEnterPlayerClairvoyance);
    Actor* actor = Fighter();
    Running(actor, burn);
    Step();
    EXPECT_EQ(Effects("FxTimed"), 1);
    Advance(0.3f);
    EXPECT_EQ(Effects("FxTimed"), 2);
    Running(actor, nowhere);
    // A missing point concerns the effect alone; the buff itself still enters and raises its
    // event.
    EXPECT_EQ(*entered, 1);
    ASSERT_EQ(Effects("FxNowhere"), 1);
    Step(2);
    for (EffectHandler* handler : FindAll<EffectHandler>()) {
        // The search also returns the timed effects of the burn, so the name has to pick out the
        // one to check.
        if (handler->GetNode()->Name().find("FxNowhere") != std::string::npos) {
            EXPECT_FALSE(handler->GetNode()->ActiveSelf());
        }
    }
}

}  // namespace
}  // namespace game::test
