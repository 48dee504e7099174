/*
 * Runs the ground characters' combat tasks, from aiming, firing and throwing to target search and
 * turret turns, each as a small graph on a spawned character. A test fills the target variable
 * that the task reads through a link, steps frames, and then reads the recorded ends, "S" for
 * success and "F" for failure, in the order they came. Warnings are caught by a listener object
 * that must exist before the task starts. Checks on run time need the frame count saved before the
 * first frame of the run, because the fixture stores the game time under each frame's number.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/AllocationCount.h"
#include "engine/ai/TaskFields.h"
#include "engine/core/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "game/actors/Actor.h"
#include "game/ai/AISight.h"
#include "game/ai/tasks/Aim.h"
#include "game/ai/tasks/AimWarnings.h"
#include "game/ai/tasks/GetFireDelay.h"
#include "game/combat/Melee.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/EffectInfluenceData.h"
#include "game/data/StaticDatas.h"
#include "game/hud/EnemyHighTipParm.h"
#include "game/menu/GuideManager.h"
#include "tests/game/actors/MotorWeaponsFixture.h"
#include "tests/game/ai/tasks/TaskFixture.h"

namespace game::test {
namespace {

using nlohmann::json;

// The task reads the variable through this link while it runs, so a target changed or emptied
// halfway through a run reaches a task that has already started.
const json kTarget = {{"link", "Target"}};

/// The aim warnings as the HUD hears them: "name time" per event ("Normal 1.1", "High 2 circle 1",
/// "Close", "Explosion").
struct WarningLog {
    // Marks the four listeners as belonging to this log. The destructor passes the same token to
    // take them off again.
    EventToken token;
    std::vector<std::string> events;
    // Runs in step with `events`: marks that carry no time add a 0, so times[n] belongs to
    // events[n].
    std::vector<float> times;
    // Filled by the "High" event alone, so its indices do not match those of `events`.
    std::vector<EnemyHighTipParm> circles;

    WarningLog() {
        // The callback holds this object's address, so the log must not move or die while it is
        // registered.
        EventDispatcher::AddEventListener<Actor*, float>(Texts::EventNormalEnemyAimTarget, token,
                                                         [this](Actor*, float time) {
                                                             events.push_back("Normal");
                                                             times.push_back(time);
                                                         });
        EventDispatcher::AddEventListener<EnemyHighTipParm>(Texts::EventHighDamageEnemyAimTarget, token,
                                                            [this](EnemyHighTipParm parm) {
                                                                events.push_back("High");
                                                                times.push_back(parm.Duration);
                                                                circles.push_back(parm);
                                                            });
        EventDispatcher::AddEventListener<Actor*>(Texts::EventCloseNormalEnemyAimTarget, token,
                                                  [this](Actor*) {
                                                      events.push_back("Close");
                                                      times.push_back(0.0f);
                                                  });
        EventDispatcher::AddEventListener(Texts::EventShowExplosionWarning, token, [this] {
            events.push_back("Explosion");
            times.push_back(0.0f);
        });
    }
    // Each listener is removed with the same argument types it was added with. One left behind
    // would write into a destroyed log at the next warning.
    ~WarningLog() {
        EventDispatcher::RemoveEventListener<Actor*, float>(Texts::EventNormalEnemyAimTarget, token);
        EventDispatcher::RemoveEventListener<EnemyHighTipParm>(Texts::EventHighDamageEnemyAimTarget, token);
        EventDispatcher::RemoveEventListener<Actor*>(Texts::EventCloseNormalEnemyAimTarget, token);
        EventDispatcher::RemoveEventListener<>(Texts::EventShowExplosionWarning, token);
    }
    // A copy would share the token while the callbacks still point at the first log, and
    // destroying either one would take off the listeners of both.
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;
};

/// The task fixture with armed characters: "Test/ArmedWalker" is the walker with the gunner's rifle,
/// pistol and hand grenades on the weapons controller; "Test/Turret" an armed walker with a "Fire_Base".
class AttackTasksTest : public TaskFixture {
protected:
    void SetUp() override {
        TaskFixture::SetUp();
        weapons = Controller(WeaponsController(), "Test/Weapons");
        // The parts every armed template shares. It captures nothing, so the templates below can
        // hold a copy of it.
        auto armed = [](engine::Node& root) {
            root.AddComponent<AIMovement>();
            root.AddComponent<MovementReports>();
            AddGunnerParts(root);
        };
        RegisterMover("Test/ArmedWalker", weapons, armed);
        // `armed` is captured by value because the builder runs when a character is spawned, after
        // SetUp has returned and its locals are gone.
        RegisterMover("Test/Brawler", weapons, [armed](engine::Node& root) {
            armed(root);
            engine::Node* claw = engine::Node::Create("Claw", &root);
            claw->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
            claw->AddComponent<Melee>();
            // Set after the gunner's parts are in place, so the claw is what the right hand holds
            // when the character starts.
            root.GetComponent<CharacterMotor>()->Weapon.RightItem = claw;
        });
        RegisterMover("Test/Turret", weapons, [armed](engine::Node& root) {
            armed(root);
            // A child node of its own, so the tests can tell a turn of the fire base from a turn
            // of the body.
            engine::Node::Create("Fire_Base", &root)->SetLocalPosition(glm::vec3(0.0f, 1.5f, 0.0f));
        });
    }

    /// An armed enemy (group 2, side 2) aiming 20 ahead.
    CharacterMotor* Gunner(glm::vec3 position = glm::vec3(0.0f),
                           const std::string& path = "Test/ArmedWalker") {
        CharacterMotor* motor = Spawn(position, path);
        motor->Actor()->GroupId = Layers::GroupEnemyId;
        motor->Actor()->Side = 2;
        ArmGunner(motor);
        return motor;
    }

    /// A friendly character (it looks for enemies, FindTargetType 1, without meeting itself).
    CharacterMotor* Seeker(glm::vec3 position) {
        CharacterMotor* motor = Agent(position);
        motor->Actor()->GroupId = Layers::GroupFriendId;
        motor->Actor()->Side = 1;
        // Turns the body toward +z. What lies at a greater z is then ahead of the seeker, and what
        // lies at a smaller z is behind it, outside a narrow search angle.
        motor->SetBodyTarget(motor->VirtualHead() + glm::vec3(0.0f, 0.0f, 10.0f));
        return motor;
    }

    /// One or more frames, writing down the game time after each (times[n]: after frame n).
    void Frame(int frames = 1) {
        // Gives index 0 the time before the first frame, so that later entries can use the frame
        // number as their index.
        if (times.empty()) times.push_back(TaskRules::Now());
        for (int i = 0; i < frames; ++i) {
            TaskFixture::Frame();
            // The resize fills any frame numbers passed over since the last call with the present
            // time. The line after it writes the current entry even if it already existed.
            times.resize(static_cast<size_t>(frame) + 1, TaskRules::Now());
            times[static_cast<size_t>(frame)] = TaskRules::Now();
        }
    }

    /// The game time from the start of a run (in the frame after `ranAt`, the frame count when the task
    /// was set to run) to the end of the character's first run.
    float RunTime(CharacterMotor* motor, int ranAt) const {
        // Returns -1 when no run has ended, which fails any comparison with a real duration.
        // Example: set to run at frame 10 and ended in frame 40, the result is times[40] -
        // times[11]. A task that ends in its first tick gives 0. The frames must have been stepped
        // through this fixture, as `at` throws on a missing entry.
        TaskOutcomes* outcomes = Outcomes(motor);
        if (!outcomes || outcomes->frames.empty()) return -1.0f;
        return times.at(static_cast<size_t>(outcomes->frames[0])) - times.at(static_cast<size_t>(ranAt) + 1);
    }

    static int Bullets(CharacterMotor* motor) { return GunOf(motor, "Rifle")->LoadedBullets; }

    /// The task graph that starts again when its root ends.
    static json Repeating(const std::string& type, json settings) {
        json graph = TaskGraph(type, std::move(settings));
        // With this set one task node goes through several runs, which shows what the node keeps
        // from one run to the next.
        graph["repeat"] = true;
        return graph;
    }

    std::shared_ptr<const engine::AnimatorController> weapons;
    // Game time by frame number, written by Frame and read by RunTime.
    std::vector<float> times;
};

// --- Aim turn ------------------------------------------------------------------------------------------

struct TurnCase {
    const char* name;
    // The aim before the turn. AimTurn changes it in place, and the result is compared with
    // `expected`.
    glm::vec3 aim;
    glm::vec3 target;
    // The share of the remaining angle and length closed in one call, used only when the target
    // lies on the smoothed side.
    float rotateSpeed;
    glm::vec3 expected;
};

// Calls the turn function directly, without a graph, so each case is exactly one tick. A target to
// the right is approached by the given share, while one to the left is reached at once whatever
// the speed.
TEST_F(AttackTasksTest, AimTurnSmoothsOnlyTowardOneSideAndPerTick) {
    CharacterMotor* agent = Agent(glm::vec3(0.0f));
    // 26.57 degrees to the right of the aim: a positive angle sum, so the turn is smoothed.
    const glm::vec3 right(5.0f, 0.0f, 10.0f);
    // Angle and length are blended separately. Half of 26.565 degrees is 13.2825, and the length
    // goes from 10 halfway to 11.18, which is 10.59. The midpoint of the straight line, (2.5, 0,
    // 10), would be only 10.31 long and 14.04 degrees off, so it would not pass.
    const glm::vec3 halfway =
        glm::normalize(glm::vec3(std::sin(glm::radians(13.2825f)), 0.0f, std::cos(glm::radians(13.2825f)))) *
        (10.0f + (glm::length(right) - 10.0f) * 0.5f);
    const TurnCase cases[] = {
        {"speed 1 lands on the target", {0, 0, 10}, right, 1.0f, right},
        {"above 1 is clamped to 1", {0, 0, 10}, right, 6.0f, right},
        {"speed 0.5 closes half the angle and length", {0, 0, 10}, right, 0.5f, halfway},
        {"speed 0 holds", {0, 0, 10}, right, 0.0f, {0, 0, 10}},
        {"a negative sum jumps at once", {0, 0, 10}, {-5, 0, 10}, 0.1f, {-5, 0, 10}},
        {"a negative speed changes nothing on that side", {0, 0, 10}, {-5, 0, 10}, -1.0f, {-5, 0, 10}},
    };
    for (const TurnCase& c : cases) {
        // A copy, because the call overwrites its argument and the case is const.
        glm::vec3 aim = c.aim;
        Aim::AimTurn(*agent, aim, c.target, c.rotateSpeed);
        EXPECT_NEAR(glm::distance(aim, c.expected), 0.0f, 1e-3f) << c.name;
    }
    // The turn is about the character: a character elsewhere turns the same offsets.
    agent->GetNode()->SetPosition(glm::vec3(3.0f, 0.0f, 3.0f));
    glm::vec3 aim = glm::vec3(3.0f, 0.0f, 13.0f);
    Aim::AimTurn(*agent, aim, glm::vec3(3.0f, 0.0f, 3.0f) + right, 0.5f);
    EXPECT_NEAR(glm::distance(aim, glm::vec3(3.0f, 0.0f, 3.0f) + halfway), 0.0f, 1e-3f);
}

// Shows the same turn through the running task, where one frame makes one step. Speed 1 arrives in
// the first frame, and speed 0.5 gets there by halves.
TEST_F(AttackTasksTest, AimPutsTheAimOnTheHeadWithFullSpeedAndApproachesItWithHalf) {
    CharacterMotor* target = Player(glm::vec3(4.0f, 0.0f, 10.0f));
    CharacterMotor* fast = Agent(glm::vec3(0.0f));
    CharacterMotor* slow = Agent(glm::vec3(-20.0f, 0.0f, 0.0f));  // the target to its right as well
    SetTarget(fast, target);
    SetTarget(slow, target);
    RunTask(fast, "Aim",
            {{"TargetMotor", kTarget}, {"DurationMin", 5}, {"DurationMax", 5}, {"RotateSpeed", 1}});
    RunTask(slow, "Aim",
            {{"TargetMotor", kTarget}, {"DurationMin", 5}, {"DurationMax", 5}, {"RotateSpeed", 0.5}});
    Frame();
    const glm::vec3 head = target->HeadPosition();
    EXPECT_NEAR(glm::distance(fast->AimTarget(), head), 0.0f, 1e-3f);
    // The slow one started straight ahead (at the head's distance) and closes half the angle per tick.
    const float first = glm::distance(slow->AimTarget(), head);
    EXPECT_GT(first, 0.1f);
    Frame();
    const float second = glm::distance(slow->AimTarget(), head);
    // Halving the angle should leave roughly half the distance. The factor 0.7 leaves room for the
    // curve of the path and still rules out a turn that has stalled.
    EXPECT_LT(second, first * 0.7f);
    EXPECT_EQ(Ends(fast), "");
}

// --- Aim and Fire warnings ------------------------------------------------------------------------------

TEST_F(AttackTasksTest, AimWarnsWithTheMarkItsKindAsksForAndTakesItBackOnlyWhenInterrupted) {
    CharacterMotor* target = Player(glm::vec3(0.0f, 0.0f, 10.0f));
    {
        WarningLog log;
        CharacterMotor* agent = Agent(glm::vec3(0.0f));
        SetTarget(agent, target);
        // The owner is kept because the test has to stop the graph in the middle of the run.
        engine::GraphOwner* owner = RunTask(agent, "Aim",
                                            {{"TargetMotor", kTarget},
                                             {"DurationMin", 2},
                                             {"DurationMax", 2},
                                             {"FireTipType", 2},
                                             {"ShowExplosionWarning", true}});
        Frame(2);
        // Well before the 2 seconds are over, so the run is interrupted and the "Close" event
        // follows the two raised at the start.
        owner->StopBehaviour();
        EXPECT_EQ(log.events, (std::vector<std::string>{"Explosion", "Normal", "Close"}));
        ASSERT_EQ(log.times.size(), 3u);
        // The normal mark lasts a little longer than the aim: 2 + 0.1 = 2.1 seconds. The circle in
        // the next block carries the bare 0.1 of its run.
        EXPECT_FLOAT_EQ(log.times[1], 2.1f);
    }
    {
        WarningLog log;
        CharacterMotor* agent = Agent(glm::vec3(3.0f, 0.0f, 0.0f));
        SetTarget(agent, target);
        RunTask(agent, "Aim",
                {{"TargetMotor", kTarget},
                 {"DurationMin", 0.1},
                 {"DurationMax", 0.1},
                 {"FireTipType", 1},
                 {"TipType", 2}});
        Frame(30);
        EXPECT_EQ(Ends(agent), "S");
        // The circle carries who aims, for how long and its kind; a run that ends itself closes nothing.
        EXPECT_EQ(log.events, (std::vector<std::string>{"High"}));
        ASSERT_EQ(log.circles.size(), 1u);
        EXPECT_EQ(log.circles[0].Actor.Get(), agent->Actor());
        EXPECT_FLOAT_EQ(log.circles[0].Duration, 0.1f);
        EXPECT_EQ(log.circles[0].Type, EnemyHighTipType::RPG);
    }
}

// Unlike the aim, the fire raises its mark twice, even when it ends by its own timer. The times
// fit a tail of 0.3 seconds: 0.2 + 0.3 = 0.5 at the start, and 0.3 alone at the end.
TEST_F(AttackTasksTest, FireAnnouncesItsMarkAtStartAndAgainAtEveryEnd) {
    CharacterMotor* target = Player(glm::vec3(0.0f, 0.0f, 10.0f));
    WarningLog log;
    CharacterMotor* agent = Gunner();
    SetTarget(agent, target);
    RunTask(agent, "Fire",
            {{"TargetMotor", kTarget}, {"DurationMin", 0.2}, {"DurationMax", 0.2}, {"FireTipType", 2}});
    Frame(40);
    EXPECT_EQ(Ends(agent), "S");
    EXPECT_EQ(log.events, (std::vector<std::string>{"Normal", "Normal"}));
    ASSERT_EQ(log.times.size(), 2u);
    EXPECT_FLOAT_EQ(log.times[0], 0.5f);
    EXPECT_FLOAT_EQ(log.times[1], 0.3f);
}

TEST_F(AttackTasksTest, AFriendlyAgentRaisesNoWarnings) {
    CharacterMotor* target = Agent(glm::vec3(0.0f, 0.0f, 10.0f));
    WarningLog log;
    CharacterMotor* aimer = Gunner(glm::vec3(0.0f));
    CharacterMotor* firer = Gunner(glm::vec3(3.0f, 0.0f, 0.0f));
    for (CharacterMotor* friendly : {aimer, firer}) {
        // Gunner() makes enemies, so group and side are changed before the tasks start. The
        // settings below are of the kind that raise marks for an enemy in the tests above.
        friendly->Actor()->GroupId = Layers::GroupFriendId;
        friendly->Actor()->Side = 1;
        SetTarget(friendly, target);
    }
    engine::GraphOwner* aim = RunTask(aimer, "Aim",
                                      {{"TargetMotor", kTarget},
                                       {"DurationMin", 2},
                                       {"DurationMax", 2},
                                       {"FireTipType", 2},
                                       {"ShowExplosionWarning", true}});
    RunTask(firer, "Fire",
            {{"TargetMotor", kTarget}, {"DurationMin", 0.1}, {"DurationMax", 0.1}, {"FireTipType", 2}});
    Frame(20);
    // An interrupted aim is the case that sends "Close" for an enemy, so the friendly one is
    // stopped the same way to show that this event stays away too.
    aim->StopBehaviour();
    EXPECT_EQ(Ends(firer), "S");
    EXPECT_TRUE(log.events.empty());
}

// --- Aim ends ---------------------------------------------------------------------------------------------

TEST_F(AttackTasksTest, AimEndsOnItsTimerOrFailsOnALostTargetADeadAgentOrAReload) {
    // What happens to the run after its second frame.
    enum What { Nothing, TargetDies, AgentDies, TargetForgotten, Reloads };
    struct Case {
        const char* name;
        What what;
        const char* ends;
    };
    const Case cases[] = {
        {"timer", Nothing, "S"},        {"target dies", TargetDies, "F"},
        {"agent dies", AgentDies, "F"}, {"target forgotten", TargetForgotten, "F"},
        {"reload", Reloads, "F"},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        x += 10.0f;
        CharacterMotor* target = Player(glm::vec3(x, 0.0f, 10.0f));
        CharacterMotor* agent = Gunner(glm::vec3(x, 0.0f, 0.0f));
        SetTarget(agent, target);
        // Saved before the task is set to run, because its first tick falls in the next frame.
        const int ranAt = frame;
        RunTask(agent, "Aim", {{"TargetMotor", kTarget}, {"DurationMin", 0.3}, {"DurationMax", 0.3}});
        Frame(2);
        switch (c.what) {
            case Nothing:
                break;
            case TargetDies:
                target->IsAlive = false;
                break;
            case AgentDies:
                agent->IsAlive = false;
                break;
            case TargetForgotten:
                SetTarget(agent, nullptr);
                break;
            case Reloads:
                // Takes bullets out first, so that the reload has something to fill.
                GunOf(agent, "Rifle")->LoadedBullets = 1;
                agent->InputReload();
                break;
        }
        // Stops at the first end, so the frame count is not run on needlessly. The cap of 60 turns
        // a task that does not end into a failed check instead of an endless loop.
        for (int f = 0; f < 60 && Ends(agent).empty(); ++f) Frame();
        EXPECT_EQ(Ends(agent), c.ends) << c.name;
        // With no outcome recorded, reading frames[0] below would go out of bounds. The check
        // above has already reported the failure.
        if (Ends(agent).empty()) continue;
        if (c.what == Nothing) {
            EXPECT_NEAR(RunTime(agent, ranAt), 0.3f, 0.05f);
        } else {
            // The change after frame 2 of the run shows on the tick of frame 3.
            EXPECT_EQ(Outcomes(agent)->frames[0], ranAt + 3) << c.name;
        }
    }
}

// Counts the frames in which the guide event shows up over 60 frames of a 5 second aim, so an
// event sent on every tick after the delay would be caught.
TEST_F(AttackTasksTest, AimSendsTheTutorialWarningOnceAfterItsDelay) {
    CharacterMotor* target = Player(glm::vec3(0.0f, 0.0f, 10.0f));
    CharacterMotor* agent = Agent();
    SetTarget(agent, target);
    RunTask(agent, "Aim",
            {{"TargetMotor", kTarget},
             {"DurationMin", 5},
             {"DurationMax", 5},
             {"SendEnemyWarningGuide", true},
             {"WarningGuideDelay", 0.2}});
    // The list is emptied after every frame here, as the menu's late update does in the game.
    auto& events = GuideManager::Instance().frameGuideEvents;
    events.clear();
    const int ranAt = frame;
    int reports = 0;
    float reportedAt = -1.0f;
    for (int i = 0; i < 60; ++i) {
        Frame();
        if (std::count(events.begin(), events.end(), GuideEvent::EnemyWarning)) {
            // Measured from the frame of the task's first tick, the same zero that RunTime uses.
            if (!reports) reportedAt = times.back() - times.at(static_cast<size_t>(ranAt) + 1);
            ++reports;
        }
        events.clear();
    }
    EXPECT_EQ(reports, 1);
    // The small allowance covers rounding in the summed frame times. The upper bound below leaves
    // a few frames for the tick that notices the delay is over.
    EXPECT_GE(reportedAt, 0.2f - 1e-4f);
    EXPECT_LT(reportedAt, 0.3f);
}

// Two graphs on one character share the target variable, and their ends are written to one record.
// That is why the string reads "S" for the one that gives up and then "SF" once the aim has
// failed.
TEST_F(AttackTasksTest, GiveUpTargetInOneGraphFailsTheAimOfAnotherOnItsNextTick) {
    CharacterMotor* target = Player(glm::vec3(0.0f, 0.0f, 10.0f));
    CharacterMotor* agent = Agent();
    SetTarget(agent, target);
    RunTask(agent, "Aim", {{"TargetMotor", kTarget}, {"DurationMin", 10}, {"DurationMax", 10}});
    Frame(2);
    EXPECT_EQ(Ends(agent), "");
    RunTask(agent, "GiveUpTarget", {{"TargetMotor", kTarget}});
    Frame();
    EXPECT_EQ(TargetOf(agent), nullptr);
    EXPECT_EQ(Ends(agent), "S");
    Frame();
    EXPECT_EQ(Ends(agent), "SF");
    // The aim had already had its tick in frame 3 when the target was emptied, so it fails in
    // frame 4.
    EXPECT_EQ(Outcomes(agent)->frames, (std::vector<int>{3, 4}));
}

// --- Fire -------------------------------------------------------------------------------------------------

TEST_F(AttackTasksTest, FireWithNoRunTimeEndsInItsFirstTickAfterAtMostOneShotWish) {
    CharacterMotor* target = Player(glm::vec3(0.0f, 0.0f, 10.0f));
    CharacterMotor* agent = Gunner();
    SetTarget(agent, target);
    // Without this wait the gun would not be ready, and the bullet count would stay the same for
    // the wrong reason.
    Frame(10);  // the rifle is in hand and ready
    ASSERT_TRUE(agent->IsGunReady());
    const int before = Bullets(agent);
    RunTask(agent, "Fire", {{"TargetMotor", kTarget}});
    Frame();
    EXPECT_EQ(Ends(agent), "S");
    // Ten frames have passed, so 11 is the frame of the task's first tick.
    EXPECT_EQ(Outcomes(agent)->frames, (std::vector<int>{11}));
    // Gives a shot that was asked for time to leave the gun, and a second one time to show up if
    // the wish were not dropped.
    Frame(20);
    EXPECT_LE(before - Bullets(agent), 1);
}

// Equal bounds fix the run at 0.5 seconds. The 60 frames go past that, so the end, the bullets and
// the final aim can be checked together.
TEST_F(AttackTasksTest, FireShootsAtTheTargetForItsRunTime) {
    CharacterMotor* target = Player(glm::vec3(0.0f, 0.0f, 10.0f));
    CharacterMotor* agent = Gunner();
    SetTarget(agent, target);
    const int before = Bullets(agent);
    const int ranAt = frame;
    RunTask(agent, "Fire", {{"TargetMotor", kTarget}, {"DurationMin", 0.5}, {"DurationMax", 0.5}});
    Frame(60);
    EXPECT_EQ(Ends(agent), "S");
    EXPECT_NEAR(RunTime(agent, ranAt), 0.5f, 0.05f);
    EXPECT_LT(Bullets(agent), before);
    // The aim went to the target's head.
    EXPECT_NEAR(glm::distance(agent->AimTarget(), target->HeadPosition()), 0.0f, 1e-3f);
}

TEST_F(AttackTasksTest, ALinkedDurationBeatsTheRandomBoundsAndAnOwnValueIsIgnored) {
    struct Case {
        const char* name;
        json duration;
        float expected;
    };
    // The random bounds are both 1. A run of 0.4 seconds therefore proves that the link was used,
    // and a run of 1 second proves that the task's own 0.4 was passed over.
    const Case cases[] = {
        {"linked", {{"link", "FireTime"}}, 0.4f},
        {"own value", 0.4, 1.0f},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        CharacterMotor* target = Player(glm::vec3(0.0f, 0.0f, 10.0f));
        CharacterMotor* agent = Gunner(glm::vec3(x += 5.0f, 0.0f, 0.0f));
        SetTarget(agent, target);
        const int ranAt = frame;
        // The last argument declares the graph's variables. "FireTime" exists in both cases, but
        // only the linked one reads it.
        RunTask(agent, "Fire",
                {{"TargetMotor", kTarget},
                 {"Duration", c.duration},
                 {"DurationMin", 1},
                 {"DurationMax", 1},
                 {"AimTarget", false}},
                {{"FireTime", {{"type", "float"}, {"value", 0.4}}}});
        Frame(90);
        EXPECT_NEAR(RunTime(agent, ranAt), c.expected, 0.05f) << c.name;
    }
}

// The throw replaces the timed firing: the run is over after one tick although 5 seconds are set,
// while the character is still in the middle of its throw.
TEST_F(AttackTasksTest, FireWithAGrenadeThrowsAtTheTargetsFeetAndSucceeds) {
    CharacterMotor* target = Player(glm::vec3(0.0f, 0.0f, 8.0f));
    CharacterMotor* agent = Gunner();
    SetTarget(agent, target);
    Frame(10);
    RunTask(agent, "Fire",
            {{"TargetMotor", kTarget}, {"IsGrenade", true}, {"DurationMin", 5}, {"DurationMax", 5}});
    Frame();
    EXPECT_EQ(Ends(agent), "S");
    EXPECT_TRUE(agent->IsThrowingGrenade());
}

// --- Mended faults: runs that would read a missing target fail ------------------------------------------

TEST_F(AttackTasksTest, RunsThatNeedATargetFailWithoutOne) {
    struct Case {
        const char* name;
        const char* type;
        json settings;
        const char* ends;
    };
    const Case cases[] = {
        {"MeleeAttack start",
         "MeleeAttack",
         {{"CheckTarget", false}, {"DurationMin", 1}, {"DurationMax", 1}},
         "F"},
        {"Fire start sweeping from the target",
         "Fire",
         {{"CheckTarget", false},
          {"AimTarget", false},
          {"UseEnemyPosPingPong", true},
          {"PingPongFire", true}},
         "F"},
        {"Fire aiming at the target",
         "Fire",
         {{"CheckTarget", false}, {"DurationMin", 1}, {"DurationMax", 1}},
         "F"},
        {"Fire throwing at the target",
         "Fire",
         {{"CheckTarget", false}, {"AimTarget", false}, {"IsGrenade", true}},
         "F"},
        // Control: firing at a fixed point needs no target.
        {"Fire at a fixed point", "Fire", {{"CheckTarget", false}, {"AimTarget", false}}, "S"},
        {"ThrowGrenade", "ThrowGrenade", json::object(), "S"},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        CharacterMotor* agent = Gunner(glm::vec3(x += 3.0f, 0.0f, 0.0f));
        json settings = c.settings;
        // Linked in every case, so it is the variable that is empty and not the parameter that is
        // unset.
        settings["TargetMotor"] = kTarget;
        RunTask(agent, c.type, settings);
        Frame(10);
        EXPECT_EQ(Ends(agent), c.ends) << c.name;
        if (!Ends(agent).empty()) {
            // After ten frames the first of them is frame - 9, so this says that the task ended in
            // its very first tick.
            EXPECT_EQ(Outcomes(agent)->frames[0], frame - 9) << c.name;
        }
        // Checked for the successful cases too: ThrowGrenade without a target ends well but starts
        // no throw.
        EXPECT_FALSE(agent->IsThrowingGrenade()) << c.name;
    }
}

// The target dies while the run has most of its 5 seconds left, and a single frame must be enough
// for the task to notice.
TEST_F(AttackTasksTest, FireFailsWhenItsCheckedTargetIsLost) {
    CharacterMotor* target = Player(glm::vec3(0.0f, 0.0f, 10.0f));
    CharacterMotor* agent = Gunner();
    SetTarget(agent, target);
    RunTask(agent, "Fire", {{"TargetMotor", kTarget}, {"DurationMin", 5}, {"DurationMax", 5}});
    Frame(3);
    target->IsAlive = false;
    Frame();
    EXPECT_EQ(Ends(agent), "F");
}

// --- ThrowGrenade -----------------------------------------------------------------------------------------

TEST_F(AttackTasksTest, ThrowGrenadeThrowsAlongItsPathAndSucceedsOnceTheGrenadeIsOut) {
    CharacterMotor* target = Player(glm::vec3(0.0f, 0.0f, 8.0f));
    CharacterMotor* agent = Gunner();
    SetTarget(agent, target);
    Frame(5);
    RunTask(agent, "ThrowGrenade", {{"TargetMotor", kTarget}});
    Frame();
    EXPECT_EQ(Ends(agent), "");
    EXPECT_TRUE(agent->IsThrowingGrenade());
    // The length of the throw depends on its animation, so the loop waits for the end, with 120
    // frames as its limit.
    for (int i = 0; i < 120 && Ends(agent).empty(); ++i) Frame();
    EXPECT_EQ(Ends(agent), "S");
    EXPECT_FALSE(agent->HasGrenadeInHand());
}

// Each of the first three calls has one thing wrong: a single point, a step of zero, or no path.
// They share one check, since any one of them starting a throw would break it. The last call shows
// that the same path is accepted when all is in order.
TEST_F(AttackTasksTest, ThePathThrowNeedsTwoPointsAndAStep) {
    CharacterMotor* agent = Gunner();
    const glm::vec3 path[] = {{0.3f, 1.8f, 0.0f}, {0.3f, 2.0f, 0.5f}, {0.0f, 0.0f, 8.0f}};
    agent->InputThrowGrenade(path, 1, 0.05f);
    agent->InputThrowGrenade(path, 3, 0.0f);
    agent->InputThrowGrenade(nullptr, 3, 0.05f);
    EXPECT_FALSE(agent->IsThrowingGrenade());
    agent->InputThrowGrenade(path, 3, 0.05f);
    EXPECT_TRUE(agent->IsThrowingGrenade());
}

// --- FindTarget -------------------------------------------------------------------------------------------

TEST_F(AttackTasksTest, FindTargetStoresWhatItFindsOrEmptiesTheTargetEndingInItsStart) {
    CharacterMotor* enemy = Agent(glm::vec3(0.0f, 0.0f, 10.0f));
    CharacterMotor* seeker = Seeker(glm::vec3(0.0f));
    RunTask(seeker, "FindTarget", {{"TargetMotor", kTarget}, {"FindTargetType", 1}, {"Angle", 80}});
    // Facing away from the enemy: nothing found, the old target is dropped.
    CharacterMotor* away = Seeker(glm::vec3(0.0f, 0.0f, 20.0f));
    SetTarget(away, seeker);
    RunTask(away, "FindTarget", {{"TargetMotor", kTarget}, {"FindTargetType", 1}, {"Angle", 80}});
    // An unset target parameter or an agent that cannot look fails and leaves the variable alone.
    CharacterMotor* unset = Seeker(glm::vec3(-5.0f, 0.0f, 0.0f));
    SetTarget(unset, seeker);
    RunTask(unset, "FindTarget", {{"TargetMotor", {{"link", ""}}}, {"FindTargetType", 1}, {"Angle", 80}});
    CharacterMotor* blind = Seeker(glm::vec3(5.0f, 0.0f, 0.0f));
    blind->Actor()->IsBlind = true;
    SetTarget(blind, seeker);
    RunTask(blind, "FindTarget", {{"TargetMotor", kTarget}, {"FindTargetType", 1}, {"Angle", 80}});
    Frame(3);
    EXPECT_EQ(Ends(seeker), "S");
    // The search takes no time: its result is there in the first frame, although three are run.
    EXPECT_EQ(Outcomes(seeker)->frames, (std::vector<int>{1}));
    EXPECT_EQ(TargetOf(seeker), enemy);
    EXPECT_EQ(Ends(away), "F");
    EXPECT_EQ(TargetOf(away), nullptr);
    EXPECT_EQ(Ends(unset), "F");
    EXPECT_EQ(TargetOf(unset), seeker);
    EXPECT_EQ(Ends(blind), "F");
    EXPECT_EQ(TargetOf(blind), seeker);
}

// The enemy stands 10 away, and the shorter of sight and task distance decides. Sight 5 with 100
// gives 5, too short. Sight 15 with 100 gives 15, enough. Sight 1000 with 8 gives 8, too short
// again.
TEST_F(AttackTasksTest, FindTargetLooksNoFurtherThanTheAgentSees) {
    Agent(glm::vec3(0.0f, 0.0f, 10.0f));
    CharacterMotor* seeker = Seeker(glm::vec3(0.0f));
    // Added after spawning and changed between the runs, so the task has to read the sight anew at
    // each start.
    seeker->GetNode()->AddComponent<AISight>()->Distance = 5.0f;
    RunTask(seeker, "FindTarget",
            {{"TargetMotor", kTarget}, {"FindTargetType", 1}, {"Angle", 80}, {"Distance", 100}});
    Frame();
    EXPECT_EQ(Ends(seeker), "F");
    seeker->GetNode()->GetComponent<AISight>()->Distance = 15.0f;
    RunTask(seeker, "FindTarget",
            {{"TargetMotor", kTarget}, {"FindTargetType", 1}, {"Angle", 80}, {"Distance", 100}});
    Frame();
    EXPECT_EQ(Ends(seeker), "FS");
    // A farther sight leaves the task's own distance.
    seeker->GetNode()->GetComponent<AISight>()->Distance = 1000.0f;
    RunTask(seeker, "FindTarget",
            {{"TargetMotor", kTarget}, {"FindTargetType", 1}, {"Angle", 80}, {"Distance", 8}});
    Frame();
    EXPECT_EQ(Ends(seeker), "FSF");
}

TEST_F(AttackTasksTest, ABossLooksForThePlayerPastWhatHidesItFromItsFirstRunOn) {
    CharacterMotor* player = Player(glm::vec3(0.0f, 0.0f, 10.0f));
    // Hides the player from an ordinary search. The soldier below runs with the same settings and
    // fails, which shows that the boss's success comes from being a boss.
    player->Actor()->IsTransparent = true;
    CharacterMotor* boss = Agent(glm::vec3(0.0f));
    // A copy is changed and put in place of the old data, so other characters that share the same
    // info do not become bosses as well.
    auto info = std::make_shared<ActorInfo>(*boss->Actor()->Info);
    info->IsBoss = true;
    boss->Actor()->Info = info;
    CharacterMotor* soldier = Agent(glm::vec3(5.0f, 0.0f, 0.0f));
    // Repeating keeps the same task node alive, which the second half needs: the way of looking
    // chosen in the first run is kept by the node.
    RunGraph(boss, Repeating("FindTarget", {{"TargetMotor", kTarget}}));
    RunTask(soldier, "FindTarget", {{"TargetMotor", kTarget}});
    Frame();
    EXPECT_EQ(Ends(boss), "S");
    EXPECT_EQ(TargetOf(boss), player);
    EXPECT_EQ(Ends(soldier), "F");
    // No longer a boss: the node keeps looking the boss's way.
    auto plain = std::make_shared<ActorInfo>(*info);
    plain->IsBoss = false;
    boss->Actor()->Info = plain;
    // Emptied so that the player found at the end must come from a new search and not from the
    // first one.
    SetTarget(boss, nullptr);
    Frame(3);
    // The number of runs in three frames is left open. At least two must have succeeded, and none
    // may have failed.
    EXPECT_EQ(Ends(boss).substr(0, 2), "SS");
    EXPECT_EQ(Ends(boss).find('F'), std::string::npos);
    EXPECT_EQ(TargetOf(boss), player);
}

// --- Fire base and facing ---------------------------------------------------------------------------------

TEST_F(AttackTasksTest, FireBaseRotateWithNoDurationSetsTheStartOfItsSweepAndEnds) {
    struct Case {
        const char* name;
        bool pingPong;
        float degrees;  // expected yaw of the fire base
    };
    const Case cases[] = {{"plain", false, -45.0f}, {"ping-pong flips the first run", true, 45.0f}};
    float x = 0.0f;
    for (const Case& c : cases) {
        CharacterMotor* agent = Gunner(glm::vec3(x += 5.0f, 0.0f, 0.0f), "Test/Turret");
        // One tick of the graph alone: the motor's own turns of the frame do not enter.
        RunTask(agent, "FireBaseRotate", {{"Angle", 90}, {"Duration", 0}, {"PingPong", c.pingPong}})->Tick();
        EXPECT_EQ(Ends(agent), "S") << c.name;
        const glm::vec3 forward = agent->Actor()->FireBase->Forward();
        // The forward vector for a yaw about the vertical: 0 degrees is +z and positive angles
        // turn toward +x, so 45 degrees gives (0.707, 0, 0.707).
        const glm::vec3 expected(std::sin(glm::radians(c.degrees)), 0.0f, std::cos(glm::radians(c.degrees)));
        EXPECT_NEAR(glm::distance(forward, expected), 0.0f, 1e-3f) << c.name;
        // The body itself did not turn.
        EXPECT_NEAR(glm::distance(agent->GetNode()->Forward(), glm::vec3(0, 0, 1)), 0.0f, 1e-3f) << c.name;
    }
}

// The sweep goes from -45 to 45 degrees in 0.5 seconds and stays at its far end after the run.
TEST_F(AttackTasksTest, FireBaseRotateSweepsOverItsDurationAndFailsWithoutAFireBase) {
    CharacterMotor* agent = Gunner(glm::vec3(0.0f), "Test/Turret");
    RunTask(agent, "FireBaseRotate", {{"Angle", 90}, {"Duration", 0.5}});
    const int ranAt = frame;
    Frame(60);
    EXPECT_EQ(Ends(agent), "S");
    EXPECT_NEAR(RunTime(agent, ranAt), 0.5f, 0.05f);
    const float yaw = glm::degrees(
        std::atan2(agent->Actor()->FireBase->Forward().x, agent->Actor()->FireBase->Forward().z));
    // The sweep turns 180 degrees a second, so the 3 degrees allowed are what it covers in a
    // sixtieth of a second.
    EXPECT_NEAR(yaw, 45.0f, 3.0f);

    CharacterMotor* bare = Gunner(glm::vec3(5.0f, 0.0f, 0.0f));
    // Cleared by hand, so the case does not depend on what the template sets up.
    bare->Actor()->FireBase = {};
    RunTask(bare, "FireBaseRotate", {{"Angle", 90}, {"Duration", 0}});
    Frame();
    EXPECT_EQ(Ends(bare), "F");
}

TEST_F(AttackTasksTest, LookAtTargetTurnsTheFireBaseOrTheBodyAboutTheVertical) {
    // Placed 5 up on purpose: the expected directions are flat, so a turn that followed the height
    // would tilt and fail.
    CharacterMotor* target = Player(glm::vec3(10.0f, 5.0f, 0.0f));
    CharacterMotor* turret = Gunner(glm::vec3(0.0f), "Test/Turret");
    CharacterMotor* plain = Gunner(glm::vec3(0.0f, 0.0f, -10.0f));
    // One tick of each graph alone: the motor turns its body back to its body target in its late update.
    for (CharacterMotor* agent : {turret, plain}) {
        SetTarget(agent, target);
        // Both agents ask for the fire base, but only the turret has the node. The other one falls
        // back to turning its body.
        RunTask(agent, "LookAtTarget", {{"TargetMotor", kTarget}, {"UseFireBase", true}})->Tick();
    }
    CharacterMotor* none = Gunner(glm::vec3(0.0f, 0.0f, 10.0f));
    RunTask(none, "LookAtTarget", {{"TargetMotor", kTarget}})->Tick();
    EXPECT_EQ(Ends(turret), "S");
    EXPECT_EQ(Ends(plain), "S");
    EXPECT_EQ(Ends(none), "F");
    EXPECT_NEAR(glm::distance(turret->Actor()->FireBase->Forward(), glm::vec3(1, 0, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(turret->GetNode()->Forward(), glm::vec3(0, 0, 1)), 0.0f, 1e-3f);
    // From (0, 0, -10) to (10, 5, 0) is 10 along x and 10 along z once the height is left out, a
    // turn of 45 degrees.
    const glm::vec3 toTarget = glm::normalize(glm::vec3(10.0f, 0.0f, 10.0f));
    EXPECT_NEAR(glm::distance(plain->GetNode()->Forward(), toTarget), 0.0f, 1e-2f);
}

// --- Small tasks ------------------------------------------------------------------------------------------

TEST_F(AttackTasksTest, TheTimeSlowBuffDelaysEnemyShotsButNotThePlayers) {
    // These are the world's shared buffs, not a copy. What is switched on here affects every
    // character until it is switched off again.
    EffectInfluenceData& buffs = *GameWorld::CurrentInfluences().BuffProperty;
    struct Case {
        const char* name;
        bool timeSlow;
        bool player;
        float delay;
    };
    const Case cases[] = {
        {"enemy under time slow", true, false, StaticDatas::TimeSlowFireDelay},
        {"no time slow", false, false, 0.0f},
        {"the player", true, true, 0.0f},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        buffs.TimeSlow = c.timeSlow;
        CharacterMotor* agent =
            c.player ? Player(glm::vec3(x += 3.0f, 0.0f, 0.0f)) : Agent(glm::vec3(x += 3.0f, 0.0f, 0.0f));
        // The variable starts at 9, so an expected 0 proves that the task wrote it and did not
        // just leave it alone.
        RunTask(agent, "GetFireDelay", {{"FireDelay", {{"link", "Delay"}}}},
                {{"Delay", {{"type", "float"}, {"value", 9.0}}}});
        Frame();
        EXPECT_EQ(Ends(agent), "S") << c.name;
        EXPECT_FLOAT_EQ(agent->CommonBlackboard->GetValue<float>("Delay"), c.delay) << c.name;
    }
    // An aim that uses the delay shows it in its mark.
    buffs.TimeSlow = true;
    WarningLog log;
    CharacterMotor* target = Player(glm::vec3(0.0f, 0.0f, 10.0f));
    CharacterMotor* agent = Agent(glm::vec3(x += 3.0f, 0.0f, 0.0f));
    SetTarget(agent, target);
    RunTask(agent, "Aim",
            {{"TargetMotor", kTarget},
             {"DurationMin", 1},
             {"DurationMax", 1},
             {"FireTipType", 2},
             {"UseFireDelay", true}});
    Frame();
    // Switched off before the checks, because a failed ASSERT leaves the test at once and would
    // skip a reset placed after it.
    buffs.TimeSlow = false;
    ASSERT_EQ(log.times.size(), 1u);
    // The mark covers the aim of 1 second, the delay, and the same extra 0.1 that a mark without
    // the delay has.
    EXPECT_FLOAT_EQ(log.times[0], 1.0f + StaticDatas::TimeSlowFireDelay + 0.1f);
}

// Reads the settings into a bare task without a graph, as the label depends only on the fields. A
// linked parameter shows its variable with a dollar sign, and an own value shows the number.
TEST_F(AttackTasksTest, GetFireDelayLabelsTheVariableItWrites) {
    struct Case {
        json settings;
        const char* label;
    };
    const Case cases[] = {
        {{{"FireDelay", {{"link", "Delay"}}}}, "Get Fire Delay $Delay"},
        {{{"FireDelay", 0.5}}, "Get Fire Delay 0.5"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        engine::TaskFields fields(&c.settings, &problems, "");
        GetFireDelay task;
        task.Fields(fields);
        EXPECT_TRUE(problems.empty());
        EXPECT_EQ(task.Label(), c.label);
    }
}

// With the claw the single strike ends the run in its first tick, so the run time is 0. With a gun
// there is no strike to end it, and the full 0.3 seconds pass.
TEST_F(AttackTasksTest, MeleeAttackStrikesOnceWithAReadyMeleeWeaponElseWaitsOutItsTime) {
    struct Case {
        const char* name;
        bool melee;
        float runTime;
    };
    const Case cases[] = {{"claw in hand", true, 0.0f}, {"a gun in hand never strikes", false, 0.3f}};
    float x = 0.0f;
    for (const Case& c : cases) {
        // Stands 1.5 in front of the agent. Each pair is 5 further along x than the last, so the
        // cases keep apart.
        CharacterMotor* target = Player(glm::vec3(x += 5.0f, 0.0f, 1.5f));
        CharacterMotor* agent =
            Gunner(glm::vec3(x, 0.0f, 0.0f), c.melee ? "Test/Brawler" : "Test/ArmedWalker");
        SetTarget(agent, target);
        Frame(10);  // the weapon is in hand
        const int ranAt = frame;
        RunTask(agent, "MeleeAttack",
                {{"TargetMotor", kTarget}, {"IsOnce", true}, {"DurationMin", 0.3}, {"DurationMax", 0.3}});
        Frame();
        // Read right after the first frame, while the strike is still going on. By the end of the
        // run it may be over.
        EXPECT_EQ(agent->IsMeleeStriking(), c.melee) << c.name;
        Frame(39);
        EXPECT_EQ(Ends(agent), "S") << c.name;
        EXPECT_NEAR(RunTime(agent, ranAt), c.runTime, 0.05f) << c.name;
    }
}

// Both tasks only pass a wish to the motor, so they succeed at once. The reload is still under way
// when its task has already ended.
TEST_F(AttackTasksTest, TakeWeaponAndReloadAskTheMotorAndSucceedAtOnce) {
    CharacterMotor* taker = Gunner();
    RunTask(taker, "TakeWeapon", {{"Index", 0}});
    CharacterMotor* reloader = Gunner(glm::vec3(5.0f, 0.0f, 0.0f));
    Frame(10);  // the rifle is in hand
    // Leaves the magazine short, so that the reload is not pointless.
    GunOf(reloader, "Rifle")->LoadedBullets = 2;
    RunTask(reloader, "Reload", json::object());
    Frame();
    EXPECT_EQ(Ends(taker), "S");
    // Index 0 is the pistol. The taker's task ran during the ten frames above, which also gave the
    // change of weapon time to finish.
    EXPECT_EQ(taker->Weapon.RightItem.Get(), taker->GetNode()->Find("Pistol", true));
    EXPECT_EQ(Ends(reloader), "S");
    EXPECT_TRUE(reloader->IsReloading());
}

TEST_F(AttackTasksTest, LockBodyTargetHoldsTheBodyAlongItsDirectionAndNeverEnds) {
    CharacterMotor* agent = Agent();
    // Turned away from +z, so a direction taken in the world's frame instead of the agent's would
    // give a different result.
    agent->GetNode()->SetRotation(engine::Quat::AngleAxis(90.0f, glm::vec3(0.0f, 1.0f, 0.0f)));
    // Forward in the agent's frame is world +x once it faces there.
    RunTask(agent, "LockBodyTarget", json::object())->Tick();
    // The body's direction runs from the node's position to the body target, which lies at head
    // height, so the expected vector points forward and up instead of flat.
    const glm::vec3 expected =
        glm::normalize(agent->VirtualHead() + glm::vec3(1.0f, 0.0f, 0.0f) - agent->GetNode()->Position());
    EXPECT_NEAR(glm::distance(agent->BodyForward(), expected), 0.0f, 1e-3f);
    Frame(40);
    EXPECT_EQ(Ends(agent), "");
}

// Each kind of long-running task gets its own character and 10 seconds of run time where it takes
// a duration, so none ends while allocations are counted.
TEST_F(AttackTasksTest, SteadyTicksOfTheRunningTasksAllocateNothing) {
    CharacterMotor* target = Player(glm::vec3(0.0f, 0.0f, 10.0f));
    const std::pair<const char*, json> runs[] = {
        {"Aim",
         {{"TargetMotor", kTarget},
          {"DurationMin", 10},
          {"DurationMax", 10},
          {"FireTipType", 2},
          {"SendEnemyWarningGuide", true}}},
        {"Fire", {{"TargetMotor", kTarget}, {"DurationMin", 10}, {"DurationMax", 10}}},
        {"Fire",
         {{"TargetMotor", kTarget},
          {"DurationMin", 10},
          {"DurationMax", 10},
          {"AimTarget", false},
          {"PingPongFire", true}}},
        {"MeleeAttack", {{"TargetMotor", kTarget}, {"DurationMin", 10}, {"DurationMax", 10}}},
        {"LockBodyTarget", json::object()},
        {"FireBaseRotate", {{"Duration", 10}}},
    };
    std::vector<engine::GraphOwner*> owners;
    float x = 0.0f;
    for (const auto& [type, settings] : runs) {
        // All of them use the turret template, because FireBaseRotate fails on a character without
        // a fire base.
        CharacterMotor* agent = Gunner(glm::vec3(x += 3.0f, 0.0f, 0.0f), "Test/Turret");
        SetTarget(agent, target);
        owners.push_back(RunTask(agent, type, settings));
    }
    // Lets the starts go by first, with their warnings and other one-time work, so that only the
    // steady ticks are counted.
    Frame(3);
    const uint64_t before = benchsupport::AllocationCount();
    // Only the graphs are ticked, so allocations made elsewhere in a frame do not count.
    for (int i = 0; i < 10; ++i)
        for (engine::GraphOwner* owner : owners) owner->Tick();
    EXPECT_EQ(benchsupport::AllocationCount() - before, 0u);
    // An ended graph would pass the count without doing any work.
    for (engine::GraphOwner* owner : owners) EXPECT_TRUE(owner->IsRunning());
}

}  // namespace
}  // namespace game::test
