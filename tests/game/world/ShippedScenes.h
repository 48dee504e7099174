#pragma once

// A fixture for tests that walk the shipped battle scenes: the shipped assets, the gameplay components
// and the static tables loaded, and each scene once with the anchors its maps play it with.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "engine/nav/NavMesh.h"
#include "engine/resource/Resources.h"
#include "engine/template/TemplateLibrary.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "tests/game/ScratchApp.h"

namespace game::test {

class ShippedScenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = std::make_unique<ScratchApp>();
        engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
        GameplayComponentTypes::Register();
        engine::NavMesh::RegisterComponentTypes();
        GameDataManager::Clear();
        GameDataManager::LoadStaticDatas();
    }
    void TearDown() override {
        engine::TemplateLibrary::Clear();
        GameDataManager::Clear();
        scratch.reset();
    }

    /// Each battle scene of the shipped maps once, with the anchors it is played with.
    static std::set<std::pair<std::string, std::string>> ScenesAndAnchors() {
        std::set<std::pair<std::string, std::string>> pairs;
        for (const auto* table : {&GameDataManager::bigMapInfosA, &GameDataManager::bigMapInfosB}) {
            if (!*table) continue;
            for (const auto& map : **table)
                if (map) pairs.emplace(map->SceneName, map->SceneAnchorPath);
        }
        return pairs;
    }

    std::unique_ptr<ScratchApp> scratch;
};

}  // namespace game::test
