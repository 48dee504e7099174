/*
 * Runs the AI condition tasks on live characters and compares each verdict with an expected one.
 * Most tests spawn an agent and a player, put a state on them or on the world, then send the
 * condition through a small graph whose outcome letters the fixture collects per character. One
 * helper reads a single verdict, another keeps a graph repeating and notes the game times of its
 * passes. Nothing is decided until a frame has run, so state is set first and the verdict read
 * afterwards. The last tests leave that path: they tick graphs directly to count allocations, and
 * build tasks by hand to read their labels.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/geometric.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/support/AllocationCount.h"
#include "engine/ai/TaskRegistry.h"
#include "game/ai/AISight.h"
#include "game/ai/tasks/CheckDistancePlayer.h"
#include "game/ai/tasks/CheckFiredCount.h"
#include "game/ai/tasks/CheckTargetAim.h"
#include "game/combat/VisionBuff.h"
#include "tests/game/actors/MotorWeaponsFixture.h"
#include "tests/game/ai/tasks/TaskFixture.h"

namespace game::test {
namespace {

using nlohmann::json;

// A setting in this form is tied to the blackboard variable named Target instead of holding a
// value of its own, so a condition follows whatever SetTarget last stored for that character.
const json Target = {{"link", "Target"}};

/// A condition made by hand and bound to a character's node, for what a graph does not show (labels).
template <typename T>
struct Bound : T {
    // The base class depends on T, so both members have to be reached through this-> for the
    // compiler to look them up in it.
    void Bind(engine::Node& node) { this->bound_ = this->BindAgent(node); }
};

// Adds the condition helpers to the shared task fixture. They tell verdicts apart by position in
// the character's outcome string, where S stands for a pass, so graphs left running on the same
// character would disturb each other's counts.
class ConditionTasksTest : public TaskFixture {
protected:
    /// One check of the condition on the character, through a graph: true when it passed.
    bool Check(CharacterMotor* motor, const std::string& type, json settings = json::object(),
               json blackboard = json::object()) {
        // Outcomes pile up on a character over several checks, so the length is taken first. A
        // character with "SF" recorded must have three letters afterwards, and the third is this
        // check's verdict.
        const size_t before = Ends(motor).size();
        // The case tables write {} for "no settings", which becomes a JSON null rather than an
        // empty object, so it is turned into an object before the graph is built.
        if (settings.is_null()) settings = json::object();
        RunTask(motor, type, std::move(settings), std::move(blackboard));
        Frame();
        const std::string ends = Ends(motor);
        EXPECT_EQ(ends.size(), before + 1) << type << " did not report";
        // Besides refusing missing or doubled reports, the size test comes first so that back() is
        // not called on an empty string. A check without exactly one report counts as not passed,
        // and the expectation above has already failed the test.
        return ends.size() == before + 1 && ends.back() == 'S';
    }

    /// Checks the condition on every frame for the seconds given; the game times at which it passed.
    std::vector<float> PassTimes(CharacterMotor* motor, const std::string& type, json settings, float seconds,
                                 json blackboard = json::object()) {
        // The same one-condition graph as for a single check, but restarted whenever it finishes,
        // so one task node lives through the whole period and keeps its own state between checks.
        json graph = TaskGraph(type, std::move(settings), std::move(blackboard));
        graph["repeat"] = true;
        engine::GraphOwner* owner = RunGraph(motor, graph);
        std::vector<float> times;
        const float end = TaskRules::Now() + seconds;
        // Starts at the first letter, not at the present length, so the character should have no
        // outcomes yet: older passes would be given the time of the first frame here.
        size_t seen = 0;
        while (TaskRules::Now() < end) {
            Frame();
            const std::string ends = Ends(motor);
            // Takes in just the letters added since the last frame, however many there are, and
            // stamps passes with the time after that frame. The times are therefore exact to about
            // one frame, which is why callers compare with a tolerance.
            for (; seen < ends.size(); ++seen)
                if (ends[seen] == 'S') times.push_back(TaskRules::Now());
        }
        // The graph would otherwise go on reporting, and a later single check on the same
        // character would find more than its one new letter.
        owner->StopBehaviour();
        return times;
    }

    /// A static wall on the ground layer, thin along the line from a to b, across it at the share t.
    static engine::Node* WallBetween(glm::vec3 a, glm::vec3 b, float t) {
        // The share runs from 0 at a to 1 at b: between z = 0 and z = 10, a share of 0.6 puts the
        // wall's centre at z = 6.
        const glm::vec3 at = a + (b - a) * t;
        // The box gets a position and a size but no rotation. Its thin side lies along world z, so
        // a and b should be apart mainly along z for the wall to stand across the line.
        return Box("Wall", at, glm::vec3(4.0f, 4.0f, 0.1f));
    }

    /// Turns the character's body toward the other for the coming frame (the test characters' body
    /// target does not follow their node).
    static void Face(CharacterMotor* motor, const CharacterMotor* other) {
        motor->SetBodyTarget(other->GetNode()->Position());
    }

    // Writes the component's field directly, so a test can put health at an exact value, up or
    // down, without going through a hit.
    static void SetHealth(CharacterMotor* motor, float health) {
        motor->GetNode()->GetComponent<CharacterHealth>()->Health = health;
    }

    /// Problems a graph with the condition and these settings reports on load.
    static std::vector<std::string> Problems(const std::string& type, json settings) {
        return engine::GraphLibrary::Validate(TaskGraph(type, std::move(settings)), "Test/Validate");
    }
};

// One table row per state and verdict. Conditions with a yes and a no side get a row for each, so
// that a task which returned a constant would fail one of them.
TEST_F(ConditionTasksTest, SimpleConditionsFollowTheirOneRule) {
    struct Case {
        const char* name;
        std::string type;
        json settings;
        // Called once both characters exist and have had a frame, just before the condition is
        // checked. It changes whatever the row is about; an empty body means the untouched pair is
        // itself the case.
        std::function<void(CharacterMotor* agent, CharacterMotor* player)> setUp;
        bool expected;
    };
    // The numbers in the rows depend on the pair standing 5 apart. CheckDis 6 passes and CheckDis
    // 5 does not, so a player exactly at the limit is out of reach, while radii of 6 and 4 lie on
    // either side of the player.
    const std::vector<Case> cases = {
        {"boss showing", "CheckBossShowing", {}, [&](auto*, auto*) { world->IsBossShowing = true; }, true},
        {"no boss", "CheckBossShowing", {}, [&](auto*, auto*) { world->IsBossShowing = false; }, false},
        {"player found",
         "CheckInPlayerFoundMode",
         {},
         [&](auto*, auto*) { world->SetHasFoundPlayer(true); },
         true},
        {"player not found", "CheckInPlayerFoundMode", {}, [&](auto*, auto*) {}, false},
        {"transparent",
         "CheckTransparent",
         {},
         [](auto* a, auto*) { a->Actor()->IsTransparent = true; },
         true},
        {"opaque", "CheckTransparent", {}, [](auto*, auto*) {}, false},
        {"owned target",
         "CheckOwnedTarget",
         {{"TargetMotor", Target}},
         [](auto* a, auto* p) { SetTarget(a, p); },
         true},
        {"linked but empty", "CheckOwnedTarget", {{"TargetMotor", Target}}, [](auto*, auto*) {}, false},
        {"unset", "CheckOwnedTarget", {{"TargetMotor", {{"link", ""}}}}, [](auto*, auto*) {}, false},
        {"target is the player",
         "CheckTargetIsPlayer",
         {{"TargetMotor", Target}},
         [](auto* a, auto* p) { SetTarget(a, p); },
         true},
        {"target is itself",
         "CheckTargetIsPlayer",
         {{"TargetMotor", Target}},
         [](auto* a, auto*) { SetTarget(a, a); },
         false},
        {"no gun: mag empty", "CheckMagEmpty", {}, [](auto*, auto*) {}, true},
        {"no gun: friend in the way", "CheckHitFriend", {}, [](auto*, auto*) {}, true},
        {"not in cover", "CheckCover", {}, [](auto*, auto*) {}, false},
        {"target's cover without a target",
         "CheckCover",
         {{"CheckTarget", true}, {"TargetMotor", Target}},
         [](auto*, auto*) {},
         false},
        {"one slave, at least one",
         "CheckSlave",
         {{"SlaveCount", 1}},
         [](auto* a, auto* p) { a->Actor()->SlaveActors.push_back(p->Actor()); },
         true},
        {"no slave, at least one", "CheckSlave", {{"SlaveCount", 1}}, [](auto*, auto*) {}, false},
        {"target's slaves",
         "CheckSlave",
         {{"CheckTarget", true}, {"TargetMotor", Target}, {"SlaveCount", 1}, {"CompareType", 2}},
         [](auto* a, auto* p) {
             SetTarget(a, p);
             a->Actor()->SlaveActors.push_back(p->Actor());  // the agent's, not the target's
             a->Actor()->SlaveActors.push_back(p->Actor());
         },
         true},
        {"player within reach", "CheckDistancePlayer", {{"CheckDis", 6.0f}}, [](auto*, auto*) {}, true},
        {"player out of reach", "CheckDistancePlayer", {{"CheckDis", 5.0f}}, [](auto*, auto*) {}, false},
        {"player in the radius",
         "CheckRadius",
         {{"Radius", 6.0f}, {"FindType", 0}},
         [](auto*, auto*) {},
         true},
        {"no player in the radius",
         "CheckRadius",
         {{"Radius", 4.0f}, {"FindType", 0}},
         [](auto*, auto*) {},
         false},
        {"fired below the count",
         "CheckFiredCount",
         {{"FireCount", 3}},
         [](auto* a, auto*) { a->FiredCount = 3; },
         true},
        {"fired past the count",
         "CheckFiredCount",
         {{"FireCount", 3}},
         [](auto* a, auto*) { a->FiredCount = 4; },
         false},
        {"fire count unset", "CheckFiredCount", {{"FireCount", {{"link", ""}}}}, [](auto*, auto*) {}, false},
        {"target ahead in sight",
         "CheckInSight",
         {{"TargetMotor", Target}},
         [](auto* a, auto* p) { SetTarget(a, p); },
         true},
        {"target beyond the distance",
         "CheckInSight",
         {{"TargetMotor", Target}, {"Distance", 4.0f}},
         [](auto* a, auto* p) { SetTarget(a, p); },
         false},
        {"target in the angle",
         "CheckSeeTargetWithAngleDistance",
         {{"TargetMotor", Target}},
         [](auto* a, auto* p) {
             SetTarget(a, p);
             Face(a, p);
         },
         true},
        {"target outside the angle",
         "CheckSeeTargetWithAngleDistance",
         {{"TargetMotor", Target}},
         [](auto* a, auto* p) {
             SetTarget(a, p);
             // From the agent at the origin this points along +x, a right angle away from the
             // player on +z, so the target is near enough but well outside the viewing angle.
             a->SetBodyTarget(glm::vec3(5.0f, 0.0f, 0.0f));
         },
         false},
        {"target's own value, not linked", "CheckSeeTargetWithAngleDistance", {}, [](auto*, auto*) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pair each time: the agent faces +z, the player 5 ahead.
        CharacterMotor* agent = Agent(glm::vec3(0.0f));
        CharacterMotor* player = Player(glm::vec3(0.0f, 0.0f, 5.0f));
        Frame();
        c.setUp(agent, player);
        EXPECT_EQ(Check(agent, c.type, c.settings), c.expected);
        // Both characters go before the next row places new ones on the same spots; a leftover
        // player could answer for the new one. The world's two flags outlive the pair and are put
        // back by hand, with a frame run before the next spawn.
        engine::Object::Destroy(agent->GetNode());
        engine::Object::Destroy(player->GetNode());
        world->IsBossShowing = false;
        world->SetHasFoundPlayer(false);
        Frame();
    }
}

// The condition keeps the time of its last pass in the blackboard variable linked to EnterTime,
// and passes again when the cooldown has gone by since that stamp.
TEST_F(ConditionTasksTest, CheckCDPassesAtOnceThenOncePerCooldownShortenedByMadness) {
    const json settings = {{"EnterTime", {{"link", "EnterTime"}}}, {"CD", 3.0f}};
    const json blackboard = {{"EnterTime", {{"type", "float"}}}};
    CharacterMotor* calm = Agent();
    // With a cooldown of 3, passes fall at about 0, 3 and 6 seconds, and 7 seconds end before a
    // fourth. A cooldown that restarted on failed checks as well would give one pass.
    std::vector<float> times = PassTimes(calm, "CheckCD", settings, 7.0f, blackboard);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1] - times[0], 3.0f, 0.05f);
    EXPECT_NEAR(times[2] - times[1], 3.0f, 0.05f);
    // The stamp is written on a pass and not on the failed checks after it: a second or so later
    // it still holds the time of the third pass.
    EXPECT_FLOAT_EQ(calm->CommonBlackboard->GetValue<float>("EnterTime"), times[2]);

    CharacterMotor* mad = Agent(glm::vec3(5.0f, 0.0f, 0.0f));
    mad->Actor()->IsSupportMadness = true;
    mad->Actor()->MadnessFraction = 0.6f;  // one step of madness: half the cooldown
    // Without this damping of 0 the fraction could sink during the run and change the cooldown
    // halfway through.
    mad->Actor()->MadnessDampPerSeconds = 0.0f;
    // Half of 3 is 1.5, so passes come at about 0, 1.5 and 3 seconds, the third just inside the
    // 3.2 seconds watched.
    times = PassTimes(mad, "CheckCD", settings, 3.2f, blackboard);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1] - times[0], 1.5f, 0.05f);

    // Without FirstTimeTrue the first pass waits for a whole cooldown from the stamp (0 here).
    CharacterMotor* late = Agent(glm::vec3(-5.0f, 0.0f, 0.0f));
    json waiting = settings;
    waiting["FirstTimeTrue"] = false;
    // Measured from a stamp of 0, the time gone by is the game time itself. A cooldown one second
    // past the present therefore ends one second into the 1.5 watched, and the next pass would
    // need another whole cooldown.
    waiting["CD"] = TaskRules::Now() + 1.0f;
    times = PassTimes(late, "CheckCD", waiting, 1.5f, blackboard);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_GT(times[0], waiting["CD"].get<float>() - 0.05f);
}

TEST_F(ConditionTasksTest, CheckCooldownKeepsItsOwnStampPerNode) {
    CharacterMotor* agent = Agent();
    // A cooldown of 1 gives passes at about 0, 1 and 2 seconds within 2.5. No blackboard variable
    // is passed here, since the task holds its stamp itself.
    const std::vector<float> times = PassTimes(agent, "CheckCooldown", {{"CooldownTime", 1.0f}}, 2.5f);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1] - times[0], 1.0f, 0.05f);
    // A second node starts its own count: it passes at once although the first just passed.
    EXPECT_TRUE(Check(agent, "CheckCooldown", {{"CooldownTime", 1.0f}}));
}

TEST_F(ConditionTasksTest, CheckHealthComparesTheShareLeftOrTheShareLost) {
    struct Case {
        json settings;
        float health;
        bool expected;
    };
    // The loss is what has gone beyond LastHealthDiff. With a full health of 100, 50 left means
    // 0.5 lost, 0.3 past the 0.2 already counted, which meets the threshold; 55 left gives 0.25
    // and fails; 20 left gives 0.6 and passes.
    const json loss = {
        {"LossOfBlood", true}, {"LastHealthDiff", 0.2f}, {"Threshold", 0.3f}, {"CompareType", 1}};
    // Rows with empty settings use the defaults, which pass at half health or below: 50 and 10
    // pass, 60 does not.
    const std::vector<Case> cases = {
        {{}, 50.0f, true},   {{}, 60.0f, false},   {{}, 10.0f, true},
        {loss, 50.0f, true}, {loss, 55.0f, false}, {loss, 20.0f, true},
    };
    CharacterMotor* agent = Agent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.dump() + " at " + std::to_string(c.health));
        SetHealth(agent, c.health);
        EXPECT_EQ(Check(agent, "CheckHealth", c.settings), c.expected);
    }
}

TEST_F(ConditionTasksTest, GunConditionsAskTheGunInHand) {
    // The plain test agent carries no gun, and both gun conditions pass for it, as the table of
    // simple conditions shows. A character with gunner parts is needed to see the answer come from
    // the gun.
    RegisterMover("Test/GunWalker", controller, [](engine::Node& root) {
        root.AddComponent<AIMovement>();
        AddGunnerParts(root);
    });
    CharacterMotor* agent = Spawn(glm::vec3(0.0f), "Test/GunWalker");
    ArmGunner(agent);
    Frame();
    BaseGun* gun = agent->Weapon.Gun();
    // An assertion rather than an expectation, because the lines below use the pointer and would
    // crash on a null gun.
    ASSERT_NE(gun, nullptr);
    gun->SetLoadedBulletsLeft(5);
    EXPECT_FALSE(Check(agent, "CheckMagEmpty"));
    gun->SetLoadedBulletsLeft(0);
    EXPECT_TRUE(Check(agent, "CheckMagEmpty"));
    // Nobody along the aim: the gun's answer, not the no-gun one.
    EXPECT_FALSE(Check(agent, "CheckHitFriend"));
}

TEST_F(ConditionTasksTest, CheckSeeTargetIsBlockedOnlyCloseInFrontOfTheGun) {
    CharacterMotor* agent = Agent();
    CharacterMotor* player = Player(glm::vec3(0.0f, 0.0f, 10.0f));
    SetTarget(agent, player);
    Frame();
    const json settings = {{"TargetMotor", Target}};
    EXPECT_TRUE(Check(agent, "CheckSeeTarget", settings));

    // Built along the line from the agent's aim origin to the player's head, so the wall stands
    // across that line whatever the heights of the two points. At 0.6 it blocks, at 0.8 it does
    // not: the default share lies between them.
    engine::Node* wall = WallBetween(agent->AimOrigin(), player->HeadPosition(), 0.6f);
    Frame();
    EXPECT_FALSE(Check(agent, "CheckSeeTarget", settings));
    engine::Object::Destroy(wall);
    // The same wall at 0.8 stops blocking under the default but blocks again with the share raised
    // to 0.9, so it is the share that decides and not the wall's presence.
    WallBetween(agent->AimOrigin(), player->HeadPosition(), 0.8f);
    Frame();
    EXPECT_TRUE(Check(agent, "CheckSeeTarget", settings));
    // The share is a setting.
    EXPECT_FALSE(Check(agent, "CheckSeeTarget", {{"TargetMotor", Target}, {"SeeTargetDistPercent", 0.9f}}));

    player->IsAlive = false;
    // A share of 0 leaves no stretch in which the wall could block, so the failure comes from the
    // target being dead.
    EXPECT_FALSE(Check(agent, "CheckSeeTarget", {{"TargetMotor", Target}, {"SeeTargetDistPercent", 0.0f}}));
}

TEST_F(ConditionTasksTest, SmokeOnTheAgentHidesAPlayerItSaw) {
    CharacterMotor* agent = Agent();
    auto* sight = agent->GetNode()->AddComponent<AISight>();
    // Far enough for the player at 20, so the first round passes and the second can only differ
    // through the buff.
    sight->Distance = 30.0f;
    CharacterMotor* player = Player(glm::vec3(0.0f, 0.0f, 20.0f));
    SetTarget(agent, player);
    Frame();
    const std::vector<std::string> sightChecks = {"CheckSeeTarget", "CheckInSight",
                                                  "CheckSeeTargetWithAngleDistance"};
    for (const std::string& type : sightChecks) {
        // Repeated before every check because the body target holds for the coming frame, and each
        // check uses up one. The angle condition would otherwise fail for the wrong reason.
        Face(agent, player);
        EXPECT_TRUE(Check(agent, type, {{"TargetMotor", Target}})) << type;
    }

    auto* smoke = agent->GetNode()->AddComponent<VisionBuff>();
    smoke->Multiplier = 0.1f;
    smoke->Duration = 10.0f;
    smoke->Launch();
    // Same agent, same target, same three conditions as before the buff. Its 10 seconds are far
    // longer than the few frames these checks take, so it does not run out midway.
    for (const std::string& type : sightChecks) {
        Face(agent, player);
        EXPECT_FALSE(Check(agent, type, {{"TargetMotor", Target}})) << type;
    }
}

TEST_F(ConditionTasksTest, CheckSpeedComparesTheBodysSpeed) {
    struct Case {
        json settings;
        float speed;
        bool expected;
    };
    // Method 0 is equality within a tolerance: by default 0.049 still counts as 0 and 0.06 does
    // not, while a threshold of 0.5 lets 2.4 match 2. Methods 1 to 4 are greater, less, at least
    // and at most.
    const std::vector<Case> cases = {
        {{{"value", 0.0f}}, 0.0f, true},
        {{{"value", 0.0f}}, 0.049f, true},
        {{{"value", 0.0f}}, 0.06f, false},
        {{{"value", 2.0f}, {"differenceThreshold", 0.5f}}, 2.4f, true},
        {{{"checkType", 1}, {"value", 1.0f}}, 2.0f, true},
        {{{"checkType", 2}, {"value", 1.0f}}, 2.0f, false},
        {{{"checkType", 3}, {"value", 2.0f}}, 2.0f, true},
        {{{"checkType", 4}, {"value", 1.0f}}, 2.0f, false},
        {{{"checkType", 5}, {"value", 100.0f}}, 2.0f, true},  // past the five methods: passes
        {{{"checkType", -1}, {"value", 100.0f}}, 2.0f, true},
    };
    // A bare body carries the graph: the condition's agent is the body, not a character.
    engine::Node* node = engine::Node::Create("Crate");
    auto* body = node->AddComponent<engine::RigidBody>();
    // Gravity would add speed during the frame that runs the check, enough to upset rows that
    // differ by about a hundredth.
    body->SetUseGravity(false);
    node->AddComponent<engine::BoxCollider>();
    // Collects the graph's results on this node. The character helpers cannot be used, as the
    // crate has no motor.
    node->AddComponent<TaskOutcomes>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.dump() + " at " + std::to_string(c.speed));
        // The counter goes up here and is read unchanged below, so each case registers and loads a
        // graph under a name of its own.
        engine::GraphLibrary::Register("Test/Speed" + std::to_string(++graphs),
                                       TaskGraph("CheckSpeed", c.settings));
        auto* owner = node->AddComponent<engine::GraphOwner>();
        // Kept from starting by itself, so that the velocity is in place before the condition is
        // first checked.
        owner->SetStartOnStart(false);
        ASSERT_TRUE(owner->SetGraph("Test/Speed" + std::to_string(graphs)));
        body->SetVelocity(glm::vec3(c.speed, 0.0f, 0.0f));
        ASSERT_TRUE(owner->StartBehaviour());
        Frame();
        // Results of earlier rows stay in the list, so the last entry is the one that belongs to
        // this case.
        const auto& ends = node->GetComponent<TaskOutcomes>()->ends;
        ASSERT_FALSE(ends.empty());
        EXPECT_EQ(ends.back(), c.expected);
        engine::Object::Destroy(owner);
    }
}

TEST_F(ConditionTasksTest, CheckTargetAimOnlyForTheAgentTheTargetAimsAt) {
    CharacterMotor* agent = Agent();
    // A second agent with the same target separates "the target aims at somebody" from "the target
    // aims at me": one aim must fail for the first agent and pass for the second.
    CharacterMotor* other = Agent(glm::vec3(3.0f, 0.0f, 0.0f));
    CharacterMotor* player = Player(glm::vec3(0.0f, 0.0f, 5.0f));
    SetTarget(agent, player);
    SetTarget(other, player);
    Frame();
    const json settings = {{"TargetMotor", Target}};
    EXPECT_FALSE(Check(agent, "CheckTargetAim", settings));  // aiming at nobody
    player->Actor()->CurrentAimActor = other->Actor();
    EXPECT_FALSE(Check(agent, "CheckTargetAim", settings));
    EXPECT_TRUE(Check(other, "CheckTargetAim", settings));
}

TEST_F(ConditionTasksTest, CheckLightTargetSpotsThePlayerInItsBeam) {
    CharacterMotor* agent = Agent();
    engine::Node* lamp = engine::Node::Create("Lamp", agent->GetNode());
    lamp->SetPosition(glm::vec3(0.0f, 1.0f, 0.5f));  // facing +z, in front of the agent's own capsule
    // The condition finds its light by this key, the same string given as its lightEP setting.
    agent->Actor()->EPDic["ef_00"] = lamp;
    const json settings = {{"lightEP", "ef_00"}};

    // Without a player there is nobody to spot; the light takes the player when its graph starts.
    EXPECT_FALSE(Check(agent, "CheckLightTarget", settings));
    CharacterMotor* player = Player(glm::vec3(0.0f, 0.0f, 10.0f));
    Frame();
    EXPECT_TRUE(Check(agent, "CheckLightTarget", settings));
    // Five to the side at a depth of about 9.5 from the lamp is roughly 28 degrees off its axis,
    // outside the beam although hardly farther away.
    player->GetNode()->SetPosition(glm::vec3(5.0f, 0.0f, 10.0f));
    Frame();
    EXPECT_FALSE(Check(agent, "CheckLightTarget", settings));

    // A light point the character lacks is a data fault: reported on load, and the light sees nothing.
    player->GetNode()->SetPosition(glm::vec3(0.0f, 0.0f, 10.0f));
    // The player is back where the light spotted it before, so in the next two checks the unknown
    // light point is all that can make them fail.
    Frame();
    EXPECT_FALSE(Check(agent, "CheckLightTarget", {{"lightEP", "ef_02"}}));
    EXPECT_FALSE(Check(agent, "CheckLightTarget", {{"lightEP", "nowhere"}}));
}

TEST_F(ConditionTasksTest, CompareSettingsTakeAnyNumberAndOnlyTheSixCompare) {
    // Graph files may hold any number for a comparison: no load problem, and a number past the six
    // compares false (CheckSpeed's methods pass instead, shown above).
    for (const auto& [type, setting] :
         std::vector<std::pair<std::string, std::string>>{{"CheckHealth", "CompareType"},
                                                          {"CheckFiredCount", "CompareType"},
                                                          {"CheckSlave", "CompareType"},
                                                          {"CheckRadius", "Comparer"},
                                                          {"CheckSpeed", "checkType"}}) {
        EXPECT_TRUE(Problems(type, {{setting, 9}}).empty()) << type;
        EXPECT_TRUE(Problems(type, {{setting, -3}}).empty()) << type;
    }
    // FindType is held to its known values, so the free choice of numbers belongs to the
    // comparisons and not to every numeric setting.
    EXPECT_FALSE(Problems("CheckRadius", {{"FindType", 9}}).empty());

    CharacterMotor* agent = Agent();
    SetHealth(agent, 50.0f);
    // All three measures sit exactly on their limit: health 0.5 against 0.5, no shots against 0,
    // no slaves against 0. If an unknown number fell back to one of the comparisons that accept
    // equality, these checks would pass.
    for (int type : {6, -1, 100}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(Check(agent, "CheckHealth", {{"CompareType", type}, {"Threshold", 0.5f}}));
        EXPECT_FALSE(Check(agent, "CheckFiredCount", {{"CompareType", type}, {"FireCount", 0}}));
        EXPECT_FALSE(Check(agent, "CheckSlave", {{"CompareType", type}}));
    }
    // Every one of the six, for one measure.
    const std::vector<bool> atHalf = {true, true, true, false, false, false};
    // Half health equals the threshold, so the first three comparisons, which accept equality,
    // pass and the last three fail.
    for (int type = 0; type < 6; ++type)
        EXPECT_EQ(Check(agent, "CheckHealth", {{"CompareType", type}, {"Threshold", 0.5f}}), atHalf[type])
            << type;
}

// These conditions are checked on every tick of a running graph, so after the first round they
// must not touch the heap. The scene gives them a target, a light and a wall, so that they have
// something to measure instead of leaving early.
TEST_F(ConditionTasksTest, SteadyChecksAllocateNothing) {
    CharacterMotor* agent = Agent();
    agent->GetNode()->AddComponent<AISight>();
    engine::Node* lamp = engine::Node::Create("Lamp", agent->GetNode());
    lamp->SetPosition(glm::vec3(0.0f, 1.0f, 0.5f));
    agent->Actor()->EPDic["ef_00"] = lamp;
    CharacterMotor* player = Player(glm::vec3(0.0f, 0.0f, 8.0f));
    WallBetween(glm::vec3(2.0f, 1.0f, 0.0f), glm::vec3(2.0f, 1.0f, 8.0f), 0.5f);
    SetTarget(agent, player);
    Frame();
    const std::vector<std::pair<std::string, json>> conditions = {
        {"CheckBossShowing", {}},
        {"CheckCD", {{"EnterTime", {{"link", "EnterTime"}}}}},
        {"CheckCooldown", {}},
        {"CheckCover", {{"CheckTarget", true}, {"TargetMotor", Target}, {"IsExcludeCoverOffset", true}}},
        {"CheckDistancePlayer", {{"CheckDis", 20.0f}}},
        {"CheckFiredCount", {{"FireCount", 3}}},
        {"CheckHealth", {{"LossOfBlood", true}}},
        {"CheckHitFriend", {}},
        {"CheckInPlayerFoundMode", {}},
        {"CheckInSight", {{"TargetMotor", Target}, {"CheckObstructed", true}}},
        {"CheckLightTarget", {{"lightEP", "ef_00"}}},
        {"CheckMagEmpty", {}},
        {"CheckOwnedTarget", {{"TargetMotor", Target}}},
        {"CheckRadius", {{"Radius", 15.0f}, {"FindType", 3}}},
        {"CheckSeeTarget", {{"TargetMotor", Target}}},
        {"CheckSeeTargetWithAngleDistance", {{"TargetMotor", Target}, {"CheckRayCast", true}}},
        {"CheckSlave", {{"CheckTarget", true}, {"TargetMotor", Target}}},
        {"CheckSpeed", {}},
        {"CheckTargetAim", {{"TargetMotor", Target}}},
        {"CheckTargetIsPlayer", {{"TargetMotor", Target}}},
        {"CheckTransparent", {}},
    };
    // Guards the table itself: a condition dropped from it would otherwise go unmeasured without
    // any failure.
    ASSERT_EQ(conditions.size(), 21u);
    std::vector<engine::GraphOwner*> owners;
    for (const auto& [type, settings] : conditions) {
        // The condition is the graph's root: each tick checks it once.
        const json graph = {
            {"kind", "BehaviourTree"},
            {"repeat", true},
            {"blackboard", {{"Target", {{"type", "CharacterMotor"}}}, {"EnterTime", {{"type", "float"}}}}},
            {"root", {{"type", type}, {"settings", settings.is_null() ? json::object() : settings}}}};
        // A graph that loads with problems might not run its condition at all, and would then pass
        // the allocation test for nothing.
        ASSERT_TRUE(engine::GraphLibrary::Validate(graph, type).empty()) << type;
        owners.push_back(RunGraph(agent, graph));
    }
    auto tickAll = [&] {
        // Ticks the graphs directly instead of running a frame, so the count covers the conditions
        // and their graphs and not the rest of the engine.
        for (engine::GraphOwner* owner : owners) owner->Tick();
    };
    // A round before the counter is read, so that buffers and other things set up on first use are
    // not counted. The ten rounds that follow make 210 checks.
    tickAll();
    const uint64_t before = benchsupport::AllocationCount();
    for (int i = 0; i < 10; ++i) tickAll();
    EXPECT_EQ(benchsupport::AllocationCount() - before, 0u);
}

TEST_F(ConditionTasksTest, LabelsShowTheNodesSettings) {
    // Creates the task by name and fills it from the settings as a graph load would, but binds no
    // agent. Labels that show live values therefore give their resting form, such as 0 shots or
    // None.
    auto label = [](const std::string& type, const json& settings) {
        std::unique_ptr<engine::Task> task = engine::TaskRegistry::Create(type);
        std::vector<std::string> problems;
        engine::TaskFields reader(&settings, &problems, "");
        task->Fields(reader);
        EXPECT_TRUE(problems.empty()) << type;
        return task->Label();
    };
    EXPECT_EQ(label("CheckCooldown", json::object()), "Check CD: 3");
    EXPECT_EQ(label("CheckCooldown", {{"CooldownTime", 0.5f}}), "Check CD: 0.5");
    EXPECT_EQ(label("CheckFiredCount", {{"FireCount", 4}}), "FireCount: 0 ELesser 4");
    // A comparison outside the six has no name, so the label shows the bare number.
    EXPECT_EQ(label("CheckFiredCount", {{"FireCount", 4}, {"CompareType", 7}}), "FireCount: 0 7 4");
    EXPECT_EQ(label("CheckHealth", json::object()), "HP: Curt ELesser 0.5");
    EXPECT_EQ(label("CheckHealth", {{"LossOfBlood", true}, {"Threshold", 0.3f}, {"CompareType", 1}}),
              "HP: Loss EGreater 0.3");
    // The gap between the two spaces is where the word Target goes when the target's slaves are
    // counted.
    EXPECT_EQ(label("CheckSlave", json::object()), "Check  Slave: 0");
    EXPECT_EQ(label("CheckSlave", {{"CheckTarget", true}, {"SlaveCount", 2}}), "Check Target Slave: 2");
    EXPECT_EQ(label("CheckTargetAim", json::object()), "Aim None");
    EXPECT_EQ(label("CheckSpeed", json::object()), "Speed == 0");
    EXPECT_EQ(label("CheckSpeed", {{"checkType", 3}, {"value", 1.5f}}), "Speed >= 1.5");
    // A linked value is shown as the variable's name after a dollar sign, since the number is not
    // known until the graph runs.
    EXPECT_EQ(label("CheckSpeed", {{"checkType", 4}, {"value", {{"link", "Limit"}}}}), "Speed <= $Limit");
    EXPECT_EQ(label("CheckDistancePlayer", json::object()), "Distance 0");

    // With an agent: its shots, the last distance measured, the name of whom the target aims at.
    CharacterMotor* agent = Agent();
    CharacterMotor* player = Player(glm::vec3(0.0f, 0.0f, 2.5f));
    Frame();
    agent->FiredCount = 2;
    Bound<CheckFiredCount> fired;
    fired.Bind(*agent->GetNode());
    EXPECT_EQ(fired.Label(), "FireCount: 2 ELesser 0");
    Bound<CheckDistancePlayer> distance;
    distance.Bind(*agent->GetNode());
    // No graph drives this task, so OnAwake has to be called by hand before the first check.
    distance.OnAwake();
    // The check fails, yet the measured 2.5 is kept, and the label shows it in place of the 0 seen
    // before any check.
    EXPECT_FALSE(distance.Check());
    EXPECT_EQ(distance.Label(), "Distance 2.5");
    player->Actor()->CurrentAimActor = agent->Actor();
    SetTarget(agent, player);
    Bound<CheckTargetAim> aim;
    const json settings = {{"TargetMotor", Target}};
    std::vector<std::string> problems;
    engine::TaskFields reader(&settings, &problems, "");
    aim.Fields(reader);
    // The fields are read twice: first from the settings, which name the linked variable, then
    // against the agent's blackboard, which ties that link to the stored target. Without the
    // second pass the label would have no target to ask.
    engine::TaskFields binder(agent->CommonBlackboard.Get(), &problems, "");
    aim.Fields(binder);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(aim.Label(), "Aim " + agent->GetNode()->Name());
}

}  // namespace
}  // namespace game::test
