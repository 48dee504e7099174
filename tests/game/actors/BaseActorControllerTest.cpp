/*
 * Drives the controller that turns a navmesh agent's path into a movement wish, in a scratch app
 * stepped frame by frame. The agent plans, the controller reads its path, brakes near the goal and
 * faces the way, and the movement component carries the body, after which the agent is brought
 * back to where the body is. The tests cover bounded settings, the handover at creation, a missing
 * agent, braking and stopping, a full walk, pointer destinations and animator state reports. A
 * recording subclass stands in for game controllers, so the reports can be compared as plain
 * strings. Ground has to run before an agent is given a destination, because it builds the navmesh
 * the path is found on.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/GroundDetection.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/template/NodeReader.h"
#include "game/actors/ActorMovement.h"
#include "game/actors/BaseActorController.h"
#include "game/boot/GameplayComponentTypes.h"
#include "tests/game/ScratchApp.h"

namespace game {
namespace {

using engine::NavMeshAgent;
using engine::Node;

/// A controller that writes down the state reports of its base layer: "start Idle", "end Idle>Walk".
class StateLog : public engine::ComponentOf<StateLog, BaseActorController> {
public:
    // Kept in call order, so a test can check that the end of one state comes before the start of
    // the next.
    std::vector<std::string> reports;
    void UpdateAnimStartEvents(const engine::AnimatorStateInfo& info) override {
        reports.push_back("start " + Name(info));
    }
    // A looping state passes itself as both arguments, which reads as "end Idle>Idle".
    void UpdateAnimEndEvents(const engine::AnimatorStateInfo& curtInfo,
                             const engine::AnimatorStateInfo& nextInfo) override {
        reports.push_back("end " + Name(curtInfo) + ">" + Name(nextInfo));
    }
    // The state info is asked whether it matches a name, so the known names are tried in turn; a
    // state outside this list would show up as "?".
    static std::string Name(const engine::AnimatorStateInfo& info) {
        for (const char* name : {"Idle", "Walk", "Jump"})
            if (info.IsName(name)) return name;
        return "?";
    }
};

class BaseActorControllerTest : public ::testing::Test {
protected:
    // The member scratch is built before this body runs, so the app exists when the types are
    // registered, and both are ready before a test reads a template.
    BaseActorControllerTest() { GameplayComponentTypes::Register(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scratch.app->Step();
    }
    /// A 40 x 40 floor (top at 0) with its navmesh.
    void Ground() {
        Node* floor = Node::Create("floor");
        floor->SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
        // The surface has to be built as soon as it is added, without a frame in between, so the
        // floor and its collider must be there first.
        ASSERT_TRUE(Node::Create("navmesh")->AddComponent<engine::NavMeshSurface>()->IsBuilt());
    }
    /// A character: capsule, body, ground detection and movement (unless without), an agent (unless
    /// without) and the controller.
    StateLog* Character(glm::vec3 feet, bool withAgent = true, bool withMovement = true) {
        Node* node = Node::Create("hero");
        node->SetPosition(feet);
        if (withMovement) {
            auto* capsule = node->AddComponent<engine::CapsuleCollider>();
            // Raised by 1 so that the node's origin lies at the character's feet and not in the
            // middle of the capsule.
            capsule->SetCenter({0, 1, 0});
            node->AddComponent<engine::RigidBody>();
            node->AddComponent<engine::GroundDetection>();
            node->AddComponent<ActorMovement>();
        }
        if (withAgent) node->AddComponent<NavMeshAgent>();
        // Added last, because the controller looks for its agent and movement on creation; put
        // earlier, it would not find them yet.
        return node->AddComponent<StateLog>();
    }

    test::ScratchApp scratch;
};

// Runs each setter through its member pointer and reads the stored value back, then loads the same
// kind of out-of-range values from a template, so both ways in must apply the same limits.
TEST_F(BaseActorControllerTest, SettingsAreBoundedOnAssignmentFromCodeAndTemplates) {
    BaseActorController controller;
    struct Case {
        const char* name;
        void (BaseActorController::*set)(float);
        float (BaseActorController::*get)() const;
        float value;
        float stored;
    };
    // NaN compares false with everything, so a simple range check can let it through; the air
    // control has to turn it into 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {
             // A braking distance of 0 is raised to 0.0001, so the stored distance stays above
             // zero.
             Case{"braking distance", &BaseActorController::SetBrakingDistance,
                  &BaseActorController::brakingDistance, 0.0f, 0.0001f},
             Case{"air control", &BaseActorController::SetAirControl, &BaseActorController::airControl, 3.0f,
                  1.0f},
             Case{"air control", &BaseActorController::SetAirControl, &BaseActorController::airControl, -1.0f,
                  0.0f},
             Case{"air control", &BaseActorController::SetAirControl, &BaseActorController::airControl, nan,
                  0.0f},
             Case{"speed", &BaseActorController::SetSpeed, &BaseActorController::speed, -1.0f, 0.0f},
             Case{"angular speed", &BaseActorController::SetAngularSpeed, &BaseActorController::angularSpeed,
                  -90.0f, 0.0f},
             Case{"stopping distance", &BaseActorController::SetStoppingDistance,
                  &BaseActorController::stoppingDistance, -1.0f, 0.0f},
         }) {
        (controller.*c.set)(c.value);
        EXPECT_FLOAT_EQ((controller.*c.get)(), c.stored) << c.name << " set to " << c.value;
    }
    // Length 5 is cut to 1, while the 0.3 below is kept as it is: the direction is shortened when
    // too long but not stretched, so a partial wish stays partial.
    controller.SetMoveDirection(glm::vec3(3, 0, 4));
    EXPECT_NEAR(glm::length(controller.moveDirection()), 1.0f, 1e-6f);
    controller.SetMoveDirection(glm::vec3(0.3f, 0, 0));
    EXPECT_EQ(controller.moveDirection(), glm::vec3(0.3f, 0, 0));

    // Off the ground the acceleration is cut to the air control's share; nothing here sets isGrounded.
    controller.SetAcceleration(50.0f);
    controller.SetAirControl(0.2f);
    // 50 times 0.2 is 10. The getter works this out from the ground flag, so the stored 50 comes
    // back as soon as isGrounded is set.
    EXPECT_FLOAT_EQ(controller.acceleration(), 10.0f);
    controller.isGrounded = true;
    EXPECT_FLOAT_EQ(controller.acceleration(), 50.0f);

    // Capturing starts before the read, since the warning about groundMask is written while the
    // template is being read.
    engine::LogCapture log;
    auto description =
        nlohmann::json::parse(R"({"name": "Hero", "components": [{"type": "BaseActorController",
        "brakingDistance": 0, "airControl": 3, "speed": 7, "autoBraking": false, "groundMask": "floor"}]})");
    std::unique_ptr<Node> prototype = engine::NodeReader::Read(description, "Hero");
    ASSERT_TRUE(prototype);
    const BaseActorController* loaded = prototype->GetComponent<BaseActorController>();
    ASSERT_TRUE(loaded);
    EXPECT_FLOAT_EQ(loaded->brakingDistance(), 0.0001f);
    EXPECT_FLOAT_EQ(loaded->airControl(), 1.0f);
    EXPECT_FLOAT_EQ(loaded->speed(), 7.0f);
    EXPECT_FALSE(loaded->autoBraking());
    // The mask holds one bit per layer, so the default 1 means layer 0 alone. The bad field does
    // not stop the others from loading.
    EXPECT_EQ(loaded->groundMask, 1u) << "a wrong-typed field keeps its default";
    EXPECT_TRUE(log.Contains("groundMask", engine::LogLevel::Warning));
}

TEST_F(BaseActorControllerTest, CreationHandsTheAgentItsBrakingAndLeavesTheBodyToTheMovement) {
    Ground();
    // The agent's own flags are true here, so the false values read below can come from nothing
    // but the controller.
    auto description = nlohmann::json::parse(R"({"name": "Guard", "components": [
        {"type": "NavMeshAgent", "updatePosition": true, "updateRotation": true, "autoBraking": true},
        {"type": "BaseActorController", "stoppingDistance": 1.5, "autoBraking": false}]})");
    std::unique_ptr<Node> prototype = engine::NodeReader::Read(description, "Guard");
    Node* guard = engine::Object::Instantiate(*prototype);
    auto* agent = guard->GetComponent<NavMeshAgent>();
    auto* controller = guard->GetComponent<BaseActorController>();
    ASSERT_TRUE(agent && controller);
    // No frame has been stepped yet: the handover must be complete when Instantiate returns,
    // before the agent could move the node itself.
    EXPECT_FALSE(agent->AutoBraking());
    EXPECT_FLOAT_EQ(agent->StoppingDistance(), 1.5f);
    EXPECT_FALSE(agent->UpdatePosition());
    EXPECT_FALSE(agent->UpdateRotation());
    // After creation the setters pass a change straight on to the agent, again without waiting for
    // a frame.
    controller->SetStoppingDistance(0.5f);
    controller->SetAutoBraking(true);
    EXPECT_FLOAT_EQ(agent->StoppingDistance(), 0.5f);
    EXPECT_TRUE(agent->AutoBraking());
    EXPECT_EQ(controller->movement(), nullptr) << "none on this template";

    // The agent moves nothing itself: a path does not carry the node.
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    // Half a second with a valid path. With no movement component to carry the body and the
    // agent's position updates off, the node must stay at the origin.
    Step(30);
    EXPECT_NEAR(glm::length(guard->Position()), 0.0f, 1e-4f);
}

// A missing agent is reported once as an error on creation, after which the controller must stay
// harmless through its updates even when given a move direction.
TEST_F(BaseActorControllerTest, WithoutAnAgentItSaysSoAndDoesNothing) {
    Ground();
    engine::LogCapture log;
    StateLog* controller = Character({0, 0, 0}, false);
    EXPECT_TRUE(log.Contains("BaseActorController on 'hero' needs a NavMeshAgent on the same node",
                             engine::LogLevel::Error));
    controller->SetMoveDirection(glm::vec3(1, 0, 0));
    // The neutral ratio, as there is no path whose remaining distance could slow anything.
    EXPECT_EQ(controller->brakingRatio(), 1.0f);
    Step(30);
    EXPECT_NEAR(glm::length(controller->GetNode()->Position()), 0.0f, 0.02f);
    EXPECT_EQ(controller->GetNode()->Rotation(), engine::Quat::Identity()) << "no turn to the wish either";
}

TEST_F(BaseActorControllerTest, NearTheGoalTheWishBrakesAndWithinTheStoppingDistanceThePathEnds) {
    Ground();
    // Without a movement the node stays where it is, so the distances stay what the test set.
    StateLog* controller = Character({0, 0, 0}, true, false);
    NavMeshAgent* agent = controller->agent();
    Step();
    struct Case {
        float goal;
        bool autoBraking;
        float ratio;
    };
    // The ratio falls in line with the remaining distance: 1.5 left gives 0.75, which corresponds
    // to a braking distance of 2. At 6 it is capped at 1, and with braking off the distance does
    // not matter.
    for (const Case& c : {Case{1.5f, true, 0.75f}, Case{6.0f, true, 1.0f}, Case{1.5f, false, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << "goal " << c.goal << " braking " << c.autoBraking);
        controller->SetAutoBraking(c.autoBraking);
        ASSERT_TRUE(agent->SetDestination({c.goal, 0, 0}));
        Step(2);
        // The remaining distance means something once the path is no longer pending, so this is
        // asserted before the ratio is checked.
        ASSERT_FALSE(agent->PathPending());
        ASSERT_NEAR(agent->RemainingDistance(), c.goal, 0.02f);
        EXPECT_NEAR(controller->brakingRatio(), c.ratio, 0.02f);
        const glm::vec3 desired = controller->CalcDesiredVelocity();
        // At ratio 0.75 the speed of 5 becomes 3.75, along x since the goal lies straight that
        // way.
        EXPECT_NEAR(desired.x, 5.0f * c.ratio, 0.05f) << "the speed times the braking ratio";
        EXPECT_NEAR(desired.z, 0.0f, 0.05f);
        EXPECT_EQ(desired.y, 0.0f);
        EXPECT_TRUE(agent->HasPath());
    }
    // Within the stopping distance (1) the path is dropped and nothing is wished.
    controller->SetAutoBraking(true);
    ASSERT_TRUE(agent->SetDestination({0.8f, 0, 0}));
    Step(2);
    EXPECT_EQ(controller->CalcDesiredVelocity(), glm::vec3(0.0f));
    // The stored direction is cleared as well; a leftover one would keep the character walking
    // after its path is gone.
    EXPECT_EQ(controller->moveDirection(), glm::vec3(0.0f));
    EXPECT_FALSE(agent->HasPath());
    // Braking was switched on again above, so this 1 comes from the missing path: 0.8 over 2 would
    // otherwise give 0.4.
    EXPECT_EQ(controller->brakingRatio(), 1.0f) << "no path, no braking";
}

// The full chain on one character: the path gives the wish, the movement follows it, and the agent
// takes over the body's velocity and position. It is checked once under way and once after the
// stop.
TEST_F(BaseActorControllerTest, WalksToTheDestinationFacingTheWayAndKeepsTheAgentInStep) {
    Ground();
    StateLog* controller = Character({0, 0, 0});
    NavMeshAgent* agent = controller->agent();
    Node* node = controller->GetNode();
    Step();
    ASSERT_TRUE(agent->SetDestination({6, 0, 4}));
    // A third of a second: long enough to reach full speed and finish the turn, short enough to be
    // well away from the goal about 7.2 away.
    Step(20);
    // Under way: facing the goal, and the agent follows the body.
    const glm::vec3 way = glm::normalize(glm::vec3(6, 0, 4));
    EXPECT_GT(glm::dot(node->Forward(), way), 0.99f);
    EXPECT_FLOAT_EQ(agent->Speed(), 5.0f);
    EXPECT_FLOAT_EQ(agent->AngularSpeed(), 540.0f);
    // The acceleration of 50 times an air control of 0.2 gives 10, because isGrounded stays false
    // here.
    EXPECT_FLOAT_EQ(agent->Acceleration(), 10.0f) << "50 x the air control, nothing grounds the controller";
    EXPECT_NEAR(glm::distance(agent->Velocity(), controller->movement()->velocity), 0.0f, 1e-3f);
    // Just x and z are compared, as the agent rests on the navmesh surface, whose height may
    // differ a little from the body's.
    const glm::vec3 offMesh = agent->NextPosition() - node->Position();
    EXPECT_NEAR(glm::length(glm::vec2(offMesh.x, offMesh.z)), 0.0f, 1e-3f)
        << "on the mesh, the mesh's height";
    EXPECT_NEAR(glm::length(controller->movement()->velocity), 5.0f, 0.05f);

    // About 6.2 of the way is to be walked before the stopping distance, some 75 frames at speed
    // 5; the 140 in total leave room for speeding up and slowing down.
    Step(120);
    const float left = glm::distance(node->Position(), glm::vec3(6, 0, 4));
    EXPECT_LT(left, 1.05f) << "stopped at the stopping distance";
    // The lower bound catches a character that slides on past the stopping distance of 1 toward
    // the goal.
    EXPECT_GT(left, 0.9f);
    EXPECT_FALSE(agent->HasPath());
    EXPECT_LT(glm::length(controller->movement()->velocity), 1e-3f);
}

TEST_F(BaseActorControllerTest, HoldingFire2SendsTheAgentWhereThePointerMeetsTheGroundMask) {
    Ground();
    Node* raised = Node::Create("crate");  // its top at 1 on layer 5, over the clicked point
    raised->SetLayer(5);
    raised->SetPosition({4, 0.5f, 3});
    raised->AddComponent<engine::BoxCollider>();
    Node* eye = Node::Create("camera");
    eye->SetTag("MainCamera");
    // Looking straight down from a height of 20, so the pointer's ray meets both the crate and the
    // floor.
    eye->SetPositionAndRotation({0, 20, 0}, engine::Quat::Euler(90, 0, 0));
    engine::Camera* camera = eye->AddComponent<engine::Camera>();
    StateLog* controller = Character({0, 0, 0}, true, false);
    NavMeshAgent* agent = controller->agent();
    Step();
    // The ray toward (4, 0, 3) passes height 1 at (3.8, 1, 2.85), which is on the crate's top. The
    // mask therefore decides which of the two surfaces is hit.
    const glm::vec3 screen = camera->WorldToScreenPoint({4, 0, 3});
    engine::Input::InjectMouseMove({screen.x, screen.y});
    Step();
    EXPECT_FALSE(agent->HasPath()) << "the pointer alone sends nothing";

    struct Case {
        uint32_t mask;
        float height;
    };
    // Mask 1 holds layer 0 and lets the ray through the crate to the floor; bit 5 holds the
    // crate's layer and ignores the floor.
    for (const Case& c : {Case{1u, 0.0f}, Case{1u << 5, 1.0f}}) {
        SCOPED_TRACE(c.mask);
        // Dropped first, so that the path found after the press must come from this case and not
        // from the one before.
        agent->ResetPath();
        controller->groundMask = c.mask;
        // Mouse button 1 is what Fire2 answers to here. The pointer already rests on the point, so
        // pressing is the one thing that changes.
        engine::Input::InjectMouseDown(1);
        Step();
        ASSERT_TRUE(agent->HasPath());
        // The navmesh holds the destination at its nearest point: the crate's top is off it.
        EXPECT_NEAR(agent->Destination().x, 4.0f, 0.6f);
        EXPECT_NEAR(agent->Destination().z, 3.0f, 0.6f);
        // Released and stepped, so the next case begins with a fresh press, and after the last one
        // the button is up for the check below.
        engine::Input::InjectMouseUp(1);
        Step();
    }
    // Released: a new pointer position sends nothing.
    agent->ResetPath();
    engine::Input::InjectMouseMove({screen.x + 200, screen.y});
    Step(2);
    EXPECT_FALSE(agent->HasPath());
}

// Follows the base layer through a start, a loop, a transition and a direct Play, clearing the log
// in between so that each stage shows just its own reports. The frame counts are chosen against
// the state lengths below, at sixty frames a second.
TEST_F(BaseActorControllerTest, ReportsTheBaseLayersStatesStartingAndEnding) {
    std::string error;
    // Idle loops every 30 frames and its transition takes 12. No transition leads to Jump, so it
    // can be reached by Play alone.
    auto controllerAsset = engine::AnimatorController::Parse(nlohmann::json::parse(R"({
        "parameters": [{"name": "Moving", "type": "Bool"}],
        "layers": [{"name": "Base", "defaultState": "Idle", "states": [
            {"name": "Idle", "length": 0.5, "loop": true, "transitions": [{"to": "Walk",
                "conditions": [{"parameter": "Moving", "mode": "If"}], "duration": 0.2, "fixedDuration": true}]},
            {"name": "Walk", "length": 1, "loop": true},
            {"name": "Jump", "length": 0.3, "loop": false}]}]})"),
                                                             "Test/Walker", error);
    ASSERT_TRUE(controllerAsset) << error;
    Node* walker = Node::Create("walker");
    walker->AddComponent<NavMeshAgent>();
    engine::Animator* animator = Node::Create("Body", walker)->AddComponent<engine::Animator>();
    animator->SetController(controllerAsset);
    StateLog* log = walker->AddComponent<StateLog>();
    // The animator sits on a child, as with a model under its character's root, and it had to
    // exist before the controller was added.
    ASSERT_EQ(log->animator(), animator) << "found below the node";

    Step(2);
    // Two frames, one report: a state is announced when it starts and not again on the frames that
    // follow.
    EXPECT_EQ(log->reports, std::vector<std::string>({"start Idle"}));
    // A looping state starts again with every loop.
    log->reports.clear();
    // Thirty frames are half a second, one full length of Idle, so exactly one loop boundary is
    // crossed.
    Step(30);
    EXPECT_EQ(log->reports, std::vector<std::string>({"end Idle>Idle", "start Idle"}));
    // A transition reports its destination starting when it begins, and nothing more when it ends.
    log->reports.clear();
    animator->SetBool("Moving", true);
    Step(2);
    EXPECT_EQ(log->reports, std::vector<std::string>({"end Idle>Walk", "start Walk"}));
    // While blending, the reported state is the transition's destination, index 1; index 0 stands
    // for the layer's current state, which Walk becomes when the blend is over.
    EXPECT_EQ(log->stateIndex(), 1);
    // Together with the two frames before, this is about 0.37 seconds: past the 0.2 of the blend
    // but short of Walk's length of 1, so no loop report can mix in.
    Step(20);
    EXPECT_EQ(log->reports.size(), 2u);
    EXPECT_EQ(log->stateIndex(), 0) << "the reported state became the current one";
    // A state played directly ends the reported one and starts; one that does not loop starts once.
    log->reports.clear();
    animator->Play("Jump");
    // One second is more than three times Jump's length of 0.3, so a wrongly repeated start would
    // show up in the log.
    Step(60);
    EXPECT_EQ(log->reports, std::vector<std::string>({"end Walk>Jump", "start Jump"}));
    // Jump has run out by now and nothing follows it, so it stays the reported state.
    EXPECT_TRUE(log->reportedState().IsName("Jump"));
}

}  // namespace
}  // namespace game
