/*
 * Checks the laser beam's generated tube mesh and its fade, then the laser sight's line, end dot
 * and pulsing width. Both halves build their objects in code on ArmsFixture and let Step() run the
 * components' frame updates before they read the mesh, line or material. A beam's length is the
 * exception: it can be read directly after Setup(). The expected numbers follow from a frame of
 * 1/60 s and from where each test places its objects.
 */
#include <gtest/gtest.h>

#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/template/TemplateLibrary.h"
#include "game/combat/Laser.h"
#include "game/combat/LaserScope.h"
#include "tests/game/combat/ArmsFixture.h"

namespace game::test {
namespace {

class LaserTest : public ArmsFixture {
protected:
    // The renderer and its material are on the node before the Laser joins them; the tests read
    // the beam's look back through that same renderer.
    Laser* Beam() {
        engine::Node* node = engine::Node::Create("Beam");
        auto* renderer = node->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterial(std::make_shared<engine::Material>("Unlit"));
        return node->AddComponent<Laser>();
    }
};

TEST_F(LaserTest, TheBeamIsATubeAsLongAsItsTargetUpToItsMaximum) {
    Laser* laser = Beam();
    laser->Setup(glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(1.0f, 0.0f, 2.0f));
    EXPECT_FLOAT_EQ(laser->Length, 2.0f);
    Step();
    const engine::Mesh& mesh = *laser->BeamMesh();
    ASSERT_EQ(mesh.VertexCount(), 2 * Laser::Points);
    // 186 indices are 62 triangles, two for each of 31 quads around the tube.
    EXPECT_EQ(mesh.Triangles().size(), 186u);
    EXPECT_EQ(laser->GetNode()->GetComponent<engine::MeshRenderer>()->SharedMesh(), laser->BeamMesh());
    float tip = 0.0f;
    float v = 0.0f;
    for (int i = 0; i < mesh.VertexCount(); ++i) {
        tip = std::max(tip, mesh.Vertices()[static_cast<size_t>(i)].z);
        v = std::max(v, mesh.GetUVs(0)[static_cast<size_t>(i)].y);
        EXPECT_EQ(mesh.Colors()[static_cast<size_t>(i)], glm::vec4(0.0f));
        // x and y stay on a circle of radius 1 around the local z axis, so z alone carries the
        // beam's length.
        EXPECT_NEAR(glm::length(glm::vec2(mesh.Vertices()[static_cast<size_t>(i)])), 1.0f, 1e-5f);
    }
    EXPECT_FLOAT_EQ(tip, 2.0f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    // The first and the last point meet, closing the tube.
    EXPECT_NEAR(glm::distance(mesh.Vertices()[0], mesh.Vertices()[2 * (Laser::Points - 1)]), 0.0f, 1e-5f);

    // The target is 10 away and straight up: the length is cut to the maximum, 4, while the node
    // still turns to face the target.
    laser->Setup(glm::vec3(0.0f), glm::vec3(0.0f, 10.0f, 0.0f));
    EXPECT_FLOAT_EQ(laser->Length, laser->MaxLength);
    EXPECT_NEAR(glm::dot(laser->GetNode()->Forward(), glm::vec3(0.0f, 1.0f, 0.0f)), 1.0f, 1e-5f);
    Step();
    EXPECT_FLOAT_EQ(laser->BeamMesh()->GetBounds().Max().z, 4.0f);
}

TEST_F(LaserTest, TheBeamFadesInOverAThirdOfASecondAndGoesOffAtOnce) {
    Laser* laser = Beam();
    auto* renderer = laser->GetNode()->GetComponent<engine::MeshRenderer>();
    Step(10);
    // Ten frames at 3 per second: 10 / 60 * 3 = 0.5. The material's alpha has the same value.
    EXPECT_NEAR(laser->Intensity(), 0.5f, 1e-4f);
    EXPECT_NEAR(renderer->GetMaterial()->GetColor("_Color").a, 0.5f, 1e-4f);
    Step(10);
    EXPECT_FLOAT_EQ(laser->Intensity(), 1.0f);
    laser->Alpha = 0.0f;
    Step();
    EXPECT_FALSE(renderer->Enabled());  // the fade-out is not seen
    // The unseen fade runs at 8 per second, so one frame leaves about 0.867. Eight more bring the
    // total to 72 / 60, past the full 1, and the value stops at 0.
    EXPECT_NEAR(laser->Intensity(), 1.0f - 8.0f / 60.0f, 1e-4f);
    Step(8);
    EXPECT_FLOAT_EQ(laser->Intensity(), 0.0f);
    laser->Alpha = 1.0f;
    Step();
    EXPECT_TRUE(renderer->Enabled());
}

class LaserScopeTest : public ArmsFixture {
protected:
    void SetUp() override {
        ArmsFixture::SetUp();
        engine::TemplateLibrary::RegisterTemplate("Test/Dot", [](engine::Node&) {});
        engine::Node* node = engine::Node::Create("Sight");
        line = node->AddComponent<engine::LineRenderer>();
        line->SetPositionCount(2);
        line->SetSharedMaterial(std::make_shared<engine::Material>("Laser"));
        scope = node->AddComponent<LaserScope>();
        scope->CheckRayCast = true;
        scope->GroupId = 2;
        scope->pointer = engine::TemplateLibrary::Load("Test/Dot");
        // The wall is 1 thick around z = 20, so the line meets its near face at 19.5.
        Box("Wall", glm::vec3(0.0f, 0.0f, 20.0f), glm::vec3(4.0f, 4.0f, 1.0f));
    }

    float Length() const { return line->GetPosition(1).z; }

    engine::LineRenderer* line = nullptr;
    LaserScope* scope = nullptr;
};

TEST_F(LaserScopeTest, TheLineStopsAtTheFirstObstacleThatIsNotOfItsGroup) {
    Actor* friendly = Spawn(2);
    friendly->GetNode()->SetPosition(glm::vec3(0.0f, -1.0f, 8.0f));
    Step(2);
    EXPECT_NEAR(Length(), 19.5f, 1e-3f);
    ASSERT_TRUE(scope->pointerInst.Get());
    EXPECT_TRUE(scope->pointerInst->ActiveSelf());
    // The dot sits a hundredth of the length before the surface, 0.195 for 19.5, which keeps it
    // out of the wall. The texture scale is a tenth of the length, 1.95.
    EXPECT_NEAR(scope->pointerInst->Position().z, 19.5f - 0.195f, 1e-3f);
    EXPECT_NEAR(line->GetMaterial()->GetTextureScale("_MainTex").x, 1.95f, 1e-4f);

    // Only the group changes, not the position, so the shorter line comes from the group test
    // alone.
    friendly->GroupId = 0;
    Step();
    EXPECT_LT(Length(), 8.0f);

    scope->CheckRayCast = false;
    Step();
    // Without the ray cast the line runs its full 50 through both obstacles, and with no surface
    // to mark the dot is hidden.
    EXPECT_FLOAT_EQ(Length(), 50.0f);
    EXPECT_FALSE(scope->pointerInst->ActiveSelf());
}

TEST_F(LaserScopeTest, TheLineScrollsAndPulsesWithinItsWidths) {
    Step(30);
    const float width = line->startWidth;
    EXPECT_EQ(line->endWidth, width);
    EXPECT_LE(width, scope->maxWidth);
    EXPECT_GE(width, 0.1f * scope->maxWidth);
    EXPECT_GT(line->GetMaterial()->GetTextureOffset("_MainTex").x, 0.0f);
    EXPECT_GT(scope->aniDir, 0.5f);
    EXPECT_LT(scope->aniDir, 1.5f);
}

}  // namespace
}  // namespace game::test
