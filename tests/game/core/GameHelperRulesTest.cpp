/*
 * Checks GameHelper's frame time, comparison, collection and scene-search functions through their
 * static interface, with small tables of inputs and expected results. The scene tests build trees
 * of detached nodes, owned by the local root, and pass raw pointers to nodes inside them. The
 * timing test needs a current FrameLoop that has been stepped before the times are read.
 * GameHelper::PlayerPosition is shared static state, so the test that sets it clears it again at
 * its end.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"

namespace game {
namespace {

// The comparison codes as the data tables number them.
enum class Cmp : int {
    Equal = 0,
    EGreater = 1,
    ELesser = 2,
    Greater = 3,
    Lesser = 4,
    NotEqual = 5,
    // Matches none of the six comparisons; the table below expects false for it whatever the
    // operands.
    Other = 9
};

// At 60 frames per second the bounds are 0.25/60, about 0.0042 s, and 3/60 = 0.05 s. A frame of 1
// s is cut to 0.05, one of 0.001 s is raised to 0.0042, and 0.02 s lies between them and passes
// unchanged.
TEST(GameHelperTimeTest, BattleFrameTimeIsClampedToAQuarterAndThreeFramePeriods) {
    engine::FrameLoop loop;
    // GameHelper's time functions take no loop argument, so the loop has to be the current one
    // before it is stepped.
    loop.MakeCurrent();
    struct Case {
        float frame;
        float expected;
    } cases[] = {{1.0f, 3.0f / 60.0f}, {0.001f, 0.25f / 60.0f}, {0.02f, 0.02f}};
    for (const Case& c : cases) {
        loop.Step(c.frame);
        EXPECT_NEAR(GameHelper::deltaTime(), c.expected, 1e-6f) << c.frame;
    }
    // The clamp is fixed at first use; a later frame-rate constant does not move it.
    GameHelper::FixDeltaTimeClamp(30);
    // Three periods at 30 frames per second would be 0.1 s; the maximum stays at 0.05 s because
    // the steps above have already used the clamp.
    EXPECT_NEAR(GameHelper::MaxDeltaTime(), 0.05f, 1e-6f);
    EXPECT_FLOAT_EQ(GameHelper::GameTime(), static_cast<float>(loop.GameTime()));
}

TEST(GameHelperRulesTest, CompareByTypeTable) {
    struct Case {
        Cmp type;
        bool less, equal, greater;  // value 1, 2, 3 against target 2
    } cases[] = {
        {Cmp::Equal, false, true, false},  {Cmp::EGreater, false, true, true},
        {Cmp::ELesser, true, true, false}, {Cmp::Greater, false, false, true},
        {Cmp::Lesser, true, false, false}, {Cmp::NotEqual, true, false, true},
        {Cmp::Other, false, false, false},
    };
    for (const Case& c : cases) {
        const int t = static_cast<int>(c.type);
        EXPECT_EQ(GameHelper::DoCompareByType(c.type, 1, 2), c.less) << t;
        EXPECT_EQ(GameHelper::DoCompareByType(c.type, 2, 2), c.equal) << t;
        EXPECT_EQ(GameHelper::DoCompareByType(c.type, 3, 2), c.greater) << t;
        // The float pair shares the greater column because 2.5 > 2.0. Cutting the operands down to
        // int would compare 2 with 2 and turn the Greater row false.
        EXPECT_EQ(GameHelper::DoCompareByType(c.type, 2.5f, 2.0f), c.greater) << t;
    }
    const std::string a = "x", b = "x", other = "y";
    EXPECT_TRUE(GameHelper::DoCompareByType(Cmp::Equal, a, b));
    EXPECT_FALSE(GameHelper::DoCompareByType(Cmp::Equal, a, other));
    EXPECT_FALSE(GameHelper::DoCompareByType(Cmp::Greater, a, b));
    // Equal strings do not satisfy EGreater, although equal numbers do in the table above.
    EXPECT_FALSE(GameHelper::DoCompareByType(Cmp::EGreater, a, b));
}

struct Item {
    std::string id;
    int value = 0;
};

TEST(GameHelperCollectionsTest, ListsMapsAndEnds) {
    // The slice starts at index 1, the value 2, and holds two elements.
    EXPECT_EQ(GameHelper::ToList(std::vector<int>{1, 2, 3, 4}, 1, 2), (std::vector<int>{2, 3}));
    // An empty vector gives int's zero value instead of an out-of-range access, so the caller
    // cannot tell it from a stored 0.
    EXPECT_EQ(GameHelper::First(std::vector<int>{}), 0);
    EXPECT_EQ(GameHelper::Last(std::vector<int>{}), 0);
    EXPECT_EQ(GameHelper::First(std::vector<int>{7, 8}), 7);
    EXPECT_EQ(GameHelper::Last(std::vector<int>{7, 8}), 8);
    EXPECT_TRUE(GameHelper::Contains(std::vector<std::string>{"a", "b"}, std::string("b")));
    EXPECT_FALSE(GameHelper::Contains(std::vector<std::string>{"a"}, std::string("c")));

    std::map<std::string, Item> dict;
    // Items are keyed by their id. The second "a" replaces the first, so three items leave two
    // entries.
    GameHelper::ToDict(std::vector<Item>{{"a", 1}, {"b", 2}, {"a", 3}}, dict);
    ASSERT_EQ(dict.size(), 2u);
    EXPECT_EQ(dict["a"].value, 3);  // the later item wins

    // The list starts with one element to show that ToList appends and does not clear. The filter
    // admits only "a" (3 > 2, while "b" has 2), making two elements; the unfiltered call then adds
    // both entries, so "a" is in the list twice and the size is 4.
    std::vector<Item> list{{"z", 0}};
    GameHelper::ToList<std::map<std::string, Item>, Item>(dict, list,
                                                          [](const Item& i) { return i.value > 2; });
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].id, "a");
    GameHelper::ToList(dict, list);
    EXPECT_EQ(list.size(), 4u);
}

// 2147483647, the largest int, stands for no index. Spaces around the number are accepted, as in "
// 7 ", and so is a minus sign. Text that is no number, an empty part after the colon and a name
// with two colons give the no-index value. So does 40000, although an int can hold it, so the
// accepted range is narrower than int.
TEST(GameHelperSceneTest, TileIndexFromTheNearestNamedAncestor) {
    struct Case {
        const char* tile;
        int expected;
    } cases[] = {{"Tile:12", 12},        {"A:B:C", 2147483647},      {"Tile:-3", -3},      {"Tile: 7 ", 7},
                 {"Tile:x", 2147483647}, {"Tile:40000", 2147483647}, {"Tile:", 2147483647}};
    for (const Case& c : cases) {
        auto root = engine::Node::CreateDetached("root");
        engine::Node* tile = root->AddChild(engine::Node::CreateDetached(c.tile));
        // The search starts at a node whose own name holds no index, so the result has to come
        // from climbing to the parent.
        engine::Node* leaf = tile->AddChild(engine::Node::CreateDetached("mesh"));
        EXPECT_EQ(GameHelper::GetTileIdxFromObject(leaf), c.expected) << c.tile;
    }
    auto plain = engine::Node::CreateDetached("plain");
    EXPECT_EQ(GameHelper::GetTileIdxFromObject(plain.get()), 2147483647);
}

// The first "target" in pre-order lies two levels down, under "a", and is met before the root's
// own child of that name; a breadth-first search would return the shallower one. Switching "a" off
// must not hide its subtree.
TEST(GameHelperSceneTest, TransformByNameSearchesPreOrderIncludingInactive) {
    auto root = engine::Node::CreateDetached("root");
    engine::Node* a = root->AddChild(engine::Node::CreateDetached("a"));
    engine::Node* deep = a->AddChild(engine::Node::CreateDetached("target"));
    root->AddChild(engine::Node::CreateDetached("target"));
    a->SetActive(false);
    EXPECT_EQ(GameHelper::GetTransformByName(root.get(), "target"), deep);
    // The start node itself takes part in the search.
    EXPECT_EQ(GameHelper::GetTransformByName(root.get(), "root"), root.get());
    EXPECT_EQ(GameHelper::GetTransformByName(root.get(), "none"), nullptr);
}

TEST(GameHelperSceneTest, LayersAndNamedSearches) {
    auto root = engine::Node::CreateDetached("root");
    engine::Node* off = root->AddChild(engine::Node::CreateDetached("off"));
    engine::Node* hidden = off->AddChild(engine::Node::CreateDetached("leaf"));
    engine::Node* on = root->AddChild(engine::Node::CreateDetached("on"));
    engine::Node* shown = on->AddChild(engine::Node::CreateDetached("leaf"));
    off->SetActive(false);

    // Without the inactive flag the leaf below the switched-off node keeps layer 0, while the
    // second call reaches it.
    GameHelper::SetLayer(root.get(), 7, false);
    EXPECT_EQ(hidden->Layer(), 0);
    GameHelper::SetLayer(root.get(), 7, true);
    EXPECT_EQ(hidden->Layer(), 7);  // inactive descendants too

    EXPECT_EQ(GameHelper::FindInChildren(root.get(), "leaf"), shown);  // skips the inactive branch
    // The engine's lookup passes over the inactive branch as well.
    EXPECT_EQ(GameHelper::FindChildByRecursion(root.get(), "leaf"), shown);
    // A path with a slash is followed from the start node, and a null start gives null, not a
    // crash.
    EXPECT_EQ(GameHelper::FindChildByRecursion(root.get(), "on/leaf"), shown);
    EXPECT_EQ(GameHelper::FindChildByRecursion(nullptr, "leaf"), nullptr);

    hidden->SetLayer(Layers::Get().EnvironmentLayer);
    EXPECT_TRUE(GameHelper::IsSceneLayer(hidden));
    // The leaf was put on layer 7 above. Whether 7 is a scene layer depends on the layer numbers
    // in force, so the expected value is computed from them instead of being fixed.
    EXPECT_EQ(GameHelper::IsSceneLayer(shown),
              Layers::Get().GroundLayer == 7 || Layers::Get().EnvironmentLayer == 7);
}

// With no navigation mesh the result is exactly the player's position, not a point offset by the 2
// and 4 passed in.
TEST(GameHelperSceneTest, NearPosFallsBackToThePlayerWithoutANavigationMesh) {
    GameHelper::PlayerPosition = [] { return glm::vec3(3.0f, 1.0f, -2.0f); };
    EXPECT_EQ(GameHelper::GetPlayerNearPos(2.0f, 4.0f), glm::vec3(3.0f, 1.0f, -2.0f));
    // The hook is static and would otherwise keep supplying this position to later tests in the
    // process.
    GameHelper::PlayerPosition = nullptr;
}

}  // namespace
}  // namespace game
