// The shipped battle scenes against their maps' anchors: every point a character stands on is on the
// scene's navmesh, and the walks a battle makes are whole paths (the player from its entry to its first
// cover, between its covers and to the exit; the enemies from where they appear to their covers).

#include <gtest/gtest.h>

#include <filesystem>
#include <glm/geometric.hpp>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshPath.h"
#include "engine/nav/NavMeshSurface.h"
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
#include "game/boot/GameplayComponentTypes.h"
#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "tests/game/ScratchApp.h"
#include "tests/game/world/ShippedScenes.h"

namespace game::test {
namespace {

/// Points a character stands on: not the drone's 11 and 12 in the air, the flyers' 5xx, nor the far 24xx.
bool IsGroundPoint(const std::string& name) {
    if (name == "11" || name == "12") return false;
    if (name.size() == 3 && name[0] == '5') return false;
    if (name.size() == 4 && name.compare(0, 2, "24") == 0) return false;
    return true;
}

/// Where the enemies appear: the spawn groups 21 to 23, the preset points and the barracks.
bool IsEnemyStart(const std::string& name) {
    if (name.size() == 4 &&
        (name.compare(0, 2, "21") == 0 || name.compare(0, 2, "22") == 0 || name.compare(0, 2, "23") == 0))
        return true;
    // Fixed placements and boss groups stand at the 6xxx points.
    if (name.size() == 4 && name[0] == '6') return true;
    return (name.size() == 3 && name[0] == '8') || name == "1000";
}

bool IsCoverPoint(const std::string& name) {
    return name.size() == 3 && name[0] == '1' && name != "100";
}

engine::Node* Child(const engine::Node& node, const std::string& name) {
    for (int i = 0; i < node.ChildCount(); ++i)
        if (node.GetChild(i)->Name() == name) return node.GetChild(i);
    return nullptr;
}

struct NamedPoint {
    std::string name;
    glm::vec3 position;
};

/// One zone of the anchors: its ground points and where an enemy stands behind each cover.
struct ZonePoints {
    std::string name;
    std::vector<NamedPoint> points;
    std::vector<NamedPoint> coverStands;
    /// From half the cover's height above each stand point along the cover's facing.
    std::vector<std::pair<NamedPoint, glm::vec3>> coverShots;
    /// The middle of each cover's top.
    std::vector<NamedPoint> coverTops;
    const NamedPoint* Find(const std::string& point) const {
        for (const auto& p : points)
            if (p.name == point) return &p;
        return nullptr;
    }
};

std::vector<ZonePoints> ZonesOf(engine::Node& anchors) {
    std::vector<ZonePoints> zones;
    for (int a = 0; a < anchors.ChildCount(); ++a) {
        engine::Node& area = *anchors.GetChild(a);
        for (int l = 0; l < area.ChildCount(); ++l) {
            engine::Node& list = *area.GetChild(l);
            for (int t = 0; t < list.ChildCount(); ++t) {
                engine::Node& zoneNode = *list.GetChild(t);
                ZonePoints zone;
                zone.name = area.Name() + list.Name() + "_" + zoneNode.Name();
                if (engine::Node* points = Child(zoneNode, "points"))
                    for (int i = 0; i < points->ChildCount(); ++i) {
                        engine::Node* point = points->GetChild(i);
                        if (IsGroundPoint(point->Name()))
                            zone.points.push_back({point->Name(), point->Position()});
                    }
                if (engine::Node* covers = Child(zoneNode, "covers"))
                    for (int i = 0; i < covers->ChildCount(); ++i) {
                        engine::Node* node = covers->GetChild(i);
                        node->SetActive(true);
                        const Cover* cover = node->GetComponent<Cover>();
                        if (!cover || !cover->IsValid()) continue;
                        const glm::vec3 at(node->Position().x, cover->Bottom(), node->Position().z);
                        // Half a unit behind the middle of the box, as the corner stand points are.
                        const glm::vec3 stand = cover->ClosestPointTo(at, 0.0f, 0.25f);
                        zone.coverStands.push_back({node->Name(), stand});
                        const glm::vec3 eye = stand + glm::vec3(0.0f, 0.5f * cover->Height(), 0.0f);
                        zone.coverShots.push_back({{node->Name(), eye}, cover->Forward()});
                        zone.coverTops.push_back({node->Name(), glm::vec3(at.x, cover->Top(), at.z)});
                        node->SetActive(false);
                    }
                zones.push_back(std::move(zone));
            }
        }
    }
    return zones;
}

class BattleSceneTest : public ShippedScenesTest {};

TEST_F(BattleSceneTest, EveryGroundPointIsOnTheNavmeshAndTheBattleWalksAreWholePaths) {
    const auto pairs = ScenesAndAnchors();
    ASSERT_EQ(pairs.size(), 6u);
    for (const auto& [sceneName, anchorsPath] : pairs) {
        SCOPED_TRACE(sceneName);
        engine::LogCapture log;
        engine::Scene* scene = engine::SceneLoader::LoadScene(sceneName, true);
        ASSERT_NE(scene, nullptr);
        scratch->app->Step();
        for (const auto& line : log.Lines()) EXPECT_LT(line.level, engine::LogLevel::Warning) << line.text;
        ASSERT_TRUE(engine::NavMesh::IsBuilt());
        engine::Node* anchors = engine::TemplateLibrary::Instantiate(anchorsPath);
        ASSERT_NE(anchors, nullptr) << anchorsPath;
        const std::vector<ZonePoints> zones = ZonesOf(*anchors);
        EXPECT_FALSE(zones.empty());

        // A shot from behind a cover toward the enemy stops at its block.
        std::ostringstream open;
        const uint32_t solid = engine::LayerMask::GetMask({"Default"});
        for (const ZonePoints& zone : zones)
            for (const auto& [from, forward] : zone.coverShots) {
                engine::RaycastHit hit;
                if (!engine::Physics::Raycast(from.position, forward, hit, 1.0f, solid,
                                              engine::QueryTriggers::Ignore))
                    open << " " << zone.name << ":" << from.name;
            }
        EXPECT_EQ(open.str(), "") << "covers without a solid block in " << sceneName;
        // Nobody walks on a cover: its top is no part of the mesh.
        std::ostringstream walkable;
        for (const ZonePoints& zone : zones)
            for (const NamedPoint& top : zone.coverTops) {
                engine::NavMeshHit hit;
                if (engine::NavMesh::SamplePosition(top.position, hit, 0.3f, engine::NavMesh::AllAreas))
                    walkable << " " << zone.name << ":" << top.name;
            }
        EXPECT_EQ(walkable.str(), "") << "covers walked on in " << sceneName;

        std::ostringstream off;
        std::ostringstream broken;
        engine::NavMeshPath path;
        auto walk = [&](const std::string& zone, const NamedPoint& from, const NamedPoint& to) {
            engine::NavMesh::CalculatePath(from.position, to.position, engine::NavMesh::AllAreas, path);
            if (path.Status() != engine::NavMeshPathStatus::PathComplete)
                broken << " " << zone << ":" << from.name << "->" << to.name;
        };
        for (const ZonePoints& zone : zones) {
            for (const NamedPoint& point : zone.points) {
                engine::NavMeshHit hit;
                if (!engine::NavMesh::SamplePosition(point.position, hit, 2.0f, engine::NavMesh::AllAreas))
                    off << " " << zone.name << ":" << point.name;
            }
            const NamedPoint* entry = zone.Find("100");
            const NamedPoint* first = zone.Find("101");
            const NamedPoint* exit = zone.Find("99");
            if (entry && first) walk(zone.name, *entry, *first);
            if (first && exit) walk(zone.name, *first, *exit);
            for (const NamedPoint& a : zone.points)
                for (const NamedPoint& b : zone.points)
                    if (IsCoverPoint(a.name) && IsCoverPoint(b.name) && a.name < b.name)
                        walk(zone.name, a, b);
            for (const NamedPoint& start : zone.points) {
                if (!IsEnemyStart(start.name)) continue;
                for (const NamedPoint& stand : zone.coverStands) walk(zone.name, start, stand);
            }
        }
        EXPECT_EQ(off.str(), "") << anchorsPath << ": points off the navmesh of " << sceneName;
        EXPECT_EQ(broken.str(), "") << anchorsPath << ": walks that are no whole path in " << sceneName;

        engine::Object::Destroy(anchors);
        engine::SceneLoader::UnloadScene(scene);
        scratch->app->Step();
        EXPECT_FALSE(engine::NavMesh::IsBuilt());
    }
}

}  // namespace
}  // namespace game::test
