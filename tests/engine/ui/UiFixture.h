#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/input/Input.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/render/Screen.h"
#include "engine/resource/Resources.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "engine/template/TemplateLibrary.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiModule.h"

namespace engine::testing {

/// A frame loop on a 1080 x 1920 screen with the UI types registered and a temporary assets root.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("redoubt-ui-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        Resources::SetRoot(root_);
        TemplateLibrary::Clear();
        Screen::Reset();
        UiModule::RegisterComponents();
        Input::Reset();
        EventSystem::Reset();
        InputScriptPlayer::Stop();
        loop_ = std::make_unique<FrameLoop>();
        loop_->MakeCurrent();
        Input::Install(*loop_);
        EventSystem::Install(*loop_);
    }
    void TearDown() override {
        loop_.reset();
        TemplateLibrary::Clear();
        std::filesystem::remove_all(root_);
    }

    /// Writes a file under the assets root.
    void Asset(const std::string& relative, const std::string& text) {
        auto file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
        Resources::ClearCache();
    }

    /// An overlay canvas filling the screen (scale 1 unless a scaler is added).
    Node* MakeCanvas(const std::string& name = "Canvas") {
        Node* node = Node::Create(name);
        node->AddComponent<RectTransform>();
        node->AddComponent<Canvas>();
        return node;
    }

    /// A rectangle under parent.
    static RectTransform* MakeRect(const std::string& name, Node* parent, glm::vec2 anchorMin,
                                   glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 anchored,
                                   glm::vec2 sizeDelta) {
        Node* node = Node::Create(name, parent);
        auto* rect = node->AddComponent<RectTransform>();
        rect->SetAnchorMin(anchorMin);
        rect->SetAnchorMax(anchorMax);
        rect->SetPivot(pivot);
        rect->SetAnchoredPosition(anchored);
        rect->SetSizeDelta(sizeDelta);
        return rect;
    }

    /// A centred rectangle of a size.
    static RectTransform* MakeBox(const std::string& name, Node* parent, glm::vec2 size,
                                  glm::vec2 at = {0, 0}) {
        return MakeRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, at, size);
    }

    /// A finger down on one frame and up on the next.
    void Tap(glm::vec2 point, int finger = 0) {
        Input::InjectTouchDown(finger, point);
        Input::InjectTouchUp(finger, point);
        loop_->Step();
        loop_->Step();
    }

    std::filesystem::path root_;
    std::unique_ptr<FrameLoop> loop_;
};

}  // namespace engine::testing
