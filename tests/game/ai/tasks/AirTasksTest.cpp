// The helicopter's tasks over flat ground: the sweep of AirFire, the ground marker of AirAim, the runs
// that need a target, and the engine force TakeFlight adds.

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <set>
#include <string>
#include <vector>

#include "bench/support/AllocationCount.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/core/GamePoolManager.h"
#include "game/core/Layers.h"
#include "tests/game/ai/HelicopterFixture.h"

namespace game::test {
namespace {

using nlohmann::json;

// Given as a parameter's value, this ties the parameter to the graph variable "Target" instead of
// storing a value in the task.
const json kTarget = {{"link", "Target"}};
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

/// Helicopters held in the air where they are put (kinematic, the flight switched off), so what the
/// tasks aim at can be read in the world's frame.
class AirTasksTest : public HelicopterFixture {
protected:
    // Switching the controller off stops its own flight, yet a task can still call it. That is why
    // the tests below can read hMove() and Input() on a helicopter that stays where it was put.
    HelicopterController* Hovering(glm::vec3 position) {
        HelicopterController* h = Helicopter(position);
        h->HelicopterModel.Get()->SetIsKinematic(true);
        h->SetEnabled(false);
        return h;
    }

    /// The flat angle, about the helicopter, from one aim point to another (degrees, clockwise positive).
    static float SweepAngle(HelicopterController* h, glm::vec3 from, glm::vec3 to) {
        const glm::vec3 p = h->GetNode()->Position();
        // Both directions are flattened before they are measured. The helicopter hangs 10 up, so
        // without this the downward slope would enter the angle and the degrees would no longer
        // match a turn about the vertical.
        glm::vec3 a = from - p, b = to - p;
        a.y = b.y = 0.0f;
        return engine::Mathf::SignedAngle(a, b, kUp);
    }
};

// Runs the same sweep under eight seeds. Each run checks the start, the rate and the steady
// direction, and the set of signs then shows that the seeds do not all pick the same side.
TEST_F(AirTasksTest, AirFireSweepsThirtyDegreesASecondFromItsStartToOneSideOrTheOtherAtRandom) {
    CharacterMotor* player = Player(glm::vec3(0.0f, 0.0f, 20.0f));
    std::set<int> signs;
    float x = 0.0f;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        // Each seed gets its own helicopter, 60 further along x, so the outcomes and aim of one
        // run do not mix with those of the next.
        HelicopterController* h = Hovering(glm::vec3(x += 60.0f, 10.0f, 0.0f));
        CharacterMotor* m = MotorOf(h);
        SetTarget(m, player);
        Frame();
        // The aim is read before the task exists, as the zero from which the later angles are
        // measured.
        const glm::vec3 start = m->AimTarget();
        // Seeded right before the run is set up, so that the random side depends on this seed and
        // not on draws made while spawning.
        engine::Random::Seed(seed);
        // Equal bounds fix the random duration at 2 seconds. A sweep of 60 degrees over 2 seconds
        // gives the 30 degrees a second checked below.
        RunTask(m, "AirFire",
                {{"TargetMotor", kTarget},
                 {"AimTarget", false},
                 {"PingPongFire", true},
                 {"PingPongAngle", 60},
                 {"DurationMin", 2},
                 {"DurationMax", 2}});
        Frame();
        const float t0 = TaskRules::Now();
        // The sweep starts at the aim point it found, not half a sweep to one side of it.
        EXPECT_LT(std::abs(SweepAngle(h, start, m->AimTarget())), 1.0f);
        Frame(60);
        const float elapsed = TaskRules::Now() - t0;
        const float angle = SweepAngle(h, start, m->AimTarget());
        // The clock starts after the first tick, which may already have turned the aim a little.
        // The added 0.5 degrees is what 30 degrees a second covers in a sixtieth of a second.
        EXPECT_NEAR(std::abs(angle), 30.0f * elapsed + 0.5f, 1.0f);
        Frame(30);
        const float later = SweepAngle(h, start, m->AimTarget());
        // At least 10 more degrees to the same side: a sweep that turned back, or stood still
        // after the first check, would fail here or on the sign below.
        EXPECT_GT(std::abs(later), std::abs(angle) + 10.0f) << "keeps turning the same way";
        EXPECT_EQ(later > 0.0f, angle > 0.0f);
        signs.insert(angle > 0.0f ? 1 : -1);
        // With the 91 frames before them, these carry the run past its 2 seconds, so the end and
        // the cleared input can be read.
        Frame(40);
        EXPECT_EQ(Ends(m), "S");
        EXPECT_EQ(h->Input(), glm::vec2(0.0f)) << "the hover is handed back at the end";
    }
    EXPECT_EQ(signs.size(), 2u) << "both directions over the seeded runs";
}

// The target stands 40 ahead, twice the distance from which the hover closes in at full input, so
// hMove() must reach 1 while the run lasts and drop to 0 with its end.
TEST_F(AirTasksTest, AirFireAtTheTargetHoversTowardItAndFiresUntilItsTimeIsUp) {
    CharacterMotor* player = Player(glm::vec3(0.0f, 0.0f, 40.0f));
    HelicopterController* h = Hovering(glm::vec3(0.0f, 10.0f, 0.0f));
    CharacterMotor* m = MotorOf(h);
    SetTarget(m, player);
    Frame();
    const int before = GunOf(m, "Rifle")->LoadedBullets;
    RunTask(m, "AirFire", {{"TargetMotor", kTarget}, {"DurationMin", 1}, {"DurationMax", 1}});
    Frame(20);
    EXPECT_FLOAT_EQ(h->hMove(), 1.0f) << "40 away, beyond MaxDistance 20";
    // Read while the run is still going. The exact number of shots is left open, since it depends
    // on the gun's own timing.
    EXPECT_LT(GunOf(m, "Rifle")->LoadedBullets, before);
    Frame(50);
    EXPECT_EQ(Ends(m), "S");
    EXPECT_EQ(h->Input(), glm::vec2(0.0f));
}

// No character is put into the target variable here. Each failing case has a reason to need one:
// the check itself, the aim, the throw, or the start point of the sweep.
TEST_F(AirTasksTest, AirFireFailsOnATargetItWouldReadEvenWithCheckTargetOff) {
    struct Case {
        const char* name;
        json settings;
        std::string ends;
    };
    const Case cases[] = {
        {"checked", {{"DurationMin", 1}, {"DurationMax", 1}}, "F"},
        {"aiming at the target", {{"CheckTarget", false}, {"DurationMin", 1}, {"DurationMax", 1}}, "F"},
        {"throwing at the target", {{"CheckTarget", false}, {"AimTarget", false}, {"IsGrenade", true}}, "F"},
        {"sweeping from the target",
         {{"CheckTarget", false},
          {"AimTarget", false},
          {"UseEnemyPosPingPong", true},
          {"PingPongFire", true}},
         "F"},
        // Control: firing at a fixed point needs no target.
        {"at a fixed point", {{"CheckTarget", false}, {"AimTarget", false}}, "S"},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        HelicopterController* h = Hovering(glm::vec3(x += 30.0f, 10.0f, 0.0f));
        CharacterMotor* m = MotorOf(h);
        json settings = c.settings;
        // Added to a copy, because the cases are const. The parameter is linked in every case, so
        // a failure comes from the empty variable and not from an unset parameter.
        settings["TargetMotor"] = kTarget;
        RunTask(m, "AirFire", settings);
        // Five frames are enough even for the control case: it sets no duration and so ends by
        // itself almost at once.
        Frame(5);
        EXPECT_EQ(Ends(m), c.ends) << c.name;
    }
}

/// Marks the ground marker's copies, so a test finds the one a task spawned.
class MarkerProbe : public engine::ComponentOf<MarkerProbe> {
public:
    // Static because the copies are made from a template and the test holds no pointer to them. It
    // outlives a single test, so SetUp has to empty it.
    static inline std::vector<engine::Handle<engine::Node>> spawned;
    // Runs on each enabling, not just on creation, so a node that the pool hands out twice is
    // listed twice. Tests that count markers must compare the nodes, not the length of the list.
    void OnEnable() override { spawned.emplace_back(GetNode()); }
};

/// AirAim on a helicopter 10 up with the player 12 ahead behind a wall that the gun line meets.
class AirAimTest : public AirTasksTest {
protected:
    void SetUp() override {
        AirTasksTest::SetUp();
        MarkerProbe::spawned.clear();
        // Registered before any task runs, so that "Test/Marker" can be found by name. The probe
        // is its only component, as the tests need just its position, scale and active state.
        engine::TemplateLibrary::RegisterTemplate(
            "Test/Marker", [](engine::Node& root) { root.AddComponent<MarkerProbe>(); });
        // The wall is 0.5 deep around z 10, so its near face lies at 10 - 0.25 = 9.75. It is 5
        // high, and the line from the gun down to the player's head meets it below the top.
        Box("Wall", glm::vec3(0.0f, 2.5f, 10.0f), glm::vec3(6.0f, 5.0f, 0.5f));
        player = Player(glm::vec3(0.0f, 0.0f, 12.0f));
        h = Hovering(glm::vec3(0.0f, 10.0f, 0.0f));
        m = MotorOf(h);
        SetTarget(m, player);
        Frame();
    }

