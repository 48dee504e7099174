#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/template/NodeReader.h"
#include "game/ai/AIWalkDirection.h"
#include "game/boot/GameplayComponentTypes.h"
#include "tests/game/actors/BattleFixture.h"

namespace game::test {
namespace {

glm::vec3 Heading(float degrees) {
    const float radians = degrees * 3.14159265f / 180.0f;
    return glm::vec3(std::sin(radians), 0.0f, std::cos(radians));
}

/// One walker (a soldier with its walking direction component) on the battle fixture.
class AIWalkDirectionTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        engine::TemplateLibrary::RegisterTemplate("Test/Walker", [](engine::Node& root) {
            root.AddComponent<engine::CapsuleCollider>();
            root.AddComponent<engine::RigidBody>()->SetIsKinematic(true);
            root.AddComponent<engine::Animator>();
            root.AddComponent<Actor>();
            root.AddComponent<CharacterHealth>();
            root.AddComponent<CharacterMotor>();
            root.AddComponent<AIWalkDirection>();
        });
        engine::Node* node = GamePoolManager::Instance().Spawn("Test/Walker", glm::vec3(2.0f, 0.0f, -1.0f),
                                                               glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        ASSERT_NE(node, nullptr);
        node->GetComponent<Actor>()->Init(PlainRecord());
        walker = node->GetComponent<AIWalkDirection>();
        motor = node->GetComponent<CharacterMotor>();
    }

    glm::vec3 Own() const { return walker->GetNode()->Position(); }

    /// Frames in which the motor is asked to walk along direction (the motor takes a wish in its late
    /// update, so the component sees the walk from the second frame on).
    void Walk(glm::vec3 direction, int frames) {
        for (int i = 0; i < frames; ++i) {
            motor->InputMovement(CharacterMovement(direction, 1.0f));
            Step();
        }
    }

