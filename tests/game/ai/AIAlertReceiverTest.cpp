// Hearing: a hostile noise of another side wakes an AI character (its actor is alerted, its graphs hear
// "OnAlert"), and an alerted character's sight reads the markers' alerted values.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/ai/GraphOwner.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/AIAlertReceiver.h"
#include "game/ai/AISight.h"
#include "game/ai/DarkZone.h"
#include "game/ai/tasks/TaskRules.h"
#include "game/combat/AIListener.h"
#include "game/combat/Alerts.h"
#include "game/combat/Gun.h"
#include "game/combat/GunAlerts.h"
#include "tests/game/ai/tasks/TaskFixture.h"

namespace game::test {
namespace {

/// Counts the "OnHeardAlert" messages the graphs send when they see "OnAlert".
class HeardAlerts : public engine::ComponentOf<HeardAlerts> {
public:
    int count = 0;
    HeardAlerts() { RegisterMessage("OnHeardAlert", &HeardAlerts::OnHeardAlert); }
    void OnHeardAlert() { ++count; }
};

class AIAlertReceiverTest : public TaskFixture {
protected:
    void SetUp() override {
        TaskFixture::SetUp();
        // The receiver comes before the listener, which finds it when it wakes.
        RegisterMover("Test/Hearer", controller, [](engine::Node& root) {
            root.AddComponent<AIMovement>();
            root.AddComponent<AIAlertReceiver>();
            root.AddComponent<AIListener>();
            root.AddComponent<AISight>()->Distance = 30.0f;
            root.AddComponent<HeardAlerts>();
        });
    }

    /// An enemy-side hearer whose behaviour tree and state-machine slot each run a graph that reports
    /// "OnAlert" through CheckEvent, as the shipped graphs wake on it.
    CharacterMotor* Hearer(glm::vec3 position, int side = 2) {
        CharacterMotor* motor = Spawn(position, "Test/Hearer");
        motor->Actor()->GroupId = Layers::GroupEnemyId;
        motor->Actor()->Side = side;
        const nlohmann::json graph = {
            {"kind", "BehaviourTree"},
            {"repeat", true},
            {"root",
             {{"type", "Sequence"},
              {"children",
               {{{"type", "CheckEvent"}, {"settings", {{"event", "OnAlert"}}}},
                {{"type", "SendMessage"}, {"settings", {{"message", "OnHeardAlert"}}}}}}}}};
        motor->BTOs.emplace_back(RunGraph(motor, graph));
        motor->FSMOs.emplace_back(RunGraph(motor, graph));
        return motor;
    }

    static int Heard(CharacterMotor* motor) { return motor->GetNode()->GetComponent<HeardAlerts>()->count; }

    /// A gun in the character's hands with the shipped gun alerts (a shot carries 20).
    static GunAlerts* GunOf(CharacterMotor* motor) {
        engine::Node* item = engine::Node::Create("Rifle", motor->GetNode());
        item->SetLocalPosition(glm::vec3(0.2f, 1.4f, 0.3f));
        auto* gun = item->AddComponent<Gun>();
        gun->Character = motor;
        return item->AddComponent<GunAlerts>();
    }
};

TEST_F(AIAlertReceiverTest, AShotOfTheOtherSideWakesTheCharacterAndItsGraphs) {
    CharacterMotor* hearer = Hearer(glm::vec3(0.0f));
    CharacterMotor* player = Player(glm::vec3(0.0f, 0.0f, 12.0f));
    GunAlerts* shots = GunOf(player);
    Frame(3);
    ASSERT_FALSE(hearer->Actor()->IsAlerted());
    ASSERT_EQ(Heard(hearer), 0);

    shots->OnFire(0.0f);
    EXPECT_TRUE(hearer->Actor()->IsAlerted());
    Frame(3);
    // Both graphs (the tree's and the state machine's slot) saw the event once.
    EXPECT_EQ(Heard(hearer), 2);
}

struct NoiseCase {
    const char* name;
    int shooterSide;  // 0: no actor is credited with the noise
    bool hostile;
    float distance;  // from the hearer
    bool hearerDead;
    bool wakes;
};

class AIAlertNoiseTest : public AIAlertReceiverTest, public ::testing::WithParamInterface<NoiseCase> {};

TEST_P(AIAlertNoiseTest, OnlyHostileNoiseOfAnotherSideInEarshotWakes) {
    const NoiseCase& c = GetParam();
    CharacterMotor* hearer = Hearer(glm::vec3(0.0f));
    CharacterMotor* shooter = c.shooterSide ? Agent(glm::vec3(0.0f, 0.0f, c.distance)) : nullptr;
    if (shooter) shooter->Actor()->Side = c.shooterSide;
    Frame(3);
    if (c.hearerDead) {
        hearer->ForceDead();
        Frame(1);
    }
    Alerts::Broadcast(glm::vec3(0.0f, 1.0f, c.distance), 20.0f, c.hostile,
                      shooter ? shooter->Actor() : nullptr, true);
    Frame(3);
    EXPECT_EQ(hearer->Actor()->IsAlerted(), c.wakes);
    EXPECT_EQ(Heard(hearer), c.wakes ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Noises, AIAlertNoiseTest,
                         ::testing::Values(NoiseCase{"EnemyShot", 1, true, 10.0f, false, true},
                                           NoiseCase{"OwnSideShot", 2, true, 10.0f, false, false},
                                           NoiseCase{"NotHostile", 1, false, 10.0f, false, false},
                                           NoiseCase{"OutOfEarshot", 1, true, 25.0f, false, false},
                                           NoiseCase{"NobodyCredited", 0, true, 10.0f, false, true},
                                           NoiseCase{"DeadHearer", 1, true, 10.0f, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sight cap of the tasks: the task's distance, the AISight distance, and the darkness the character
// stands in, whose alerted value applies once the character heard a shot.
TEST_F(AIAlertReceiverTest, TheSightCapReadsTheSightDistanceTheDarknessAndTheAlert) {
    CharacterMotor* hearer = Hearer(glm::vec3(0.0f));
    CharacterMotor* walker = Agent(glm::vec3(3.0f, 0.0f, 0.0f));
    Frame(2);
    // Without an AISight the task's distance stands.
    EXPECT_FLOAT_EQ(TaskRules::SightDistance(*walker, 100.0f), 100.0f);
    EXPECT_FLOAT_EQ(TaskRules::SightDistance(*hearer, 100.0f), 30.0f);
    EXPECT_FLOAT_EQ(TaskRules::SightDistance(*hearer, 12.0f), 12.0f);

    engine::Node* area = engine::Node::Create("Dark");
    area->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    auto* dark = area->AddComponent<DarkZone>();
    dark->DefaultValue = 4.0f;
    dark->AlertValue = 10.0f;
    hearer->Actor()->OnEnterDarkness(dark);
    EXPECT_FLOAT_EQ(TaskRules::SightDistance(*hearer, 100.0f), 4.0f);
    Alerts::Broadcast(glm::vec3(0.0f, 1.0f, 5.0f), 20.0f, true, nullptr, true);
    EXPECT_FLOAT_EQ(TaskRules::SightDistance(*hearer, 100.0f), 10.0f);
    EXPECT_FLOAT_EQ(TaskRules::SightDistance(*hearer, 8.0f), 8.0f);
    // Smoke scales the sight distance itself.
    hearer->GetNode()->GetComponent<AISight>()->Distance = 6.0f;
    EXPECT_FLOAT_EQ(TaskRules::SightDistance(*hearer, 100.0f), 6.0f);
}

}  // namespace
}  // namespace game::test
