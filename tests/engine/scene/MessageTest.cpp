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

class Counted : public engine::ComponentOf<Counted> {
public:
    Counted() { RegisterMessage("OnPing", &Counted::OnPing); }
    void OnPing() { ++pings; }
    int pings = 0;
};

class MessageTest : public scenetest::LoopTest {};

}  // namespace

TEST_F(MessageTest, SendReachesEnabledHandlersOfThatNodeOnly) {
    Node* node = Node::Create("n");
    Node* child = Node::Create("c", node);
    auto* first = node->AddComponent<Target>();
    auto* second = node->AddComponent<Target>();
    auto* below = child->AddComponent<Target>();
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
    node->AddComponent<Counted>()->SendMessage("Unknown");
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u);
}

TEST_F(MessageTest, ReferenceArgumentCanBeChangedByHandler) {
    Node* node = Node::Create("n");
    node->AddComponent<Target>();
    Hit hit{3.0f};
    node->SendMessage("Amplify", hit);
    EXPECT_EQ(hit.damage, 6.0f);
}

TEST_F(MessageTest, WrongArgumentTypeIsLoggedAndSkipped) {
    engine::LogCapture capture;
    Node* node = Node::Create("n");
    auto* target = node->AddComponent<Target>();
    auto* counted = node->AddComponent<Counted>();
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
    hidden->SetActive(false);
    root->BroadcastMessage("OnPing");
    EXPECT_EQ(root->GetComponent<Counted>()->pings, 1);
    EXPECT_EQ(child->GetComponent<Counted>()->pings, 1);
    EXPECT_EQ(grandchild->GetComponent<Counted>()->pings, 1);
    EXPECT_EQ(hidden->GetComponent<Counted>()->pings, 0);
    EXPECT_EQ(outside->GetComponent<Counted>()->pings, 0);
}
