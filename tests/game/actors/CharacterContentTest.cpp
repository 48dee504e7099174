// The shipped character content: the templates every actor record names, their animator controllers,
// their effects and the motor test scene, loaded and played by the game's own components.

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshPath.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/SceneLoader.h"
#include "tests/game/ScratchApp.h"

namespace game::test {
namespace {

constexpr const char* kScene = "Scenes/ActorTest";

// The test scene on a headless app: loaded at once, one frame stepped so its navmesh is built.
class ActorTestSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::NavMesh::RegisterComponentTypes();
        engine::LogCapture capture;
        scene = engine::SceneLoader::LoadScene(kScene);
        ASSERT_NE(scene, nullptr);
        app.app->Step();
        EXPECT_EQ(capture.Count(engine::LogLevel::Warning) + capture.Count(engine::LogLevel::Error), 0);
    }

    glm::vec3 Marker(const std::string& name) const {
        engine::Node* node = engine::SceneManager::Current()->FindNode("Spawns/" + name);
        EXPECT_NE(node, nullptr) << name;
        return node ? node->Position() : glm::vec3(0.0f);
    }

    // The ground straight below a point (cast from 10 above it).
    engine::RaycastHit GroundBelow(glm::vec3 point) const {
        engine::RaycastHit hit;
        EXPECT_TRUE(engine::Physics::Raycast(point + glm::vec3(0, 10, 0), glm::vec3(0, -1, 0), hit, 30.0f));
        return hit;
    }

    ScratchApp app;
    engine::Scene* scene = nullptr;
};

struct SlopeCase {
    int degrees;
    bool walkable;  // by the navmesh's 50-degree agent slope
};

TEST_F(ActorTestSceneTest, SlopesRiseAtTheirAnglesFromFlatGround) {
    const SlopeCase cases[] = {{20, true}, {30, true}, {45, true}, {70, false}};
    EXPECT_NEAR(GroundBelow(Marker("Flat")).point.y, 0.0f, 1e-3f);
    for (const SlopeCase& c : cases) {
        SCOPED_TRACE(c.degrees);
        const glm::vec3 foot = Marker("Slope" + std::to_string(c.degrees));
        EXPECT_NEAR(GroundBelow(foot).point.y, 0.0f, 1e-3f) << "the slope's marker stands on the flat";
        // Halfway up the ramp the face carries the slope's angle.
        const float run = 2.5f / std::tan(glm::radians(static_cast<float>(c.degrees)));
        const engine::RaycastHit mid = GroundBelow(glm::vec3(foot.x, 0, 5.0f + run / 2));
        EXPECT_NEAR(engine::Mathf::Angle(mid.normal, glm::vec3(0, 1, 0)), c.degrees, 0.5f);
        EXPECT_NEAR(mid.point.y, 1.25f, 0.05f);
        // Past the top the plateau is level at the ramp's height.
        const engine::RaycastHit top = GroundBelow(glm::vec3(foot.x, 0, 5.0f + run + 1.0f));
        EXPECT_NEAR(top.point.y, 2.5f, 1e-3f);
        EXPECT_NEAR(engine::Mathf::Angle(top.normal, glm::vec3(0, 1, 0)), 0.0f, 0.5f);

        engine::NavMeshPath path;
        engine::NavMesh::CalculatePath(foot, glm::vec3(foot.x, 2.5f, 5.0f + run + 3.0f),
                                       engine::NavMesh::AllAreas, path);
        EXPECT_EQ(path.Status() == engine::NavMeshPathStatus::PathComplete, c.walkable);
    }
}

TEST_F(ActorTestSceneTest, StepAndLedgeHaveTheirHeightsAndTheFloorIsOneNavmesh) {
    auto* surface = engine::SceneManager::Current()->FindNode("NavMesh")->GetComponent<engine::NavMeshSurface>();
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->IsBuilt());

    const glm::vec3 step = Marker("Step");
    EXPECT_NEAR(GroundBelow(step + glm::vec3(0, 0, 5)).point.y, 0.2f, 1e-3f);
    engine::NavMeshPath path;
    EXPECT_TRUE(engine::NavMesh::CalculatePath(Marker("Flat"), step + glm::vec3(0, 0.2f, 5),
                                               engine::NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), engine::NavMeshPathStatus::PathComplete) << "a 0.2 step is climbed";

    // The ledge: 4 above the flat, its edge 2 ahead of the marker, which faces the drop.
    const glm::vec3 ledge = Marker("LedgeTop");
    EXPECT_NEAR(GroundBelow(ledge).point.y, 4.0f, 1e-3f);
    const glm::vec3 ahead = engine::SceneManager::Current()->FindNode("Spawns/LedgeTop")->Forward();
    EXPECT_NEAR(GroundBelow(ledge + ahead * 1.5f).point.y, 4.0f, 1e-3f);
    EXPECT_NEAR(GroundBelow(ledge + ahead * 2.5f).point.y, 0.0f, 1e-3f);
    engine::NavMeshHit onTop;
    EXPECT_TRUE(engine::NavMesh::SamplePosition(ledge, onTop, 0.5f, engine::NavMesh::AllAreas));
    engine::NavMesh::CalculatePath(Marker("Flat"), ledge, engine::NavMesh::AllAreas, path);
    EXPECT_NE(path.Status(), engine::NavMeshPathStatus::PathComplete) << "nothing walks up a 4 m wall";
}

}  // namespace
}  // namespace game::test
