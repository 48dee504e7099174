/*
 * Runs three small tester components inside the frame loop of ScreensFixture: one fires bullets on
 * a pointer press, one logs collisions and one adds a scene. Each test builds its nodes, steps
 * frames, then looks at the root nodes of the active scene or at the captured log. Nothing happens
 * until Step is called, so the number of frames is part of what each test checks.
 */
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "ScreensFixture.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/Template.h"
#include "game/screens/AddForceTest.h"
#include "game/screens/AddSceneTest.h"
#include "game/screens/ColliderTest.h"

namespace game::test {
namespace {

using engine::Node;

using DeveloperToolsTest = ScreensFixture;

// Counts error lines whose whole text matches, so a search for "1" does not pick up longer lines
// that merely contain it.
int CountLines(const engine::LogCapture& log, const std::string& text) {
    int n = 0;
    for (const auto& line : log.Lines())
        n += line.level == engine::LogLevel::Error && line.text == text ? 1 : 0;
    return n;
}

TEST_F(DeveloperToolsTest, EachPointerPressFiresOneBulletFromTheOriginAlongTheTestersForward) {
    auto prototype = Node::CreateDetached("Bullet");
    prototype->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
    prototype->AddComponent<engine::RigidBody>()->SetUseGravity(false);
    auto bullet = std::make_shared<engine::Template>("Bullet", std::move(prototype));
    Node* gun = Node::Create("Gun");
    // Far enough from the origin, about 8.7 units, for the position check below to tell a bullet
    // spawned at the gun from one spawned at the origin.
    gun->SetPosition({5, 5, 5});
    gun->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));  // forward is +X
    auto* tester = gun->AddComponent<AddForceTest>();
    tester->Bullet = bullet;
    tester->Factor = 0.01f;

    engine::Input::InjectMouseDown(0);
    // Firing on the held state would leave three bullets here instead of one.
    Step(3);  // held: one press
    engine::Input::InjectMouseUp(0);
    // Gives the release a frame of its own before the button goes down again.
    Step();
    std::vector<Node*> bullets;
    for (Node* node : engine::SceneManager::Current()->ActiveScene()->RootNodes())
        if (node != gun) bullets.push_back(node);
    ASSERT_EQ(bullets.size(), 1u);
    glm::vec3 velocity = bullets[0]->GetComponent<engine::RigidBody>()->Velocity();
    EXPECT_GT(velocity.x, 0.01f) << "pushed along the tester's forward";
    EXPECT_NEAR(velocity.z, 0.0f, 1e-4f);
    EXPECT_LT(glm::length(bullets[0]->Position()), 1.0f) << "from the world origin";

    engine::Input::InjectMouseDown(0);
    Step();
    // The gun and two bullets.
    EXPECT_EQ(engine::SceneManager::Current()->ActiveScene()->RootCount(), 3);
}

TEST_F(DeveloperToolsTest, TheColliderTesterNamesWhatItHits) {
    engine::LogCapture log;
    Node* floor = Node::Create("Floor");
    floor->AddComponent<engine::BoxCollider>()->SetSize({10, 1, 10});
    Node* ball = Node::Create("Ball");
    ball->SetPosition({0, 1.2f, 0});
    ball->AddComponent<engine::SphereCollider>();
    ball->AddComponent<engine::RigidBody>();
    ball->AddComponent<ColliderTest>();
    // One second at the default frame length, time for the ball to fall and rest on the floor. The
    // single line expected below means that contact is logged when it begins, not on each frame it
    // lasts.
    Step(60);
    EXPECT_EQ(CountLines(log, "collision.gameObject: Floor"), 1);
}

TEST_F(DeveloperToolsTest, TheSceneTesterActivatesTheAddedSceneOnceLoadedAndLogsEveryFrame) {
    // Written before the tester is created, since the component loads this scene by name while the
    // frames run.
    Write("Scenes/Scenes_01", R"({"name": "Scenes_01", "nodes": [{"name": "Level"}]})");
    engine::LogCapture log;
    Node::Create("Tester")->AddComponent<AddSceneTest>();
    Step(5);
    EXPECT_EQ(engine::SceneManager::Current()->ActiveScene()->Name(), "Scenes_01");
    EXPECT_EQ(CountLines(log, "True"), 1);
    // One line for each of the five frames, while "True" appears once in the same run.
    EXPECT_EQ(CountLines(log, "1"), 5);
}

}  // namespace
}  // namespace game::test
