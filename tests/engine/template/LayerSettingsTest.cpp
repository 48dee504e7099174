/*
 * Checks how a settings file gives names to layers and sorting layers, and how templates then use
 * those names. Settings are applied first, because a template's "layer" text is looked up when the
 * template loads. Bad entries are reported one by one while the good ones still take effect.
 */
#include "TemplateFixture.h"
#include "engine/core/Log.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/SortingLayer.h"
#include "engine/template/LayerSettings.h"
#include "engine/template/NodeReader.h"

namespace engine::testing {
namespace {

class LayerSettingsTest : public TemplateFixture {
protected:
    // Layer names and sorting layers are static state that outlives the frame loop, so without
    // these resets "Cover" would still be known to the next test.
    void TearDown() override {
        LayerMask::ResetNames();
        SortingLayer::Reset();
        TemplateFixture::TearDown();
    }
};

}  // namespace

TEST_F(LayerSettingsTest, FileNamesLayersAndTemplatesUseTheNames) {
    Asset("Settings/Layers.json", R"({"layers": {"9": "Character", "11": "Cover"},
        "sortingLayers": [{"name": "Back", "id": 4}, {"name": "Default", "id": 0}]})");
    ASSERT_TRUE(LayerSettings::Load());
    EXPECT_EQ(LayerMask::NameToLayer("Cover"), 11);
    // The value is the position in the list, not the id: "Default" is second, so it is 1 although
    // its id is 0.
    EXPECT_EQ(SortingLayer::GetLayerValueFromName("Default"), 1);

    // A layer may be given as a name or as a number; "Nowhere" is a name the settings do not
    // define.
    Asset("Crate.json", R"({"layer": "Cover", "children": [{"name": "Body", "layer": 9}, {"name": "Odd",
        "layer": "Nowhere"}]})");
    LogCapture log;
    std::shared_ptr<const Template> crate = TemplateLibrary::Load("Crate");
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->Prototype().Layer(), 11);
    EXPECT_EQ(crate->Prototype().GetChild(0)->Layer(), 9);
    EXPECT_EQ(crate->Prototype().GetChild(1)->Layer(), 0);
    EXPECT_TRUE(
        log.Contains("Layer 'Nowhere' of node 'Odd' in 'Crate' is not a named layer; it keeps layer 0",
                     LogLevel::Warning));
}

TEST_F(LayerSettingsTest, BadEntriesAreReportedAndTheRestLoads) {
    struct Case {
        const char* settings;
        const char* error;
    };
    // Each case pairs one bad entry with the good entry "8": "Ground", which has to load
    // regardless.
    const Case cases[] = {
        {R"({"layers": {"x": "Cover", "8": "Ground"}})", "'S': layers.x must be a layer index naming a text"},
        {R"({"layers": {"40": "Far", "8": "Ground"}})", "SetLayerName: layer 40 is outside 0..31"},
        {R"({"layers": {"9": 3, "8": "Ground"}})",
         "'S': layers.9 must be a layer index naming a text, not 3"},
        {R"({"layers": {"8": "Ground"}, "sortingLayers": [{"name": "A"}]})",
         "'S': sortingLayers[0] needs a text \"name\" and an integer \"id\""},
        {R"({"layers": {"8": "Ground"}, "sortingLayers": {"A": 1}})",
         "'S': sortingLayers must be a list, not {\"A\":1}"},
    };
    for (const Case& test : cases) {
        // Forgets "Ground" from the previous case, so the lookup below proves that this case
        // loaded it.
        LayerMask::ResetNames();
        LogCapture log;
        // The result is false as soon as one entry is bad, even though the others were applied.
        EXPECT_FALSE(LayerSettings::Apply(nlohmann::json::parse(test.settings), "S")) << test.settings;
        EXPECT_TRUE(log.Contains(test.error, LogLevel::Error)) << test.settings;
        EXPECT_EQ(LayerMask::NameToLayer("Ground"), 8) << "the good entries still load: " << test.settings;
    }
    LogCapture log;
    EXPECT_FALSE(LayerSettings::Load("Settings/Missing")) << "a missing file changes nothing";
    // A missing settings file gives false but is not logged as an error.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace engine::testing
