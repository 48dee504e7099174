/*
 * Runs small behaviour graphs on fixture characters, steps frames, and checks how each run ended,
 * when it ended and what it left on the character, its blackboard or the battle. Warnings are
 * observed from outside: listeners added in SetUp log each event they receive, and tests compare
 * that log with the expected sequence. A run moves only when Frame is called, so the usual order
 * is to prepare actors and battle state, start the task, step frames, then read Ends, where S is
 * success, F is failure and an empty string means still running.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/ai/GraphLibrary.h"
#include "engine/scene/Time.h"
#include "game/actors/Actor.h"
#include "game/ai/tasks/WaitCD.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Layers.h"
#include "game/data/ActorInfo.h"
#include "game/data/EffectInfluenceData.h"
#include "game/data/StaticDatas.h"
#include "game/hud/EnemyHighTipParm.h"
#include "tests/game/ai/tasks/TaskFixture.h"

namespace game::test {
namespace {

/// The presentation tasks on the task fixture, with a log of the aim warning events and a clock.
class PresentationTasksTest : public TaskFixture {
protected:
    void SetUp() override {
        TaskFixture::SetUp();
        // Each listener pushes exactly one entry to all three logs, so one index describes one
        // event across them. A listener that skipped a log would shift every later entry.
        EventDispatcher::AddEventListener<Actor*, float>("EventNormalEnemyAimTarget", token,
                                                         [this](Actor* actor, float seconds) {
                                                             events.push_back("Normal");
                                                             actors.push_back(actor);
                                                             times.push_back(seconds);
                                                         });
        EventDispatcher::AddEventListener<EnemyHighTipParm>(
            "EventHighDamageEnemyAimTarget", token, [this](const EnemyHighTipParm& parm) {
                // The tip type becomes part of the logged name, so a warning with TipType 1 reads
                // "High1" and the wrong type shows up as a wrong name.
                events.push_back("High" + std::to_string(static_cast<int>(parm.Type)));
                actors.push_back(parm.Actor.Get());
                times.push_back(parm.Duration);
            });
        EventDispatcher::AddEventListener<Actor*>("EventCloseNormalEnemyAimTarget", token,
                                                  [this](Actor* actor) {
                                                      events.push_back("Close");
                                                      actors.push_back(actor);
                                                      // This event carries no duration; the 0 only keeps
                                                      // the logs the same length.
                                                      times.push_back(0.0f);
                                                  });
        EventDispatcher::AddEventListener<>("EventShowExplosionWarning", token, [this] {
            events.push_back("Explosion");
            // The explosion event names no actor, so null fills its place.
            actors.push_back(nullptr);
            times.push_back(0.0f);
        });
    }

    /// Steps until the character's run has ended (at most frames); the game seconds from the first
    /// frame's start to the frame it ended in.
    float SecondsToEnd(CharacterMotor* motor, int frames = 2000) {
        // Read before the first step, so the result includes that whole frame. Ends keeps the
        // letters of earlier runs, so this works only for a character's first run; after that the
        // loop stops at once and returns 0. Reaching the frame limit is not reported, which is why
        // callers check Ends as well.
        const float start = engine::Time::GameTime();
        for (int i = 0; i < frames && Ends(motor).empty(); ++i) Frame();
        return engine::Time::GameTime() - start;
    }

    /// Makes the character a friendly drone whose attack cooldowns take the factor.
    void FriendlyDroneWithCDFactor(CharacterMotor* motor, float factor) {
        // Changes a copy of the record, so anything else that holds the original keeps its actor
        // type.
        auto info = std::make_shared<ActorInfo>(*motor->Actor()->Info);
        info->Type = ActorType::Drone;
        motor->Actor()->Info = info;
        motor->Actor()->GroupId = Layers::GroupPlayerId;
        // The buff stores the reduction, not the factor: a factor of 0.25 would need 0.75 here. It
        // sits on the battle's influences rather than on this character, so it stays in force for
        // the rest of the test.
        battle.influences.BuffProperty->DroneReduceCD = 1.0f - factor;
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_FLOAT_EQ(motor->Actor()->AttackCDFactor(), factor);
    }

    EventToken token;
    // What was raised, in order of arrival.
    std::vector<std::string> events;
    std::vector<Actor*> actors;
    std::vector<float> times;
};

TEST_F(PresentationTasksTest, WaitCDDrawsItsOffsetOncePerRunAndScalesByTheCooldownFactor) {
    // Eight runs with waitTime 1 and offsets 0..1 each end between 1 and 2 s; drawn once per run, the
    // ends spread over that second (drawn again per tick, nearly every run would end soon after 1 s).
    std::vector<CharacterMotor*> agents;
    for (int i = 0; i < 8; ++i) {
        agents.push_back(Agent(glm::vec3(3.0f * i, 0.0f, 0.0f)));
        RunTask(agents.back(), "WaitCD",
                {{"waitTime", 1.0}, {"RandomOffsetMin", 0.0}, {"RandomOffsetMax", 1.0}});
    }
    // No frame has passed since the first RunTask, so this one start time is right for all eight
    // runs.
    const float start = engine::Time::GameTime();
    // -1 marks a run that has not ended, so only the first frame that sees its end is recorded. A
    // run that never ends keeps -1 and fails the lower bound below.
    std::vector<float> ends(agents.size(), -1.0f);
    for (int f = 0; f < 200; ++f) {
        Frame();
        for (size_t i = 0; i < agents.size(); ++i)
            if (ends[i] < 0.0f && !Ends(agents[i]).empty()) ends[i] = engine::Time::GameTime() - start;
    }
    for (size_t i = 0; i < agents.size(); ++i) {
        EXPECT_EQ(Ends(agents[i]), "S") << i;
        EXPECT_GE(ends[i], 1.0f) << i;
        // A run can end only on a tick, so the longest wait of 2 s may be noticed a little late.
        EXPECT_LE(ends[i], 2.1f) << i;
    }
    // Needs at least one offset above 0.5 and one below it. A single draw shared by all the runs
    // would give equal ends and fail one of these two checks.
    EXPECT_GT(*std::max_element(ends.begin(), ends.end()), 1.5f);
    EXPECT_LT(*std::min_element(ends.begin(), ends.end()), 1.5f);

    // Factor 0.5 and waitTime 2: one second; finishStatus Failure ends the run with failure.
    CharacterMotor* drone = Agent(glm::vec3(0.0f, 0.0f, 10.0f));
    FriendlyDroneWithCDFactor(drone, 0.5f);
    RunTask(drone, "WaitCD", {{"waitTime", 2.0}, {"finishStatus", 0}});
    const float seconds = SecondsToEnd(drone);
    EXPECT_EQ(Ends(drone), "F");
    EXPECT_GE(seconds, 1.0f);
    EXPECT_LT(seconds, 1.1f);
}

TEST_F(PresentationTasksTest, WaitCDReadsALinkedWaitTimeAndRefusesAnUnknownFinishStatus) {
    CharacterMotor* agent = Agent();
    // The linked value differs from the task's own default of 1, so an end near 0.5 s shows that
    // the variable was read.
    RunTask(agent, "WaitCD", {{"waitTime", {{"link", "pause"}}}},
            {{"pause", {{"type", "float"}, {"value", 0.5}}}});
    const float seconds = SecondsToEnd(agent);
    EXPECT_EQ(Ends(agent), "S");
    EXPECT_GE(seconds, 0.5f);
    EXPECT_LT(seconds, 0.6f);

    // Without an agent the label shows the parameter: its value, or the variable it links.
    std::vector<std::string> read;
    WaitCD wait;
    EXPECT_EQ(wait.Label(), "Wait 1 sec.");
    const nlohmann::json linked = {{"waitTime", {{"link", "pause"}}}};
    engine::TaskFields fields(&linked, &read, "");
    wait.Fields(fields);
    EXPECT_EQ(wait.Label(), "Wait $pause sec.");

    const auto problems =
        engine::GraphLibrary::Validate(TaskGraph("WaitCD", {{"finishStatus", 2}}), "Test/Wait");
    // Stops the test here on a wrong count, because the next check indexes the first problem.
    ASSERT_EQ(problems.size(), 1u);
    // Searches for a part of the message, so any text around it may vary.
    EXPECT_NE(problems[0].find("\"finishStatus\": bad value 2 (out of range 0 to 1)"), std::string::npos)
        << problems[0];
}

TEST_F(PresentationTasksTest, ChangeTransparentLoopAlternatesDurationTransparentAndCDVisible) {
    CharacterMotor* agent = Agent();
    RunGraph(agent,
             {{"kind", "BehaviourTree"},
              {"repeat", true},
              {"root", {{"type", "ChangeTransparent"}, {"settings", {{"Duration", 3.0}, {"CD", 5.0}}}}}});
    // Transparent from the first use, before any run has ticked.
    EXPECT_TRUE(agent->Actor()->IsTransparent);
    const float start = engine::Time::GameTime();
    std::vector<float> flips;
    bool transparent = true;
    while (engine::Time::GameTime() - start < 17.0f) {
        Frame();
        if (agent->Actor()->IsTransparent != transparent) {
            transparent = agent->Actor()->IsTransparent;
            flips.push_back(engine::Time::GameTime() - start);
        }
    }
    // Flips add up from the start: 0 + 3 on, + 5 off = 8, + 3 = 11, + 5 = 16. The next would come
    // at 19, beyond the 17 s watched, so exactly four are expected.
    const std::vector<float> expected = {3.0f, 8.0f, 11.0f, 16.0f};
    ASSERT_EQ(flips.size(), expected.size());
    for (size_t i = 0; i < flips.size(); ++i) EXPECT_NEAR(flips[i], expected[i], 0.1f) << i;
}

TEST_F(PresentationTasksTest, JustShowWarningRaisesAnEnemysWarningsAndOnlyAnEnemys) {
    CharacterMotor* player = Player(glm::vec3(0.0f, 0.0f, 8.0f));

    // A friendly summon with the exclamation mark raises nothing, start or interrupted stop.
    CharacterMotor* friendly = Agent(glm::vec3(2.0f, 0.0f, 0.0f));
    // The group alone makes this summon friendly; the tip type is the same one that raises a
    // warning for the enemy below.
    friendly->Actor()->GroupId = Layers::GroupPlayerId;
    SetTarget(friendly, player);
    engine::GraphOwner* owner = RunTask(friendly, "JustShowWarning",
                                        {{"TargetMotor", {{"link", "Target"}}},
                                         {"DurationMin", 5.0},
                                         {"DurationMax", 5.0},
                                         {"FireTipType", 2}});
    // Equal minimum and maximum fix the duration at 5 s, so after three frames the run is still
    // going and the stop really interrupts it.
    Frame(3);
    owner->StopBehaviour();
    EXPECT_TRUE(events.empty());

    // An enemy: the exclamation mark with the duration + 0.1 at the start, taken back when interrupted.
    CharacterMotor* enemy = Agent();
    SetTarget(enemy, player);
    owner = RunTask(enemy, "JustShowWarning",
                    {{"TargetMotor", {{"link", "Target"}}},
                     {"DurationMin", 2.0},
                     {"DurationMax", 2.0},
                     {"FireTipType", 2},
                     {"ShowExplosionWarning", true}});
    Frame(3);
    owner->StopBehaviour();
    // The first two come from the start of the run, the last from StopBehaviour. Index 0 therefore
    // has a null actor, and the actor checks begin at 1.
    EXPECT_EQ(events, (std::vector<std::string>{"Explosion", "Normal", "Close"}));
    ASSERT_EQ(actors.size(), 3u);
    EXPECT_EQ(actors[1], enemy->Actor());
    EXPECT_EQ(actors[2], enemy->Actor());
    EXPECT_NEAR(times[1], 2.1f, 1e-5f);

    // Under the time-slow buff a run that uses the fire delay lasts that much longer, warning included.
    events.clear();
    // Cleared too because times[0] is read below. The actors log keeps its old entries, so from
    // here on its indexes no longer match the other two.
    times.clear();
    battle.influences.BuffProperty->TimeSlow = true;
    // This delay is static and outlives the test, so the old value is kept and put back before the
    // checks, where a failed ASSERT would return early.
    const float delay = StaticDatas::TimeSlowFireDelay;
    StaticDatas::TimeSlowFireDelay = 0.5f;
    CharacterMotor* slowed = Agent(glm::vec3(0.0f, 0.0f, -3.0f));
    // This character is given no target, so the target check has to be off for the run to last.
    RunTask(slowed, "JustShowWarning",
            {{"CheckTarget", false},
             {"DurationMin", 1.0},
             {"DurationMax", 1.0},
             {"UseFireDelay", true},
             {"FireTipType", 2}});
    const float slowSeconds = SecondsToEnd(slowed);
    StaticDatas::TimeSlowFireDelay = delay;
    battle.influences.BuffProperty->TimeSlow = false;
    EXPECT_EQ(Ends(slowed), "S");
    // 1.0 of duration + 0.5 of fire delay = 1.5 s.
    EXPECT_GE(slowSeconds, 1.5f);
    EXPECT_LT(slowSeconds, 1.6f);
    ASSERT_EQ(events, std::vector<std::string>{"Normal"});
    // The warning adds its 0.1 on top of the delayed duration: 1.0 + 0.5 + 0.1.
    EXPECT_NEAR(times[0], 1.6f, 1e-5f);

    // The circle: the high-damage warning with the duration and tip type; a run that ends by itself
    // (after its duration) takes nothing back.
    events.clear();
    CharacterMotor* sniper = Agent(glm::vec3(-2.0f, 0.0f, 0.0f));
    SetTarget(sniper, player);
    RunTask(sniper, "JustShowWarning",
            {{"TargetMotor", {{"link", "Target"}}},
             {"DurationMin", 1.0},
             {"DurationMax", 1.0},
             {"FireTipType", 1},
             {"TipType", 1}});
    const float seconds = SecondsToEnd(sniper);
    EXPECT_EQ(Ends(sniper), "S");
    EXPECT_GE(seconds, 1.0f);
    EXPECT_LT(seconds, 1.1f);
    EXPECT_EQ(events, std::vector<std::string>{"High1"});
    // Reads the last entries, since actors and times still hold those of the earlier runs.
    EXPECT_EQ(actors.back(), sniper->Actor());
    // Unlike the exclamation mark, the circle gets the plain duration without the extra 0.1.
    EXPECT_FLOAT_EQ(times.back(), 1.0f);
}

TEST_F(PresentationTasksTest, JustShowWarningFailsOnALostTargetOnlyWhenItChecksIt) {
    CharacterMotor* player = Player(glm::vec3(0.0f, 0.0f, 8.0f));
    CharacterMotor* checking = Agent();
    CharacterMotor* blind = Agent(glm::vec3(3.0f, 0.0f, 0.0f));
    // Only this character gets a target; the other has the same link but nothing set for it.
    SetTarget(checking, player);
    const nlohmann::json settings = {
        {"TargetMotor", {{"link", "Target"}}}, {"DurationMin", 1.0}, {"DurationMax", 1.0}};
    RunTask(checking, "JustShowWarning", settings);
    nlohmann::json unchecked = settings;
    unchecked["CheckTarget"] = false;
    RunTask(blind, "JustShowWarning", unchecked);
    Frame(5);
    // Still running while the target lives, so the failure below can come only from its death.
    EXPECT_EQ(Ends(checking), "");
    player->IsAlive = false;
    Frame();
    EXPECT_EQ(Ends(checking), "F");
    // Called to step the run to its end; the seconds do not matter here.
    SecondsToEnd(blind);
    EXPECT_EQ(Ends(blind), "S");
    EXPECT_TRUE(events.empty());  // no warning kind asked for
}

TEST_F(PresentationTasksTest, EnterCDStampsTheLinkedEnterTime) {
    CharacterMotor* agent = Agent();
    // Moves the game clock on first, so that a real stamp is above 0 and differs from the
    // variable's starting -100.
    Frame(10);
    RunTask(agent, "EnterCD", {{"EnterTime", {{"link", "AttackEnter"}}}},
            {{"AttackEnter", {{"type", "float"}, {"value", -100.0}}}});
    Frame();
    EXPECT_EQ(Ends(agent), "S");
    const float stamped = agent->CommonBlackboard->GetValue<float>("AttackEnter");
    EXPECT_GT(stamped, 0.0f);
    EXPECT_LE(stamped, engine::Time::GameTime());
    // The stamp is taken during a tick, so it may trail the current time slightly; an old time
    // would fall outside this window.
    EXPECT_GE(stamped, engine::Time::GameTime() - 0.05f);
}

TEST_F(PresentationTasksTest, StateTasksChangeTheCharacterOrTheBattleAndSucceed) {
    // One character runs all six tasks in turn. Each gets a frame to finish before the next
    // starts, and Ends gathers one letter per run.
    CharacterMotor* agent = Agent();
    RunTask(agent, "EnterTransparent", nlohmann::json::object());
    Frame();
    EXPECT_TRUE(agent->Actor()->IsTransparent);
    RunTask(agent, "ExitTransparent", nlohmann::json::object());
    Frame();
    EXPECT_FALSE(agent->Actor()->IsTransparent);

    // If the player were already found, the check after the task would prove nothing.
    ASSERT_FALSE(world->HasFoundPlayer());
    RunTask(agent, "EnterPlayerFoundMode", nlohmann::json::object());
    Frame();
    EXPECT_TRUE(world->HasFoundPlayer());

    RunTask(agent, "SetGuideChangeCoverOnDead", nlohmann::json::object());
    Frame();
    EXPECT_TRUE(agent->guideChangeCoverOnDead);

    // Only the success of this task is checked, through its letter in the final string.
    RunTask(agent, "ShowActorWarningTips", {{"Life", 2.0}});
    Frame();
    // Comes last because it leaves the character dead, and the earlier tasks need a living one to
    // be tested fairly.
    RunTask(agent, "ForceDead", nlohmann::json::object());
    Frame();
    EXPECT_FALSE(agent->IsAlive);
    EXPECT_EQ(Ends(agent), "SSSSSS");
}

}  // namespace
}  // namespace game::test
