#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/FrameLoop.h"
#include "game/data/GameDataManager.h"
#include "game/data/profile/UserData.h"
#include "game/screens/MenuHooks.h"
#include "sdk/Prompts.h"
#include "tests/game/data/GameDataManagerTestFixture.h"

namespace game::test {

/// An empty data set and a fresh profile in a frame loop of its own, with pointer input, the device's
/// prompts in memory and no main menu.
class ScreensFixture : public DataSetFixture {
protected:
    void SetUp() override {
        DataSetFixture::SetUp();
        loop.MakeCurrent();
        engine::Input::Reset();
        engine::Input::Install(loop);
        GameDataManager::LoadStaticDatas();
        UserData::LoadUserData();
        sdk::Prompts::Reset({}, {});
        MenuHooks::Reset();
    }
    void TearDown() override {
        MenuHooks::Reset();
        DataSetFixture::TearDown();
    }

    /// The prompts and pages the device was asked for, oldest first.
    static std::vector<nlohmann::json> PromptLines() {
        std::vector<nlohmann::json> lines;
        for (const std::string& line : sdk::Prompts::Current().Lines())
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    void Step(int frames = 1, float seconds = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) loop.Step(seconds);
    }

    engine::FrameLoop loop;
};

}  // namespace game::test
