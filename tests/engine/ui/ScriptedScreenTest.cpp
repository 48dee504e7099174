/*
 * Plays a complete screen from data: a JSON template is instantiated under a canvas, a scripted
 * input sequence taps its buttons, and the template's message names lead to methods of a
 * controller component. The test then checks the controller's state, the logged warning and the
 * text dump of the widgets. Setup order matters, since the component type is registered and the
 * assets are written before the template is instantiated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/input/InputScript.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDump.h"

namespace engine::testing {
namespace {

/// The screen's controller: its handlers are named by the buttons in the template.
class ShopPanel : public ComponentOf<ShopPanel> {
public:
    ShopPanel() {
        // Links the names used in the template to methods. The two handlers take different
        // argument types, an integer and a string, so the argument in the template has to fit the
        // method.
        RegisterMessage("OnClickBuy", &ShopPanel::OnClickBuy);
        RegisterMessage("OnClickClose", &ShopPanel::OnClickClose);
    }
    void OnClickBuy(int slot) {
        bought = slot;
        // Relies on the template having a Title node with a Text component; renaming either breaks
        // this handler.
        GetNode()->Find("Title")->GetComponent<Text>()->SetText("Bought " + std::to_string(slot));
    }
    void OnClickClose(const std::string& reason) { closedBy = reason; }
    int bought = -1;
    std::string closedBy;
};

// BtnBuy lists two click entries, and the second must still be reached after the first. Its target
// is written as Shop although the instantiated node appears in paths as Shop(Clone). BtnClose
// names a target that is not in the tree.
const char* const kShop = R"({"name": "Shop", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "ShopPanel"}
  ],
  "children": [
    {"name": "Title", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, 600], "sizeDelta": [600, 80]},
        {"type": "Text", "text": "Shop", "fontSize": 40}]},
    {"name": "Slots", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
     "children": [
        {"name": "BtnBuy", "components": [
            {"type": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta": [300, 120]},
            {"type": "Image", "sprite": "UIAssets/Btn"},
            {"type": "Button", "onClick": [{"target": "", "message": "Ignored"},
                                           {"target": "Shop", "message": "OnClickBuy", "argument": 2}]}]}]},
    {"name": "BtnClose", "components": [
        {"type": "RectTransform", "anchoredPosition": [400, 800], "sizeDelta": [100, 100]},
        {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "Missing", "message": "OnClickClose"}]}]}
  ]})";

class ScriptedScreenTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        ComponentRegistry::Register<ShopPanel>("ShopPanel");
        Asset("ResourceManifest.json", R"({"sprites": {"UIAssets/Btn": {"width": 300, "height": 120}}})");
        Asset("UIPrefab/Shop.json", kShop);
        canvas = MakeCanvas();
        shop = TemplateLibrary::Instantiate("UIPrefab/Shop", canvas);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the node
        // without checking it again.
        ASSERT_NE(shop, nullptr);
    }
    Node* canvas = nullptr;
    Node* shop = nullptr;
};

TEST_F(ScriptedScreenTest, AScriptedTapOnANamedButtonReachesTheListenerNamedInTheTemplate) {
    std::string error;
    auto script = InputScript::Parse(R"([
        {"wait": {"node": "Canvas/Shop(Clone)/Slots/BtnBuy"}, "tap": {"node": "Canvas/Shop(Clone)/Slots/BtnBuy"}},
        {"tap": {"node": "Canvas/Shop(Clone)/BtnClose"}}
    ])",
                                     "shop", error);
    // Must come before the script is moved into the player, since the optional is dereferenced
    // there; on failure it prints the parser's message.
    ASSERT_TRUE(script) << error;
    InputScriptPlayer::Start(std::move(*script));
    // Created before the loop steps, so that the warning raised by the tap on the close button is
    // captured.
    LogCapture log;
    for (int i = 0; i < 8; ++i) loop_->Step();

    auto* panel = shop->GetComponent<ShopPanel>();
    EXPECT_EQ(panel->bought, 2);
    // The close button's target does not exist: a warning, nothing else.
    EXPECT_TRUE(log.Contains("target 'Missing' for 'OnClickClose' not found", LogLevel::Warning));
    EXPECT_EQ(panel->closedBy, "");
    EXPECT_EQ(InputScriptPlayer::ErrorCount(), 0);

    // The dump is one line naming the scene, and shows the text the click changed and the button where
    // it is.
    std::ostringstream dump;
    // Written after the steps, so it has to show the title as the click left it and not the
    // template's text.
    UiDump::Write(dump);
    const std::string text = dump.str();
    EXPECT_TRUE(text.starts_with(R"({"scene":"Untitled","widgets":[{"path":"Canvas",)")) << text;
    EXPECT_TRUE(text.ends_with("}]}\n")) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    // The title's centre is (540, 960 + 600), so its lower-left corner is (540 - 300, 1560 - 40) =
    // (240, 1520).
    EXPECT_NE(
        text.find(R"({"path":"Canvas/Shop(Clone)/Title","rect":[240.0,1520.0,600.0,80.0],"text":"Bought 2")"),
        std::string::npos)
        << text;
    // The centre (540, 660) less half of 300 x 120 gives (390, 600). The sprite appears by the
    // last part of its path, and the text is null because the node has no text component.
    EXPECT_NE(
        text.find(R"({"path":"Canvas/Shop(Clone)/Slots/BtnBuy","rect":[390.0,600.0,300.0,120.0],"text":null,)"
                  R"("sprite":"Btn","fill":1.0,"alpha":1.0,"color":[1.0,1.0,1.0,1.0],"scale":[1.0,1.0,1.0],)"
                  R"("interactable":true})"),
        std::string::npos)
        << text;
}

}  // namespace
}  // namespace engine::testing
