#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/resource/Resources.h"
#include "engine/template/TemplateLibrary.h"
#include "game/boot/GameplayComponentTypes.h"
#include "tests/game/ScratchApp.h"

namespace game::test {

/// A scratch app reading the shipped assets, with every gameplay component type registered: the ground
/// of the tests that load the shipped templates as the game does. `Table` reads a shipped data table as it
/// stands (a file that fails to parse is a discarded value).
class ShippedContentFixture : public ::testing::Test {
protected:
    static nlohmann::json Table(const std::string& name) {
        std::ifstream file(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets" / "Datas" / (name + ".json"));
        return nlohmann::json::parse(file, nullptr, false);
    }
    void SetUp() override {
        scratch = std::make_unique<ScratchApp>();
        engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
        GameplayComponentTypes::Register();
    }
    void TearDown() override {
        engine::TemplateLibrary::Clear();
        scratch.reset();
    }
    std::unique_ptr<ScratchApp> scratch;
};

}  // namespace game::test