    // The marker enabled last, or null while none has been enabled.
    static engine::Node* Marker() {
        return MarkerProbe::spawned.empty() ? nullptr : MarkerProbe::spawned.back().Get();
    }

    CharacterMotor* player = nullptr;
    HelicopterController* h = nullptr;
    CharacterMotor* m = nullptr;
};

// Finds the marker's expected place on its own, by casting the same line from the gun to the aim,
// and compares it with where the task put the marker.
TEST_F(AirAimTest, TheMarkerFloatsATenthAboveWhereTheGunLineMeetsTheSceneAndGoesAtTheEnd) {
    RunTask(m, "AirAim",
            {{"TargetMotor", kTarget},
             {"DurationMin", 1},
             {"DurationMax", 1},
             {"TargetPreview", "Test/Marker"},
             {"TargetRadius", 2.5}});
    Frame(10);
    engine::Node* marker = Marker();
    // A set of nodes, since one marker enabled again would appear twice in the list. A marker
    // spawned per tick would leave about ten different nodes here.
    std::set<engine::Node*> distinct;
    for (const auto& spawned : MarkerProbe::spawned) distinct.insert(spawned.Get());
    EXPECT_EQ(distinct.size(), 1u) << "one marker, moved along";
    // The run must still be going, otherwise the marker would already be hidden and the checks
    // below would mean nothing.
    ASSERT_EQ(Ends(m), "");
    const glm::vec3 from = m->GunOrigin();
    const glm::vec3 to = m->AimTarget();
    EXPECT_LT(glm::distance(to, player->HeadPosition()), 0.05f) << "the aim is on the head";
    engine::RaycastHit hit;
    // The ray stops at the aim point, looks at the scene layers alone and passes through triggers,
    // so neither the characters nor a trigger volume can stand in for the wall.
    ASSERT_TRUE(engine::Physics::Raycast(from, glm::normalize(to - from), hit, glm::distance(from, to),
                                         static_cast<uint32_t>(Layers::Get().SceneLayerMasks),
                                         engine::QueryTriggers::Ignore));
    EXPECT_NEAR(hit.point.z, 9.75f, 0.01f) << "the wall's face";
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->ActiveInHierarchy());
    EXPECT_LT(glm::distance(marker->Position(), hit.point + glm::vec3(0.0f, 0.1f, 0.0f)), 0.02f);
    // TargetRadius is used directly as a scale on all three axes.
    EXPECT_EQ(marker->LocalScale(), glm::vec3(2.5f));
    EXPECT_FLOAT_EQ(h->hMove(), 0.0f) << "12 away is within KeepDistance 15";
    Frame(60);
    EXPECT_EQ(Ends(m), "S");
    EXPECT_FALSE(marker->ActiveInHierarchy()) << "back in the pool";
}

