#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/LinkText.h"
#include "engine/ui/Text.h"

namespace engine::testing {
namespace {

class LinkTextTest : public UiFixture {};

TEST_F(LinkTextTest, AClickOnALinksLabelNamesTheLinkWhereverTheTextWraps) {
    Node* canvas = MakeCanvas();
    // 400 x 100 centred on the 1080 x 1920 screen: x 340..740, y 910..1010. At size 20 a Latin character
    // is 10 px wide and a line 20 px high, from the top.
    RectTransform* box = MakeBox("Terms", canvas, {400, 100});
    auto* text = box->GetNode()->AddComponent<Text>();
    text->SetFontSize(20);
    text->SetText(R"(<link="UA">Terms</link> and <link=PP>Policy</link>)");
    auto* links = box->GetNode()->AddComponent<LinkText>();
    std::vector<std::string> clicked;
    links->onLinkClick.AddListener([&](const std::string& name) { clicked.push_back(name); });

    Tap({345, 1000});  // "T"
    Tap({395, 1000});  // " and "
    Tap({455, 1000});  // "P" of Policy, 100 px in
    Tap({505, 1000});  // just past "Policy"
    Tap({345, 985});   // the second line, empty
    EXPECT_EQ(clicked, (std::vector<std::string>{"UA", "PP"}));
    EXPECT_EQ(text->PlainText(), "Terms and Policy") << "link tags are markup";

    // Narrowed to 120 px, "Policy" wraps to the second line, and centring moves each line.
    clicked.clear();
    box->SetSizeDelta({120, 100});  // x 480..600
    text->alignment = Text::Anchor::UpperCenter;
    Tap({500, 1000});  // "Terms and" is 90 px, centred from 495: "T"
    Tap({490, 1000});  // left of the centred line
    Tap({515, 985});   // "Policy" is 60 px, centred from 510
    EXPECT_EQ(clicked, (std::vector<std::string>{"UA", "PP"}));

    links->Click("UA");
    links->SetEnabled(false);
    links->Click("PP");
    EXPECT_EQ(clicked.back(), "UA") << "a disabled link text raises nothing";
}

}  // namespace
}  // namespace engine::testing