    AIWalkDirection* walker = nullptr;
    CharacterMotor* motor = nullptr;
};

TEST_F(AIWalkDirectionTest, TheBodyFacesTheSnapNearestTheAimPointEarlierOnATie) {
    struct Case {
        float walk;    // walking direction's horizontal angle
        float aim;     // aim point's horizontal angle, seen from the walker
        float facing;  // the body target's horizontal angle
    };
    const Case cases[] = {
        {0, 0, 0},      // ahead
        {0, 90, 90},    // right
        {0, -90, -90},  // left
        {0, 180, 180},  // behind
        {0, 30, 0},
        {0, 100, 90},
        {0, -170, 180},
        {0, -120, -90},
        {0, 45, 0},       // forward and right tie: forward
        {0, -45, 0},      // forward and left tie: forward
        {0, 135, 90},     // right and backward tie: right
        {0, -135, -90},   // left and backward tie: left
        {90, 135, 90},    // turned walk: forward and right tie
        {90, -135, 180},  // right (180) and backward (270) tie: right
        {-90, 45, 0},     // right (0) and backward (90) tie: right
        {60, 60 + 181, 60 + 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "walk " << c.walk << " aim " << c.aim);
        walker->OnWalkDirection(Heading(c.walk));
        walker->SetBodyTarget(Own() + Heading(c.aim) * 3.0f, 5.0f);
        const glm::vec3 expected = Own() + Heading(c.facing) * 10.0f;
        EXPECT_LT(glm::distance(motor->BodyTarget(), expected), 1e-3f);
    }
}

TEST_F(AIWalkDirectionTest, SnapAnglesComeInTieOrder) {
    EXPECT_EQ(AIWalkDirection::ClosestSnap(0.0f, 45.0f), 0.0f);
    EXPECT_EQ(AIWalkDirection::ClosestSnap(0.0f, 135.0f), 90.0f);
    EXPECT_EQ(AIWalkDirection::ClosestSnap(0.0f, -135.0f), -90.0f);
    EXPECT_EQ(AIWalkDirection::ClosestSnap(170.0f, -10.0f), 180.0f);
}

TEST_F(AIWalkDirectionTest, WithoutAWalkingDirectionTheBodyAimsStraightAtThePoint) {
    const glm::vec3 point = Own() + glm::vec3(3.0f, 1.0f, 1.0f);
    walker->SetBodyTarget(point, 5.0f);
    EXPECT_EQ(motor->BodyTarget(), point);
    EXPECT_FALSE(walker->HasWalkDirection());
}

TEST_F(AIWalkDirectionTest, AWalkingCharacterLooksAlongTheAnnouncedDirection) {
    // The message as the movement sends it.
    walker->GetNode()->SendMessage("OnWalkDirection", Heading(90.0f));
    ASSERT_TRUE(walker->HasWalkDirection());
    Walk(Heading(90.0f), 3);
    ASSERT_TRUE(motor->IsMoving());
    EXPECT_LT(glm::distance(motor->BodyTarget(), Own() + Heading(90.0f) * 10.0f), 1e-3f);

    // A new direction is followed the next frame.
    walker->GetNode()->SendMessage("OnWalkDirection", Heading(-90.0f));
    Walk(Heading(-90.0f), 1);
    EXPECT_LT(glm::distance(motor->BodyTarget(), Own() + Heading(-90.0f) * 10.0f), 1e-3f);
}

TEST_F(AIWalkDirectionTest, NothingTurnsTheBodyWhileStandingDeadOrSuspended) {
    walker->OnWalkDirection(Heading(90.0f));
    // Standing: the motor's own body target (straight ahead) stays.
    Step(12);
    ASSERT_FALSE(motor->IsMoving());
    EXPECT_GT(glm::distance(motor->BodyTarget(), Own() + Heading(90.0f) * 10.0f), 1.0f);

    // Suspended: a walking character keeps the body target it had, whatever is announced meanwhile.
    Walk(Heading(90.0f), 3);
    const glm::vec3 before = motor->BodyTarget();
    ASSERT_LT(glm::distance(before, Own() + Heading(90.0f) * 10.0f), 1e-3f);
    world->IsSuspended = true;
    walker->OnWalkDirection(Heading(180.0f));
    Walk(Heading(180.0f), 3);
    EXPECT_GT(glm::distance(motor->BodyTarget(), Own() + Heading(180.0f) * 10.0f), 1.0f);
    world->IsSuspended = false;
    Walk(Heading(180.0f), 2);
    EXPECT_LT(glm::distance(motor->BodyTarget(), Own() + Heading(180.0f) * 10.0f), 1e-3f);

    // Dead: nothing either.
    motor->IsAlive = false;
    walker->OnWalkDirection(Heading(0.0f));
    Walk(Heading(0.0f), 12);
    EXPECT_GT(glm::distance(motor->BodyTarget(), Own() + Heading(0.0f) * 10.0f), 1.0f);
}

TEST(AIWalkDirectionLoad, ReadsSpeedByNameAndKeepsTheDefaultForANegativeOne) {
    GameplayComponentTypes::Register();
    {
        auto prototype = engine::NodeReader::Read(
            nlohmann::json::parse(R"({"components": [{"type": "AIWalkDirection", "Speed": 9}]})"), "Walker");
        ASSERT_TRUE(prototype);
        EXPECT_FLOAT_EQ(prototype->GetComponent<AIWalkDirection>()->Speed, 9.0f);
    }
    engine::LogCapture log;
    auto prototype = engine::NodeReader::Read(
        nlohmann::json::parse(R"({"components": [{"type": "AIWalkDirection", "Speed": -2}]})"),
        "Avatars/Walker");
    ASSERT_TRUE(prototype);
    EXPECT_FLOAT_EQ(prototype->GetComponent<AIWalkDirection>()->Speed, 6.0f);
    bool named = false;
    for (const engine::LogLine& line : log.Lines())
        named |= line.level == engine::LogLevel::Warning &&
                 line.text.find("Avatars/Walker") != std::string::npos &&
                 line.text.find("'Speed'") != std::string::npos;
    EXPECT_TRUE(named);
}

}  // namespace
}  // namespace game::test
