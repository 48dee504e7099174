/*
 * Checks two name tables: layers, whose numbers 0 to 31 become bits of a mask, and sorting layers,
 * whose place in the defined list, not their id, gives the order. Both are reached through static
 * calls and outlive a test, so the fixture resets them before and after each one. A refused
 * definition returns false, logs an error and leaves the table as it was.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/SortingLayer.h"

using engine::LayerMask;
using engine::LogCapture;
using engine::LogLevel;
using engine::SortingLayer;

namespace {

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        LayerMask::ResetNames();
        SortingLayer::Reset();
    }
    void TearDown() override { SetUp(); }
};

}  // namespace

TEST_F(LayerTest, NamesGiveLayersAndMasks) {
    ASSERT_TRUE(LayerMask::SetLayerName(9, "Character"));
    ASSERT_TRUE(LayerMask::SetLayerName(11, "Cover"));
    ASSERT_TRUE(LayerMask::SetLayerName(31, "Drone"));
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Cover"), 11);
    EXPECT_EQ(LayerMask::NameToLayer("cover"), -1) << "names are exact";
    EXPECT_EQ(LayerMask::NameToLayer(""), -1) << "an unnamed layer is not found by the empty name";
    EXPECT_EQ(LayerMask::LayerToName(9), "Character");
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    // Layer n gives bit n, so layers 0, 9 and 31 make 0x80000201. The literals are unsigned
    // because bit 31 is the sign bit of an int.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Character", "Drone"}), 1u | (1u << 9) | (1u << 31));

    LogCapture log;
    // The unknown name costs a warning but not the mask: bit 11 of the known name is still set.
    EXPECT_EQ(LayerMask::GetMask(std::vector<std::string>{"Cover", "Nowhere"}), 1u << 11);
    EXPECT_TRUE(log.Contains("LayerMask: no layer is named 'Nowhere'", LogLevel::Warning));

    ASSERT_TRUE(LayerMask::SetLayerName(11, "Zone")) << "renaming frees the old name";
    EXPECT_EQ(LayerMask::NameToLayer("Cover"), -1);
    LayerMask::ResetNames();
    EXPECT_EQ(LayerMask::NameToLayer("Zone"), -1);
    EXPECT_EQ(LayerMask::LayerToName(0), "Default");
}

TEST_F(LayerTest, BadLayerNamesAreRefused) {
    ASSERT_TRUE(LayerMask::SetLayerName(8, "Ground"));
    struct Case {
        int layer;
        const char* name;
        const char* error;
    };
    // Each row breaks one rule: the range at either end, the empty name, the fixed name of layer
    // 0, and a name another layer holds.
    const Case cases[] = {
        {32, "Far", "SetLayerName: layer 32 is outside 0..31"},
        {-1, "Below", "SetLayerName: layer -1 is outside 0..31"},
        {4, "", "SetLayerName: empty name for layer 4"},
        {0, "Floor", "SetLayerName: layer 0 stays 'Default', not 'Floor'"},
        {9, "Ground", "SetLayerName: 'Ground' already names layer 8, not 9"},
    };
    for (const Case& test : cases) {
        LogCapture log;
        EXPECT_FALSE(LayerMask::SetLayerName(test.layer, test.name)) << test.error;
        EXPECT_TRUE(log.Contains(test.error, LogLevel::Error)) << test.error;
    }
    EXPECT_EQ(LayerMask::NameToLayer("Ground"), 8);
    EXPECT_EQ(LayerMask::LayerToName(9), "");
}

TEST_F(LayerTest, SortingLayersOrderByTheirPlace) {
    // Ids and places differ here: Background has id 7 but place 0, Default has id 0 but place 1,
    // and Overlay has id 12 at place 3.
    ASSERT_TRUE(SortingLayer::Define({{"Background", 7}, {"Default", 0}, {"Effects", 3}, {"Overlay", 12}}));
    EXPECT_EQ(SortingLayer::NameToId("Effects"), 3);
    EXPECT_EQ(SortingLayer::IdToName(12), "Overlay");
    EXPECT_EQ(SortingLayer::GetLayerValueFromName("Background"), 0);
    EXPECT_EQ(SortingLayer::GetLayerValueFromId(0), 1);
    EXPECT_EQ(SortingLayer::GetLayerValueFromId(12), 3);
    EXPECT_EQ(SortingLayer::GetLayerValueFromName("Missing"), 1) << "unknown sorts as Default";
    EXPECT_FALSE(SortingLayer::IsValid(5));
    EXPECT_EQ(SortingLayer::NameToId("Missing"), -1);

    ASSERT_TRUE(SortingLayer::Define({{"Back", 2}}));
    EXPECT_EQ(SortingLayer::GetLayerValueFromName("Default"), 1) << "Default joins at the front when missing";

    struct Case {
        std::vector<SortingLayer::Entry> layers;
        const char* error;
    };
    // The last two rows are two sides of one rule: no other layer may take id 0, and Default may
    // take no other id.
    const Case cases[] = {
        {{{"", 4}}, "SortingLayer: a layer without a name (id 4)"},
        {{{"A", 1}, {"A", 2}}, "SortingLayer: layer 'A' is named twice"},
        {{{"A", 1}, {"B", 1}}, "SortingLayer: id 1 is used twice (layer 'B')"},
        {{{"A", -2}}, "SortingLayer: layer 'A' has the negative id -2"},
        {{{"A", 0}}, "SortingLayer: 'Default' must have id 0"},
        {{{"Default", 5}}, "SortingLayer: 'Default' must have id 0"},
    };
    for (const Case& test : cases) {
        LogCapture log;
        EXPECT_FALSE(SortingLayer::Define(test.layers)) << test.error;
        EXPECT_TRUE(log.Contains(test.error, LogLevel::Error)) << test.error;
    }
    // The two are Back and the Default that the last accepted Define added to it.
    EXPECT_EQ(SortingLayer::Layers().size(), 2u) << "a refused definition keeps the old layers";
}