TEST_F(AirAimTest, WithoutAMarkerTemplateNoneIsShownAndAMissingOneIsReportedOnce) {
    RunTask(m, "AirAim", {{"TargetMotor", kTarget}, {"DurationMin", 0.2}, {"DurationMax", 0.2}});
    Frame(20);
    EXPECT_EQ(Ends(m), "S");
    EXPECT_EQ(Marker(), nullptr);

    // Opened after the first run, so it hears only the helicopter whose template name is unknown.
    engine::LogCapture log;
    json graph = TaskGraph("AirAim", {{"TargetMotor", kTarget},
                                      {"DurationMin", 0.2},
                                      {"DurationMax", 0.2},
                                      {"TargetPreview", "Test/NoSuchMarker"}});
    // Repeating makes the task start several times within the 40 frames. With a single run, one
    // report would not show that later runs stay quiet.
    graph["repeat"] = true;
    HelicopterController* other = Hovering(glm::vec3(5.0f, 10.0f, 0.0f));
    SetTarget(MotorOf(other), player);
    RunGraph(MotorOf(other), graph);
    Frame(40);
    EXPECT_GE(Ends(MotorOf(other)).size(), 2u) << "aims on without it";
    EXPECT_EQ(Marker(), nullptr);
    size_t reports = 0;
    for (const engine::LogLine& line : log.Lines())
        if (line.text.find("AirAim: no effect template 'Test/NoSuchMarker'") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1u);
}

