/*
 * Checks messages sent by name to the components of a node or of a whole subtree. Components
 * register their handlers in their constructors, and a send looks for the name first and then
 * compares the argument's type and constness with the handler's parameter. A mismatch skips the
 * handler and logs an error, while a name nobody handles is no error. Handlers run before the send
 * returns, so the tests read the changed fields right away and step no frame.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "engine/core/Log.h"

using engine::Node;

namespace {

struct Hit {
    float damage = 0.0f;
};

class Target : public engine::ComponentOf<Target> {
public:
    // The parameter decides what a handler accepts: const Hit& takes constants and temporaries
    // too, Hit& only an object the sender lets it change, and a handler without a parameter runs
    // with or without an argument.
    Target() {
        RegisterMessage("OnHit", &Target::OnHit);
        RegisterMessage("OnPing", &Target::OnPing);
        RegisterMessage("Amplify", &Target::Amplify);
    }
    void OnHit(const Hit& hit) { taken += hit.damage; }
    void OnPing() { ++pings; }
    void Amplify(Hit& hit) { hit.damage *= 2.0f; }
    float taken = 0.0f;
    int pings = 0;
};

// Shares the name OnPing with Target, so one send can reach two classes on the same node.
class Counted : public engine::ComponentOf<Counted> {
public:
    Counted() { RegisterMessage("OnPing", &Counted::OnPing); }
    void OnPing() { ++pings; }
    int pings = 0;
};

/// Text handlers by const reference, by value and by (changing) reference.
class Texts : public engine::ComponentOf<Texts> {
public:
    Texts() {
        RegisterMessage("Say", &Texts::Say);
        RegisterMessage("Copy", &Texts::Copy);
        RegisterMessage("Edit", &Texts::Edit);
    }
    void Say(const std::string& text) { said.push_back(text); }
    void Copy(std::string text) { said.push_back(std::move(text)); }
    // Needs a std::string of the sender's to change, which a character literal cannot offer.
    void Edit(std::string& text) { text += "!"; }
    std::vector<std::string> said;
};

class MessageTest : public scenetest::LoopTest {};

}  // namespace

TEST_F(MessageTest, SendReachesEnabledHandlersOfThatNodeOnly) {
    Node* node = Node::Create("n");
    Node* child = Node::Create("c", node);
    auto* first = node->AddComponent<Target>();
    auto* second = node->AddComponent<Target>();
    auto* below = child->AddComponent<Target>();
    // Enabling counts per component: both Targets sit on the same node, but only the first takes
    // the hit. The child's Target stays at 0 because SendMessage does not go down the tree.
    second->SetEnabled(false);
    node->SendMessage("OnHit", Hit{5.0f});
    EXPECT_EQ(first->taken, 5.0f);
    EXPECT_EQ(second->taken, 0.0f);
    EXPECT_EQ(below->taken, 0.0f);
}

TEST_F(MessageTest, NoReceiverIsFine) {
    engine::LogCapture capture;
    Node* node = Node::Create("n");
    node->SendMessage("OnHit", Hit{1.0f});
    // Sent through a component rather than the node; it has a handler, but none of this name.
    node->AddComponent<Counted>()->SendMessage("Unknown");
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u);
}

TEST_F(MessageTest, ReferenceArgumentCanBeChangedByHandler) {
    Node* node = Node::Create("n");
    node->AddComponent<Target>();
    Hit hit{3.0f};
    // The variable is not const, so the handler works on the caller's own object and 3 becomes 6.
    node->SendMessage("Amplify", hit);
    EXPECT_EQ(hit.damage, 6.0f);
}

TEST_F(MessageTest, WrongArgumentTypeIsLoggedAndSkipped) {
    engine::LogCapture capture;
    Node* node = Node::Create("n");
    auto* target = node->AddComponent<Target>();
    auto* counted = node->AddComponent<Counted>();
    // Only Target handles OnHit, so the int and the absent argument give one error each. OnPing
    // reaches both components despite the 7, which makes the two pings.
    node->SendMessage("OnHit", 42);
    node->SendMessage("OnHit");
    node->SendMessage("OnPing", 7);  // a handler without argument ignores it
    EXPECT_EQ(target->taken, 0.0f);
    EXPECT_EQ(target->pings + counted->pings, 2);
    auto lines = capture.Lines();
    ASSERT_EQ(capture.Count(engine::LogLevel::Error), 2u);
    EXPECT_TRUE(capture.Contains("'OnHit'", engine::LogLevel::Error));
    EXPECT_TRUE(capture.Contains("Hit", engine::LogLevel::Error));
    EXPECT_TRUE(capture.Contains("int", engine::LogLevel::Error));
    EXPECT_TRUE(capture.Contains("no argument", engine::LogLevel::Error));
}

TEST_F(MessageTest, BroadcastReachesActiveSubtree) {
    Node* root = Node::Create("root");
    Node* child = Node::Create("child", root);
    Node* grandchild = Node::Create("grandchild", child);
    Node* hidden = Node::Create("hidden", root);
    Node* outside = Node::Create("outside");
    for (Node* node : {root, child, grandchild, hidden, outside}) node->AddComponent<Counted>();
    // This node is below the root but inactive, while the outside one is active but not below it,
    // so each fails a different condition. The root itself counts as part of its subtree.
    hidden->SetActive(false);
    root->BroadcastMessage("OnPing");
    EXPECT_EQ(root->GetComponent<Counted>()->pings, 1);
    EXPECT_EQ(child->GetComponent<Counted>()->pings, 1);
    EXPECT_EQ(grandchild->GetComponent<Counted>()->pings, 1);
    EXPECT_EQ(hidden->GetComponent<Counted>()->pings, 0);
    EXPECT_EQ(outside->GetComponent<Counted>()->pings, 0);
}

TEST_F(MessageTest, ConstOrTemporaryArgumentReachesOnlyHandlersThatCannotChangeIt) {
    Node* node = Node::Create("n");
    auto* target = node->AddComponent<Target>();
    engine::LogCapture capture;
    const Hit constant{3.0f};
    // The constant is refused by both kinds of send and the temporary by SendMessage, which makes
    // three errors.
    node->SendMessage("Amplify", constant);
    node->SendMessage("Amplify", Hit{3.0f});
    node->BroadcastMessage("Amplify", constant);
    EXPECT_EQ(constant.damage, 3.0f);
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 3u);
    EXPECT_TRUE(capture.Contains("Hit& and may change it, but the message carries a const or temporary",
                                 engine::LogLevel::Error));

    // 3 from the constant and 2 from the temporary make the 5 below; the refused sends added
    // nothing.
    node->SendMessage("OnHit", constant);
    node->SendMessage("OnHit", Hit{2.0f});
    EXPECT_EQ(target->taken, 5.0f) << "const& handlers take const and temporary arguments";
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 3u);
}

TEST_F(MessageTest, CharacterArraysReachStringHandlersAndOtherMismatchesStayErrors) {
    Node* node = Node::Create("n");
    auto* texts = node->AddComponent<Texts>();
    engine::LogCapture capture;
    // The other six elements are zero, so the text ends after "ab" instead of filling eight
    // characters.
    char buffer[8] = {'a', 'b'};
    // Has no terminating zero, so only the array's size of 3 can bound the text.
    char unterminated[3] = {'x', 'y', 'z'};
    node->SendMessage("Say", "hello");
    node->SendMessage("Copy", "world");
    node->SendMessage("Say", buffer);
    node->BroadcastMessage("Say", unterminated);  // read no further than the array
    EXPECT_EQ(texts->said, (std::vector<std::string>{"hello", "world", "ab", "xyz"}));
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u);

    const char* pointer = "p";
    std::string_view view = "v";
    struct Case {
        const char* what;
        // Each row makes its own call because the argument's static type is what is tested.
        // Lambdas without captures convert to this pointer, so the pointer and the view come in as
        // parameters.
        void (*send)(Node&, const char*, std::string_view);
        const char* error;
    };
    // Only character arrays are turned into strings; a pointer or a view is refused, although a
    // std::string could be built from either.
    const Case cases[] = {
        {"a literal to a changing handler",
         [](Node& n, const char*, std::string_view) { n.SendMessage("Edit", "x"); },
         "takes std::string& and may change it"},
        {"a pointer", [](Node& n, const char* p, std::string_view) { n.SendMessage("Say", p); },
         "takes std::string but the message carries char const*"},
        {"a view", [](Node& n, const char*, std::string_view v) { n.SendMessage("Say", v); },
         "the message carries std::basic_string_view"},
        {"a number", [](Node& n, const char*, std::string_view) { n.SendMessage("Say", 42); },
         "takes std::string but the message carries int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each row, so the single error counted is this row's own.
        engine::LogCapture one;
        c.send(*node, pointer, view);
        EXPECT_EQ(one.Count(engine::LogLevel::Error), 1u);
        EXPECT_TRUE(one.Contains(c.error, engine::LogLevel::Error));
    }
    // Still the four texts from the first half, so no refused send added one.
    EXPECT_EQ(texts->said.size(), 4u);
}
