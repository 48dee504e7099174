/*
 * Checks how renderers share and instance materials, how a JSON template becomes live components,
 * and how a mesh validates its lists. The test class writes one material file into a temporary
 * assets root and points the global resource loader at it before a test body runs. Its destructor
 * puts the global state back, so the root, the mesh library and the sorting layers do not carry
 * over into the next test.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "RenderTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Object.h"
#include "engine/scene/SortingLayer.h"
#include "engine/template/NodeReader.h"

using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;
using engine::Node;
using rendertest::ExpectNear;
using rendertest::RenderTest;

namespace {

/// An assets root of its own with a red material, for the life of the test.
class RendererTest : public RenderTest {
protected:
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's files.
    RendererTest()
        : root_(std::filesystem::temp_directory_path() / ("redoubt-render-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(root_ / "Materials");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anything loads it.
        std::ofstream(root_ / "Materials/Red.json")
            << R"({"shader": "Mobile/Diffuse", "colors": {"_Color": [1, 0, 0, 1]}, "keywords": ["FOG"]})";
        engine::Resources::SetRoot(root_);
        engine::RenderModule::RegisterComponents();
    }
    // This body runs before root_ and the base class are destroyed, so the path is still usable
    // here. The loader lets go of the folder before the folder is deleted.
    ~RendererTest() override {
        engine::Resources::SetRoot({});
        std::filesystem::remove_all(root_);
        Mesh::ClearLibrary();
        engine::SortingLayer::Reset();
    }
    // Renderers made here all start on the one loaded material, which is what the sharing checks
    // compare.
    MeshRenderer* Red(const char* name) {
        auto* renderer = Node::Create(name)->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(Material::LoadShared("Materials/Red"));
        return renderer;
    }

    std::filesystem::path root_;
};

}  // namespace

TEST_F(RendererTest, ReadingTheMaterialGivesTheRendererItsOwnInstance) {
    MeshRenderer* first = Red("First");
    MeshRenderer* second = Red("Second");
    ASSERT_TRUE(first->SharedMaterial());
    EXPECT_EQ(first->SharedMaterial(), second->SharedMaterial());

    // Asking for the material, unlike asking for the shared one, replaces the renderer's entry
    // with a private instance. From here on SharedMaterial returns that instance as well, while
    // the second renderer and the loaded asset stay red.
    Material* own = first->GetMaterial();
    own->SetColor("_Color", {0, 1, 0, 1});
    EXPECT_TRUE(first->IsInstanced(0));
    EXPECT_EQ(first->GetMaterial(), own);  // made once
    EXPECT_EQ(first->SharedMaterial().get(), own);
    EXPECT_EQ(second->SharedMaterial()->GetColor("_Color"), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(Material::LoadShared("Materials/Red"), second->SharedMaterial());

    // A copy gets its own copy of the instance; the shared asset stays shared.
    Node* copy = engine::Object::Instantiate(*first->GetNode());
    auto* copied = copy->GetComponent<MeshRenderer>();
    EXPECT_NE(copied->SharedMaterial().get(), own);
    EXPECT_EQ(copied->SharedMaterial()->GetColor("_Color"), glm::vec4(0, 1, 0, 1));
    // The original turns blue after the copy was made. The copy must stay green, which shows that
    // the two instances hold separate colours.
    own->SetColor("_Color", {0, 0, 1, 1});
    EXPECT_EQ(copied->SharedMaterial()->GetColor("_Color"), glm::vec4(0, 1, 0, 1));
    // The second renderer never asked for an instance, so its copy keeps pointing at the same
    // shared material.
    auto* secondCopy = engine::Object::Instantiate(*second->GetNode())->GetComponent<MeshRenderer>();
    EXPECT_EQ(secondCopy->SharedMaterial(), second->SharedMaterial());
}

TEST_F(RendererTest, MaterialTexturesKeepOffsetAndScaleAcrossTextureChanges) {
    Material material("Unlit/Texture");
    // Scale is set before the slot has a texture and offset after it. Assigning the texture must
    // therefore leave the earlier scale alone.
    material.SetTextureScale("_MainTex", {2, 3});
    material.SetTexture("_MainTex", std::string("Textures/Smoke"));
    material.SetTextureOffset("_MainTex", {0.25f, 0.5f});
    EXPECT_EQ(material.GetTexture("_MainTex").path, "Textures/Smoke");
    EXPECT_EQ(material.GetTextureScale("_MainTex"), glm::vec2(2, 3));
    EXPECT_EQ(material.GetTextureOffset("_MainTex"), glm::vec2(0.25f, 0.5f));
    // A slot that was never set reads as scale 1, 1.
    EXPECT_EQ(material.GetTextureScale("_Other"), glm::vec2(1, 1));
    EXPECT_EQ(material.RenderQueue(), Material::DefaultRenderQueue);
}

TEST_F(RendererTest, TemplatesLoadRenderersLightsAndCamerasThatCopyWithTheirNode) {
    // The layer and the mesh are set up before the template is read, because the template refers
    // to both by name.
    engine::SortingLayer::Define({{"Default", 0}, {"Effects", 7}});
    auto cube = std::make_shared<Mesh>("Crate");
    // The corners span -1 to 1 on each axis, giving a box centred on the origin with extents of 1,
    // which the world box checks below rely on.
    cube->SetVertices({{-1, -1, -1}, {1, 1, 1}, {1, -1, 1}});
    Mesh::Register(cube);
    auto prototype = engine::NodeReader::Read(nlohmann::json::parse(R"({"name": "Rig",
        "components": [
          {"type": "Camera", "fieldOfView": 40, "orthographic": false, "cullingMask": 5, "depth": 2,
           "depthTextureMode": 1, "targetTexture": {"width": 256, "height": 512, "depth": 16}},
          {"type": "Light", "lightType": 1, "color": [1, 0.5, 0, 1], "intensity": 2, "range": 30}],
        "children": [
          {"name": "Crate", "components": [{"type": "MeshRenderer", "mesh": "Crate",
             "materials": ["Materials/Red", "Materials/Red"], "shadowCastingMode": 0, "receiveShadows": false,
             "sortingLayer": "Effects", "sortingOrder": 4}]},
          {"name": "Laser", "components": [{"type": "LineRenderer", "positions": [[0, 0, 0], [0, 0, 5]],
             "startWidth": 0.2, "endWidth": 0.1}]}]})"),
                                              "Rig");
    ASSERT_TRUE(prototype);
    // The checks below look at the copy and not at the prototype, so a field lost either in
    // reading or in copying makes them fail.
    Node* rig = engine::Object::Instantiate(*prototype);
    auto* camera = rig->GetComponent<engine::Camera>();
    ASSERT_TRUE(camera);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40.0f);
    EXPECT_EQ(camera->cullingMask, 5u);
    EXPECT_FLOAT_EQ(camera->depth, 2.0f);
    EXPECT_EQ(camera->depthTextureMode, engine::DepthTextureDepth);
    ASSERT_TRUE(camera->targetTexture);
    EXPECT_EQ(camera->targetTexture->Depth(), 16);
    // The camera's pixel height comes from its target texture, here 512, and not from the screen.
    EXPECT_EQ(camera->PixelHeight(), 512);
    auto* light = rig->GetComponent<engine::Light>();
    ASSERT_TRUE(light);
    EXPECT_EQ(light->type, engine::LightType::Directional);
    EXPECT_FLOAT_EQ(light->range, 30.0f);

    auto* crate = rig->Find("Crate")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->SharedMesh(), cube);
    EXPECT_EQ(crate->MaterialCount(), 2);
    EXPECT_EQ(crate->SharedMaterial()->Shader(), "Mobile/Diffuse");
    EXPECT_EQ(crate->ShadowCasting(), engine::ShadowCastingMode::Off);
    EXPECT_FALSE(crate->ReceiveShadows());
    EXPECT_EQ(crate->SortingLayerName(), "Effects");
    EXPECT_EQ(crate->SortingOrder(), 4);
    // The world box follows the node and the mesh.
    rig->SetPosition({10, 0, 0});
    // The crate has no position of its own in the template, so moving the rig to x = 10 puts the
    // centre of its box there and leaves the extents at 1.
    ExpectNear(crate->WorldBounds().center, {10, 0, 0});
    ExpectNear(crate->WorldBounds().extents, {1, 1, 1});
    auto* laser = rig->Find("Laser")->GetComponent<engine::LineRenderer>();
    ASSERT_TRUE(laser);
    EXPECT_EQ(laser->PositionCount(), 2);
    EXPECT_EQ(laser->GetPosition(1), glm::vec3(0, 0, 5));
}

TEST_F(RendererTest, MeshDataIsCheckedAndCopiesTakeNewTriangles) {
    Mesh mesh("Quad");
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // Channel 3 is accepted and channel 4 is refused below, so 3 is the last UV channel.
    EXPECT_TRUE(mesh.SetUVs(3, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_TRUE(mesh.SetTriangles({0, 1, 2, 0, 2, 3}));
    ExpectNear(mesh.GetBounds().center, {0.5f, 0.5f, 0});
    {
        engine::LogCapture log;
        EXPECT_FALSE(mesh.SetUVs(4, {}));
        // The refusals differ in kind: one colour for 4 vertices, two indices that make no whole
        // triangle, and index 4 where 3 is the last valid one.
        EXPECT_FALSE(mesh.SetColors({{1, 1, 1, 1}}));
        EXPECT_FALSE(mesh.SetTriangles({0, 1}));
        EXPECT_FALSE(mesh.SetTriangles({0, 1, 4}));
        EXPECT_TRUE(log.Contains("Mesh 'Quad': triangle index 4 is outside its 4 vertices"));
    }
    // A refused call leaves the earlier list in place, so the six indices are still there.
    EXPECT_EQ(mesh.Triangles().size(), 6u);
    // The copy takes over the vertices and UVs whole and replaces just the triangles. All 4 UVs
    // stay, although the new triangle uses 3 of them.
    auto half = mesh.CopyWithTriangles({0, 1, 2});
    ASSERT_TRUE(half);
    EXPECT_EQ(half->Triangles().size(), 3u);
    EXPECT_EQ(half->GetUVs(3).size(), 4u);
    EXPECT_EQ(mesh.Triangles().size(), 6u);
    // Fewer vertices drop what no longer fits.
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    EXPECT_TRUE(mesh.Triangles().empty());
    EXPECT_TRUE(mesh.GetUVs(3).empty());
}
