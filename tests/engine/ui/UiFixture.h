#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../template/TemplateFixture.h"
#include "engine/input/Input.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/render/Screen.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiModule.h"

namespace engine::testing {

/// The template fixture (a temporary assets root, a frame loop) on a 1080 x 1920 screen, with the UI types
/// registered and the input and pointer hooks installed.
class UiFixture : public TemplateFixture {
protected:
    void SetUp() override {
        TemplateFixture::SetUp();
        Screen::Reset();
        UiModule::RegisterComponents();
        Input::Reset();
        EventSystem::Reset();
        InputScriptPlayer::Stop();
        Input::Install(*loop_);
        EventSystem::Install(*loop_);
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
};

}  // namespace engine::testing