TEST_F(AirAimTest, AirAimFailsOnALostTargetOrADeadHelicopterAndZeroesOnlyTheForwardInput) {
    RunTask(m, "AirAim", {{"TargetMotor", kTarget}, {"DurationMin", 5}, {"DurationMax", 5}});
    Frame(5);
    // Gives the helicopter both inputs by hand: the point is about 57 away on the flat, far beyond
    // 20, and 45 degrees to the side. The aim's end must clear the forward part and leave the
    // turn.
    h->AimTarget(glm::vec3(40.0f, 0.0f, 40.0f), 15.0f, 20.0f);
    ASSERT_GT(h->hMove(), 0.0f);
    SetTarget(m, nullptr);
    Frame(2);
    EXPECT_EQ(Ends(m), "F");
    EXPECT_EQ(h->hMove(), 0.0f);
    EXPECT_NE(h->Input().x, 0.0f) << "the turn input stays: only the fire hands the hover back";

    HelicopterController* dying = Hovering(glm::vec3(30.0f, 10.0f, 0.0f));
    SetTarget(MotorOf(dying), player);
    RunTask(MotorOf(dying), "AirAim", {{"TargetMotor", kTarget}, {"DurationMin", 5}, {"DurationMax", 5}});
    Frame(3);
    // The target stays valid here, so the failure can only come from the helicopter's own death.
    MotorOf(dying)->IsAlive = false;
    Frame(3);
    EXPECT_EQ(Ends(MotorOf(dying)), "F");
}

