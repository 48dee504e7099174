/*
 * Runs small behaviour trees of SendMessage tasks against one node and checks which handlers are
 * called, in which order and with which argument. The fixture puts a graph in the shared
 * GraphLibrary, a GraphOwner on the node plays it for a single tick, and a recording component
 * keeps what arrived as text. The library is global state, so it is emptied before and after each
 * test. The last test plays no graph: it hands JSON straight to validation and looks at the
 * problem texts.
 */
#include <gtest/gtest.h>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/ai/Blackboard.h"
#include "engine/ai/GraphLibrary.h"
#include "engine/ai/GraphOwner.h"
#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

using nlohmann::json;

/// Writes down every order it hears, with its argument.
class Orders : public ComponentOf<Orders> {
public:
    // The three handlers differ in what they take: a vector, a float and nothing. That gives the
    // tasks one receiver for each form of argument used below.
    Orders() {
        RegisterMessage("ToRunTo", &Orders::ToRunTo);
        RegisterMessage("ToWait", &Orders::ToWait);
        RegisterMessage("ToStop", &Orders::ToStop);
    }
    // Only x is kept, which is enough to tell the literal target (1, 0, 0) from the linked one (4,
    // 0, 2). std::to_string writes six decimals, hence "run 1.000000" in the expected lists.
    void ToRunTo(glm::vec3 target) { heard.push_back("run " + std::to_string(target.x)); }
    void ToWait(float seconds) { heard.push_back("wait " + std::to_string(seconds)); }
    void ToStop() { heard.push_back("stop"); }

    std::vector<std::string> heard;
};

// nlohmann reads a braced list of pairs that each begin with a string as an object, so this yields
// {"type": "SendMessage", "settings": {...}}, the shape of one entry in a sequence's children.
json Send(json settings) {
    return {{"type", "SendMessage"}, {"settings", std::move(settings)}};
}

class SendMessageTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        GraphLibrary::Clear();
        node = Node::Create("soldier");
    }
    void TearDown() override { GraphLibrary::Clear(); }

    /// Runs the tasks in a sequence once and returns the runner.
    GraphOwner* RunOnce(std::vector<json> tasks) {
        // With "repeat" off the tree ends after one pass, so the owner can report that it no
        // longer runs after a single tick. The two blackboard entries are what the {"link": ...}
        // settings point to: wait is 1.5 and target is (4, 0, 2).
        GraphLibrary::Register("Orders", {{"kind", "BehaviourTree"},
                                          {"repeat", false},
                                          {"blackboard",
                                           {{"wait", {{"type", "float"}, {"value", 1.5}}},
                                            {"target", {{"type", "vec3"}, {"value", {4, 0, 2}}}}}},
                                          {"root", {{"type", "Sequence"}, {"children", tasks}}}});
        auto* owner = node->AddComponent<GraphOwner>();
        EXPECT_TRUE(owner->SetGraph("Orders"));
        EXPECT_TRUE(owner->StartBehaviour());
        owner->Tick();
        return owner;
    }

    FrameLoop loop;
    Node* node = nullptr;
};

using Heard = std::vector<std::string>;

TEST_F(SendMessageTaskTest, OrdersArriveWithTheirOwnOrLinkedArgumentAndSucceedAtOnce) {
    auto* orders = node->AddComponent<Orders>();
    // Literal and linked arguments alternate, with different values for each, so a mix-up would
    // show in the text: 0.25 against 1.5 for the wait, 1 against 4 for the run.
    GraphOwner* owner = RunOnce({Send({{"message", "ToWait"}, {"floatValue", 0.25}}),
                                 Send({{"message", "ToWait"}, {"floatValue", {{"link", "wait"}}}}),
                                 Send({{"message", "ToRunTo"}, {"vectorValue", {1, 0, 0}}}),
                                 Send({{"message", "ToRunTo"}, {"vectorValue", {{"link", "target"}}}}),
                                 Send({{"message", "ToStop"}})});
    // Every task succeeded in the one tick, so the whole sequence ran.
    EXPECT_EQ(orders->heard,
              (Heard{"wait 0.250000", "wait 1.500000", "run 1.000000", "run 4.000000", "stop"}));
    EXPECT_FALSE(owner->IsRunning());

    // A linked argument is read when the message goes out.
    owner->GetBlackboard()->SetValue<float>("wait", 3.0f);
    // Emptied so that the indices count from the second run. Entry 0 is then the literal 0.25
    // again and entry 1 the linked wait, which must show the new 3.0 and not the 1.5 of the graph.
    orders->heard.clear();
    owner->RestartBehaviour();
    owner->Tick();
    EXPECT_EQ(orders->heard[1], "wait 3.000000");
}

TEST_F(SendMessageTaskTest, NoReceiverIsFineAndTheSequenceGoesOn) {
    // Created before the run so that errors logged while the graph is set, started or ticked are
    // counted too.
    LogCapture log;
    GraphOwner* owner = RunOnce({Send({{"message", "ToRunTo"}, {"vectorValue", {1, 0, 0}}}),
                                 Send({{"message", "Nobody"}}), Send({{"message", "ToStop"}})});
    auto* orders = node->AddComponent<Orders>();  // joins after the run: heard nothing
    EXPECT_TRUE(orders->heard.empty());
    EXPECT_FALSE(owner->IsRunning());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SendMessageTaskTest, ValidationNamesAMissingMessageAndASecondArgument) {
    const json tree = {{"kind", "BehaviourTree"},
                       {"root",
                        {{"type", "Sequence"},
                         {"children",
                          {Send({{"floatValue", 1}}),
                           Send({{"message", "ToWait"}, {"floatValue", 1}, {"vectorValue", {1, 2, 3}}}),
                           Send({{"message", "ToWait"}, {"floatValue", "soon"}})}}}}};
    // Validate takes the JSON itself, so the tree need not be registered or played. Each child of
    // the sequence has its own mistake: no message, two arguments at once, and text where a number
    // belongs.
    const std::vector<std::string> problems = GraphLibrary::Validate(tree, "Orders");
    // Looks for a part of a problem, so the checks do not depend on the order of the problems or
    // on what stands before the path.
    auto mentions = [&](const std::string& text) {
        for (const std::string& problem : problems)
            if (problem.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(mentions("root.children[0] \"SendMessage\": setting \"message\": missing"))
        << problems.size();
    // When a float and a vector are both given, the vector is the one reported as ignored.
    EXPECT_TRUE(mentions("root.children[1] \"SendMessage\": setting \"vectorValue\": ignored"));
    EXPECT_TRUE(mentions("root.children[2] \"SendMessage\": setting \"floatValue\": bad value"));
}

}  // namespace
}  // namespace engine
