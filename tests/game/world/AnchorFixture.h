#pragma once

#include <gtest/gtest.h>

#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/NodeReader.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "game/world/GameWorld.h"
#include "game/world/ScenePointHandler.h"
#include "tests/game/ScratchApp.h"

namespace game::test {

/// Anchor trees written as template text, the way the shipped anchors are.
namespace anchors {

using Json = nlohmann::json;

inline Json Point(const std::string& name, glm::vec3 position = glm::vec3(0.0f)) {
    return {{"name", name}, {"position", {position.x, position.y, position.z}}};
}

/// A cover node: a trigger box of the given size on the cover layer, facing +Z turned by yaw.
inline Json CoverNode(const std::string& name, glm::vec3 position, glm::vec3 size, float yaw = 0.0f,
                      bool openLeft = true, bool openRight = true) {
    return {{"name", name},
            {"layer", "Cover"},
            {"position", {position.x, position.y, position.z}},
            {"rotation", {0.0f, yaw, 0.0f}},
            {"components",
             {{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}, {"isTrigger", true}},
              {{"type", "Cover"}, {"OpenLeft", openLeft}, {"OpenRight", openRight}}}}};
}

/// A template node with its "covers" and "points" (and "viewers" when given).
inline Json Zone(const std::string& name, std::vector<Json> covers, std::vector<Json> points,
                 std::optional<std::vector<Json>> viewers = std::nullopt) {
    Json children =
        Json::array({{{"name", "covers"}, {"children", covers}}, {{"name", "points"}, {"children", points}}});
    if (viewers) children.push_back({{"name", "viewers"}, {"children", *viewers}});
    return {{"name", name}, {"children", children}};
}

/// A zone with only the player's entry point "100" and a cover point "101".
inline Json PlainZone(const std::string& name) {
    return Zone(name, {}, {Point("100"), Point("101")});
}

/// An area node with one list node holding the zones.
inline Json Area(const std::string& area, const std::string& list, std::vector<Json> zones) {
    return {{"name", area}, {"children", {{{"name", list}, {"children", zones}}}}};
}

/// An area of count plain zones named 1..count.
inline Json PlainArea(const std::string& area, const std::string& list, int count) {
    std::vector<Json> zones;
    for (int i = 1; i <= count; ++i) zones.push_back(PlainZone(std::to_string(i)));
    return Area(area, list, zones);
}

inline Json Root(std::vector<Json> areas) {
    return {{"name", "Anchors_Test"}, {"components", {{{"type", "ScenePointHandler"}}}}, {"children", areas}};
}

/// The names of the nodes, "(none)" for one that is gone.
inline std::vector<std::string> Names(const std::vector<engine::Handle<engine::Node>>& nodes) {
    std::vector<std::string> names;
    for (const auto& node : nodes) names.push_back(node.Get() ? node->Name() : "(none)");
    return names;
}

/// The node's name, "(none)" when it is unset or gone.
inline std::string NameOf(const engine::Handle<engine::Node>& node) {
    return node.Get() ? node->Name() : "(none)";
}

}  // namespace anchors

/// A headless battle world on an anchors tree of its own, with the map record and the area connections
/// it reads; the connection table is put back afterwards.
class AnchorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GameplayComponentTypes::Register();
        savedConnections = GameDataManager::AreaConnectionDic;
        savedUnits = GameDataManager::AreaUnits;
        GameDataManager::AreaConnectionDic.emplace();
        map = std::make_shared<BigMapInfo>();
        map->Id = 77;
        map->ConnectionId = 5;
        map->SceneAnchorPath = "Test/Anchors";
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        world->BigMapInfo = map;
    }
    void TearDown() override {
        GameDataManager::AreaConnectionDic = savedConnections;
        GameDataManager::AreaUnits = savedUnits;
    }

    /// The anchors tree in the active scene, woken (its handler reads its nodes then).
    engine::Node* Instantiate(const anchors::Json& root) {
        std::unique_ptr<engine::Node> tree = engine::NodeReader::Read(root, "Test/Anchors");
        return engine::SceneManager::Current()->ActiveScene()->AddRoot(std::move(tree));
    }
    /// The anchors as the world's `AnchorInfo`, with those connections and that many waves.
    ScenePointHandler* UseAnchors(const anchors::Json& root, int waves,
                                  OrderedMap<std::string, std::vector<std::string>> connections = {}) {
        engine::Node* node = Instantiate(root);
        world->AnchorInfo = node;
        (*GameDataManager::AreaConnectionDic)[map->ConnectionId] = std::move(connections);
        map->SubLayerCount = waves;
        return node->GetComponent<ScenePointHandler>();
    }
    /// The sizes of the chain's areas.
    std::vector<size_t> AreaSizes() const {
        std::vector<size_t> sizes;
        for (const auto& area : world->zoneTemplateInfos) sizes.push_back(area.size());
        return sizes;
    }

    ScratchApp scratch;
    engine::LogCapture log;
    std::shared_ptr<BigMapInfo> map;
    GameWorld* world = nullptr;
    std::optional<OrderedMap<int, OrderedMap<std::string, std::vector<std::string>>>> savedConnections;
    decltype(GameDataManager::AreaUnits) savedUnits;
};

}  // namespace game::test