// The height is added to the force already there: 8 + 9.84 = 17.84, then 17.84 + 9.84 = 27.68. The
// second run leaves Speed out and still adds the same amount.
TEST_F(AirTasksTest, TakeFlightAddsItsHeightToTheEngineForceAtEveryRun) {
    HelicopterController* h = Hovering(glm::vec3(0.0f, 10.0f, 0.0f));
    h->SetEngineForce(8.0f);
    CharacterMotor* m = MotorOf(h);
    RunTask(m, "TakeFlight", {{"Height", 9.84}, {"Speed", 50}});
    Frame();
    EXPECT_EQ(Ends(m), "S");
    EXPECT_NEAR(h->EngineForce(), 17.84f, 1e-4f);
    // The engine sound follows the force, with a pitch of force / 40.
    EXPECT_NEAR(Sound(h)->Pitch(), 17.84f / 40.0f, 1e-4f);
    RunTask(m, "TakeFlight", {{"Height", 9.84}});
    Frame();
    EXPECT_EQ(Ends(m), "SS");
    EXPECT_NEAR(h->EngineForce(), 27.68f, 1e-4f) << "a second run climbs again";
}

TEST_F(AirAimTest, SteadyTicksOfTheAirTasksAllocateNothing) {
    std::vector<engine::GraphOwner*> owners;
    owners.push_back(RunTask(m, "AirAim",
                             {{"TargetMotor", kTarget},
                              {"DurationMin", 10},
                              {"DurationMax", 10},
                              {"FireTipType", 2},
                              {"TargetPreview", "Test/Marker"}}));
    const json fires[] = {
        {{"TargetMotor", kTarget}, {"DurationMin", 10}, {"DurationMax", 10}},
        {{"TargetMotor", kTarget},
         {"DurationMin", 10},
         {"DurationMax", 10},
         {"AimTarget", false},
         {"PingPongFire", true}},
    };
    float x = 0.0f;
    for (const json& settings : fires) {
        HelicopterController* other = Hovering(glm::vec3(x += 10.0f, 10.0f, 0.0f));
        SetTarget(MotorOf(other), player);
        owners.push_back(RunTask(MotorOf(other), "AirFire", settings));
    }
    // The first ticks may allocate, for instance when the marker is spawned, so they are run
    // before counting starts.
    Frame(3);
    ASSERT_NE(Marker(), nullptr);
    const uint64_t before = benchsupport::AllocationCount();
    // Ticks the graphs directly instead of running whole frames, so that the count holds the
    // tasks' own work and not that of physics or animation.
    for (int i = 0; i < 10; ++i)
        for (engine::GraphOwner* owner : owners) owner->Tick();
    EXPECT_EQ(benchsupport::AllocationCount() - before, 0u);
    // A graph that had ended would tick without allocating and make the count meaningless, so each
    // must still be running.
    for (engine::GraphOwner* owner : owners) EXPECT_TRUE(owner->IsRunning());
}

// Leaves a raised force (8 + 10 = 18) and a non-zero input on a helicopter, sends it through the
// pool and expects both to be reset.
TEST_F(AirTasksTest, AHelicopterBackFromThePoolFliesWithItsTemplatesEngineForce) {
    HelicopterController* h = Helicopter(glm::vec3(0.0f, 0.0f, 0.0f), 8.0f);
    CharacterMotor* m = MotorOf(h);
    RunTask(m, "TakeFlight", {{"Height", 10}});
    Frame(30);
    ASSERT_NEAR(h->EngineForce(), 18.0f, 1e-4f);
    h->AimTarget(glm::vec3(50.0f, 0.0f, 50.0f), 15.0f, 20.0f);
    engine::Node* node = h->GetNode();
    GamePoolManager::Instance().Despawn(node);
    Frame();
    engine::Node* back = GamePoolManager::Instance().Spawn("Test/Helicopter", glm::vec3(0.0f),
                                                           glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    ASSERT_NE(back, nullptr);
    HelicopterController* again = back->GetComponent<HelicopterController>();
    // Without this the test could pass on a new copy, which has the template's force anyway and
    // would prove nothing about the reset.
    ASSERT_EQ(again, h) << "the pool hands the same copy back";
    EXPECT_FLOAT_EQ(again->EngineForce(), 8.0f);
    EXPECT_EQ(again->Input(), glm::vec2(0.0f));
}

}  // namespace
}  // namespace game::test
