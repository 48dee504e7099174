// The AI's markers in the shipped battle scenes: every scene has a pair of tall covers joined as
// neighbours, solid and reachable on the navmesh from where the first zone's enemies appear, and the
// scenes with area markers register a dark zone holding a light zone and a grass patch.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshPath.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/resource/Resources.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/ai/Cover.h"
#include "game/ai/DarkZone.h"
#include "game/ai/GrassZone.h"
#include "game/ai/LightZone.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "tests/game/ScratchApp.h"
#include "tests/game/world/ShippedScenes.h"

namespace game::test {
namespace {

// Looks at direct children only and returns the first with that name. A null node gives null back,
// so calls can be chained and a missing link anywhere in the chain ends as one null at the caller.
engine::Node* Child(const engine::Node* node, const std::string& name) {
    if (!node) return nullptr;
    for (int i = 0; i < node->ChildCount(); ++i)
        if (node->GetChild(i)->Name() == name) return node->GetChild(i);
    return nullptr;
}

/// The anchors' first zone (first area, first list, first template).
engine::Node* FirstZone(engine::Node& anchors) {
    engine::Node* area = anchors.ChildCount() > 0 ? anchors.GetChild(0) : nullptr;
    engine::Node* list = area && area->ChildCount() > 0 ? area->GetChild(0) : nullptr;
    return list && list->ChildCount() > 0 ? list->GetChild(0) : nullptr;
}

class ShippedMarkersTest : public ShippedScenesTest {
protected:
    engine::Scene* Load(const std::string& name) {
        engine::Scene* scene = engine::SceneLoader::LoadScene(name, true);
        scratch->app->Step();  // the covers start and join their neighbours
        return scene;
    }
    void Unload(engine::Scene* scene) {
        engine::SceneLoader::UnloadScene(scene);
        scratch->app->Step();
    }
};

TEST_F(ShippedMarkersTest, EveryMapHasTwoTallCoversJoinedAsNeighboursWithinReach) {
    const auto pairs = ScenesAndAnchors();
    // Without this count an empty list would skip the loop and the test would pass having checked
    // nothing.
    ASSERT_EQ(pairs.size(), 6u);
    for (const auto& [sceneName, anchorsPath] : pairs) {
        SCOPED_TRACE(sceneName);
        engine::Scene* scene = Load(sceneName);
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(engine::NavMesh::IsBuilt());
        // Only the scene is loaded, so the registry holds the scene's own covers.
        std::vector<const Cover*> joined;
        for (const auto& [id, cover] : Cover::Covers()) {
            // One neighbour is enough, the left one first. Asking the neighbour whether it is
            // adjacent to this cover makes sure that the link runs both ways, not just from one
            // side.
            const Cover* neighbour = cover->LeftAdjacent ? cover->LeftAdjacent : cover->RightAdjacent;
            if (cover->IsTall() && neighbour && neighbour->IsTall() && neighbour->isAdjacent(cover))
                joined.push_back(cover);
        }
        // Both covers of a pair pass the filter, so one pair counts 2; a row of three tall covers
        // or a second pair would exceed it.
        ASSERT_EQ(joined.size(), 2u) << "tall covers joined as neighbours";

        // The anchors are a template of their own, not part of the scene, so the test makes them
        // and destroys them itself before unloading.
        engine::Node* anchors = engine::TemplateLibrary::Instantiate(anchorsPath);
        ASSERT_NE(anchors, nullptr);
        engine::Node* start = Child(Child(FirstZone(*anchors), "points"), "301");
        ASSERT_NE(start, nullptr) << "the first zone's enemy point 301";
        const uint32_t solid = engine::LayerMask::GetMask({"Default"});
        engine::NavMeshPath path;
        for (const Cover* cover : joined) {
            SCOPED_TRACE(cover->GetNode()->Name());
            // The outer end is open, the joined end is not.
            const bool outerLeft = cover->LeftAdjacent == nullptr;
            // In the left cover of the pair LeftAdjacent is null, so OpenLeft must be true and
            // OpenRight false; in the right cover it is set, and the two swap.
            EXPECT_TRUE(outerLeft ? cover->OpenLeft : cover->OpenRight);
            EXPECT_FALSE(outerLeft ? cover->OpenRight : cover->OpenLeft);
            for (const glm::vec3 stand : {cover->LeftCornerPosition, cover->RightCornerPosition}) {
                engine::NavMesh::CalculatePath(start->Position(), stand, engine::NavMesh::AllAreas, path);
                EXPECT_EQ(path.Status(), engine::NavMeshPathStatus::PathComplete);
                // Shots from behind it stop at its block; its top is no part of the mesh.
                engine::RaycastHit hit;
                // The ray starts 1.5 above the corner and reaches 1 along the cover's forward.
                // Triggers are ignored and only Default counts, so a hit needs a solid collider
                // there, not just a marker volume.
                EXPECT_TRUE(engine::Physics::Raycast(stand + glm::vec3(0.0f, 1.5f, 0.0f), cover->Forward(),
                                                     hit, 1.0f, solid, engine::QueryTriggers::Ignore));
            }
            engine::NavMeshHit top;
            EXPECT_FALSE(engine::NavMesh::SamplePosition(
                cover->GetNode()->Position() + glm::vec3(0.0f, 0.5f * cover->Height(), 0.0f), top, 0.3f,
                engine::NavMesh::AllAreas));
        }
        engine::Object::Destroy(anchors);
        Unload(scene);
    }
}

TEST_F(ShippedMarkersTest, TwoScenesRegisterADarkZoneHoldingALightZoneAndAGrassPatch) {
    int marked = 0;
    for (const auto& [sceneName, anchorsPath] : ScenesAndAnchors()) {
        SCOPED_TRACE(sceneName);
        // Made before the load, so that messages logged while the scene loads and starts are
        // captured too; each scene gets a fresh one.
        engine::LogCapture log;
        engine::Scene* scene = Load(sceneName);
        ASSERT_NE(scene, nullptr);
        for (const auto& line : log.Lines()) EXPECT_LT(line.level, engine::LogLevel::Warning) << line.text;
        // Adds up three yes-or-no answers: 0 for a scene without markers, 3 for a full set. A
        // scene with just a dark zone gives 1, enters the branch and fails.
        const int kinds = (DarkZone::Count() > 0) + (LightZone::Count() > 0) + (GrassZone::Count() > 0);
        if (kinds > 0) {
            ++marked;
            EXPECT_EQ(kinds, 3) << "every kind of marker";
            ASSERT_EQ(DarkZone::Count(), 1);
            ASSERT_EQ(LightZone::Count(), 1);
            const DarkZone* dark = DarkZone::Get(0);
            const LightZone* light = LightZone::Get(0);
            EXPECT_EQ(DarkZone::Get(dark->GetNode()), dark);
            EXPECT_EQ(GrassZone::Get(dark->GetNode()), nullptr);
            EXPECT_EQ(dark->GetNode()->Layer(), engine::LayerMask::NameToLayer("Zone"));
            const engine::Bounds outer = dark->GetCollider()->GetBounds();
            const engine::Bounds inner = light->GetCollider()->GetBounds();
            // Both bounds are boxes along the axes, so two opposite corners inside mean the whole
            // light is inside.
            EXPECT_TRUE(outer.Contains(inner.Min()) && outer.Contains(inner.Max()))
                << "the light inside the dark";
            EXPECT_GT(GrassZone::Get(0)->Width() * GrassZone::Get(0)->Depth(), 1.0f);
        }
        Unload(scene);
        // The counts are shared by all scenes, so a marker left behind would be counted again in
        // the next one.
        EXPECT_EQ(DarkZone::Count() + LightZone::Count() + GrassZone::Count(), 0)
            << "markers leave with their scene";
    }
    // Scenes without markers pass the loop quietly; this total catches one that has lost all of
    // its markers.
    EXPECT_EQ(marked, 2);
}

}  // namespace
}  // namespace game::test
