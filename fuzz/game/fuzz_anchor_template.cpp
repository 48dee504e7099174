// A map's anchors read from arbitrary bytes (template text): the tree is woken in a scene, so its point
// handler builds its records from whatever nodes it holds; then the battle world builds a zone chain on
// it (new, then restored from itself and from names the tree lacks) and loads each zone of the chain
// with its queries. Names, counts and nesting may be anything: nothing may crash or hang, and a chain
// that is built holds exactly as many zones as the map has waves, none of them missing.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/JsonInput.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/NodeReader.h"
#include "fuzz/FuzzSupport.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/profile/BattleSnapshot.h"
#include "game/world/GameWorld.h"
#include "game/world/ScenePointHandler.h"
#include "game/world/ZoneTemplateInfo.h"

namespace {

std::unique_ptr<engine::App> app;
game::GameWorld* world = nullptr;
std::shared_ptr<game::BigMapInfo> map;

/// Every area key of the records, so the connections can name them.
std::vector<std::string> AreaKeys(const game::ScenePointHandler& handler) {
    return handler.Datas.Names;
}

void CheckChain(int waves) {
    size_t zones = 0;
    for (const auto& area : world->zoneTemplateInfos) {
        for (const auto& zone : area)
            if (!zone) fuzz::Fail("a zone chain holds a missing zone");
        zones += area.size();
    }
    if (world->zoneTemplateInfos.size() != world->zoneNames.size())
        fuzz::Fail("the chain's areas and names differ in number");
    if (static_cast<int>(zones) != waves) fuzz::Fail("a built chain does not hold one zone per wave");
}

void LoadChain() {
    for (size_t a = 0; a < world->zoneTemplateInfos.size(); ++a) {
        world->CurrentAreaIndex = static_cast<int>(a);
        world->CurrentTemplateInfos = world->zoneTemplateInfos[a];
        for (size_t z = 0; z < world->CurrentTemplateInfos.size(); ++z) {
            world->StartZone = static_cast<int>(z);
            world->InitPoints(world->CurrentTemplateInfos[z], true, false);
            for (const char* head : {"21", "22", "23", "24", "5", "8"})
                for (int i = 0; i < 3; ++i) world->GetRandomEnemySpawnPoint(head);
            world->GetFreeCover(nullptr, true);
            for (int i = -1; i <= static_cast<int>(world->PlayerCovers.size()); ++i) world->GetPlayerCover(i);
            world->GetAnchorById("100");
            world->CheckReplaceSmallBossLevelInfo();
            world->DeactiveLastLevel(world->CurrentTemplateInfos[z], false);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    fuzz::CopyProjectLayers();
    app = fuzz::ScratchApp("SceneAnchors");
    game::GameplayComponentTypes::Register();
    world = engine::Node::Create("World")->AddComponent<game::GameWorld>();
    map = std::make_shared<game::BigMapInfo>();
    map->Id = 1;
    map->ConnectionId = 1;
    map->SceneAnchorPath = "Fuzz/Anchors";
    world->BigMapInfo = map;
    game::GameDataManager::AreaConnectionDic.emplace();
    app->Step();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    std::optional<nlohmann::json> json =
        engine::JsonInput::Parse<nlohmann::json>(fuzz::AsText(data, size), error);
    if (!json || !json->is_object()) return 0;
    std::unique_ptr<engine::Node> tree = engine::NodeReader::Read(*json, "Fuzz/Anchors");
    if (!tree) return 0;
    engine::Node* root = engine::SceneManager::Current()->ActiveScene()->AddRoot(std::move(tree));
    auto* handler = root->GetComponent<game::ScenePointHandler>();
    if (!handler) handler = root->AddComponent<game::ScenePointHandler>();
    handler->ResetPointData();

    // Each area may follow the next one; the waves come from the input's size.
    const std::vector<std::string> keys = AreaKeys(*handler);
    auto& connections = (*game::GameDataManager::AreaConnectionDic)[map->ConnectionId];
    connections.clear();
    for (size_t i = 0; i + 1 < keys.size(); ++i) connections[keys[i]] = {keys[i + 1]};
    const int waves = static_cast<int>(size % 13);
    map->SubLayerCount = waves;
    map->AssignStartArea = keys.empty() || size % 2 ? std::string() : keys.back();
    world->AnchorInfo = root;

    if (world->GetTemplateInfos(nullptr)) {
        CheckChain(waves);
        std::vector<game::ZoneLinkInfo> links;
        for (size_t a = 0; a < world->zoneNames.size(); ++a) {
            game::ZoneLinkInfo link{world->zoneNames[a], {}};
            for (const auto& zone : world->zoneTemplateInfos[a]) link.Zones.push_back(zone->AFName);
            link.Zones.push_back("Gone_1");
            links.push_back(std::move(link));
        }
        links.push_back({"Gone", {"Gone_1"}});
        LoadChain();
        if (!world->GetTemplateInfos(&links)) fuzz::Fail("a chain the anchors built once cannot be restored");
        CheckChain(waves);
        LoadChain();
    }
    const std::vector<game::ZoneLinkInfo> stale = {{"Gone", {"Gone_1"}}, {"", {}}};
    if (world->GetTemplateInfos(&stale)) CheckChain(waves);
    handler->ShowPoints();

    world->AnchorInfo = engine::Handle<engine::Node>();
    world->PlayerCovers.clear();
    world->PlayerCoversDict.clear();
    world->EnemyCovers.clear();
    engine::Object::Destroy(root);
    app->Step();
    return 0;
}
