#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"

namespace physicstest {

/// Writes every contact callback it receives as "<node>.<callback>:<other node>".
class ContactLog : public engine::ComponentOf<ContactLog> {
public:
    explicit ContactLog(std::vector<std::string>* log = nullptr) : log(log) {}
    void OnCollisionEnter(const engine::Collision& c) override { Note("CollisionEnter", c.node, &c); }
    void OnCollisionStay(const engine::Collision& c) override { Note("CollisionStay", c.node, &c); }
    void OnCollisionExit(const engine::Collision& c) override { Note("CollisionExit", c.node, &c); }
    void OnTriggerEnter(engine::Collider& other) override { Note("TriggerEnter", other.GetNode(), nullptr); }
    void OnTriggerStay(engine::Collider& other) override { Note("TriggerStay", other.GetNode(), nullptr); }
    void OnTriggerExit(engine::Collider& other) override { Note("TriggerExit", other.GetNode(), nullptr); }

    std::vector<std::string>* log;
    engine::Collision lastCollision;

private:
    void Note(const char* what, engine::Node* other, const engine::Collision* collision) {
        if (collision) lastCollision = *collision;
        if (log) log->push_back(GetNode()->Name() + "." + what + ":" + (other ? other->Name() : "?"));
    }
};

/// A frame loop of its own (so a physics world of its own) for each test.
class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() { loop.MakeCurrent(); }

    /// A static box of the given size at a position.
    engine::BoxCollider* Box(const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(1.0f),
                             int layer = 0) {
        engine::Node* node = engine::Node::Create(name);
        node->SetPosition(position);
        node->SetLayer(layer);
        auto* box = node->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        return box;
    }
    /// A dynamic sphere body.
    engine::RigidBody* Ball(const std::string& name, glm::vec3 position, float radius = 0.5f) {
        engine::Node* node = engine::Node::Create(name);
        node->SetPosition(position);
        node->AddComponent<engine::SphereCollider>()->SetRadius(radius);
        return node->AddComponent<engine::RigidBody>();
    }
    /// "<prefix><i>", built by appending (g++ 12 at -O3 warns falsely about `"b" + std::to_string(i)`).
    static std::string Named(const char* prefix, int i) {
        std::string name(prefix);
        name += std::to_string(i);
        return name;
    }
    /// Steps frames.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) loop.Step();
    }
    /// Entries of the log that contain the text.
    static int Count(const std::vector<std::string>& log, const std::string& text) {
        int n = 0;
        for (const auto& entry : log) n += entry == text ? 1 : 0;
        return n;
    }

    /// Contact log of the test; declared before the loop, whose teardown still reports exits into it.
    std::vector<std::string> log;
    engine::FrameLoop loop;
};

}  // namespace physicstest
