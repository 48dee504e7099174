// Kinematic triggers nobody listens to (a living character's body parts) live out of Bullet's world: these
// tests hold them to what they did inside it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/FixedJoint.h"

namespace physicstest {
namespace {

using engine::Collider;
using engine::Physics;
using engine::QueryTriggers;
using engine::RaycastHit;
using engine::RigidBody;

/// Listens to triggers and writes nothing: puts a body part's node among the listeners.
class Listener : public engine::ComponentOf<Listener> {
public:
    void OnTriggerEnter(Collider&) override {}
};

std::string Num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", static_cast<double>(v));
    return text;
}

std::string Vec(glm::vec3 v) {
    return Num(v.x) + "," + Num(v.y) + "," + Num(v.z);
}

std::string Hits(std::span<const RaycastHit> hits) {
    std::string text;
    for (const RaycastHit& hit : hits) {
        text += hit.GetNode()->Name() + "@" + Num(hit.distance) + "/" + Vec(hit.point) + "/" +
                Vec(hit.normal) + " ";
    }
    return text;
}

std::string Names(std::span<Collider* const> found, bool sorted) {
    std::vector<std::string> names;
    for (Collider* c : found) names.push_back(c->GetNode()->Name());
    if (sorted) std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += name + " ";
    return text;
}

/// Six walking body parts (boxes, spheres, capsules, two of them on layer 1) on a circle through a trigger
/// zone, a kinematic hit box that sweeps across them and a grenade that falls among them, with every query
/// kind cast at them each frame. Returns one line per frame: the queries' answers, the first part's
/// velocities and what the zone, the hit box and the grenade heard. With partsListen the parts' nodes
/// listen to triggers, which keeps them in Bullet's world.
std::vector<std::string> RunScene(bool partsListen) {
    std::vector<std::string> log;
    std::vector<std::string> lines;
    engine::FrameLoop loop;
    loop.MakeCurrent();
    auto box = [](const char* name, glm::vec3 position, glm::vec3 size) {
        engine::Node* node = engine::Node::Create(name);
        node->SetPosition(position);
        auto* collider = node->AddComponent<engine::BoxCollider>();
        collider->SetSize(size);
        return collider;
    };
    box("ground", {0, -0.5f, 0}, {20, 1, 20});
    box("wall", {0, 1, 3.5f}, {8, 2, 0.5f});
    engine::BoxCollider* zone = box("zone", {2, 0.5f, 0}, {1, 1, 1});
    zone->SetIsTrigger(true);
    zone->GetNode()->AddComponent<ContactLog>(&log);
    engine::Node* hitbox = engine::Node::Create("hitbox");
    hitbox->SetPosition({-3, 0.5f, 0.3f});
    hitbox->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
    hitbox->GetComponent<engine::SphereCollider>()->SetIsTrigger(true);
    hitbox->AddComponent<RigidBody>()->SetIsKinematic(true);
    hitbox->AddComponent<ContactLog>(&log);
    engine::Node* grenade = engine::Node::Create("grenade");
    grenade->SetPosition({-2, 4, 0});
    grenade->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
    grenade->AddComponent<RigidBody>();
    grenade->AddComponent<ContactLog>(&log);

    std::vector<RigidBody*> parts;
    for (int i = 0; i < 6; ++i) {
        std::string name = "part";
        name += std::to_string(i);
        engine::Node* node = engine::Node::Create(name);
        node->SetLayer(i % 3 == 2 ? 1 : 0);
        if (i % 3 == 0) {
            node->AddComponent<engine::BoxCollider>()->SetSize({0.3f, 0.5f, 0.2f});
        } else if (i % 3 == 1) {
            node->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
        } else {
            auto* capsule = node->AddComponent<engine::CapsuleCollider>();
            capsule->SetRadius(0.12f);
            capsule->SetHeight(0.6f);
            capsule->SetDirection(i == 2 ? 0 : 2);
        }
        node->GetComponent<Collider>()->SetIsTrigger(true);
        auto* body = node->AddComponent<RigidBody>();
        body->SetIsKinematic(true);
        parts.push_back(body);
    }
    // A crowd of 80 on a wider ring, moving every other frame: with that many moved the whole tree is
    // refitted, with only the six above their paths alone.
    std::vector<engine::Node*> crowd;
    for (int i = 0; i < 80; ++i) {
        engine::Node* node = engine::Node::Create("crowd");
        node->AddComponent<engine::SphereCollider>()->SetRadius(0.15f);
        node->GetComponent<Collider>()->SetIsTrigger(true);
        node->AddComponent<RigidBody>()->SetIsKinematic(true);
        crowd.push_back(node);
    }
    // Last, so every collider has the same instance id (and so the same contact order) in both runs.
    if (partsListen) {
        for (RigidBody* part : parts) part->GetNode()->AddComponent<Listener>();
        for (engine::Node* node : crowd) node->AddComponent<Listener>();
    }

    const auto pose = [](int i, int frame) {
        float t = static_cast<float>(frame) / 60.0f;
        float a = 1.3f * t + 1.0472f * static_cast<float>(i);
        glm::vec3 position(2.0f * std::cos(a), 0.45f + 0.1f * std::sin(3.0f * t + static_cast<float>(i)),
                           2.0f * std::sin(a));
        glm::quat rotation =
            glm::angleAxis(0.9f * t + static_cast<float>(i), glm::normalize(glm::vec3(1, 2, 0.5f)));
        return std::pair(position, rotation);
    };
    std::array<RaycastHit, 8> hits{};
    std::array<Collider*, 16> found{};
    for (int frame = 0; frame < 240; ++frame) {
        log.clear();
        for (int i = 0; i < 6; ++i) {
            auto [position, rotation] = pose(i, frame);
            if (i == 0) {
                parts[0]->MovePosition(position);
                parts[0]->MoveRotation(rotation);
            } else {
                parts[static_cast<size_t>(i)]->GetNode()->SetPositionAndRotation(position, rotation);
            }
        }
        if (frame % 2 == 0) {
            for (size_t i = 0; i < crowd.size(); ++i) {
                float a = 0.0785f * static_cast<float>(i) + 0.4f * static_cast<float>(frame) / 60.0f;
                crowd[i]->SetPosition(
                    {6.0f * std::cos(a), 0.5f + 0.3f * std::sin(a * 3.0f), 6.0f * std::sin(a)});
            }
        }
        hitbox->GetComponent<RigidBody>()->MovePosition(
            {-3.0f + 6.0f * static_cast<float>(frame % 120) / 120.0f, 0.5f, 0.3f});
        // The pair rules hold for them as for any pair: an ignored pair, then an ignored layer pair.
        if (frame == 60) Physics::IgnoreCollision(*zone, *parts[4]->GetNode()->GetComponent<Collider>());
        if (frame == 150) Physics::IgnoreLayerCollision(0, 1);
        std::string line = std::to_string(frame) + ": ";
        // Every other frame the queries come before the step: they take in the parts' new poses themselves.
        if (frame % 2 == 1) loop.Step();
        for (int k = 0; k < 12; ++k) {
            float a = 0.5236f * static_cast<float>(k);
            glm::vec3 out(std::cos(a), 0.0f, std::sin(a));
            int n = Physics::RaycastNonAlloc({0, 0.5f, 0}, out, std::span(hits).first(2));
            line += Hits(std::span(hits).first(static_cast<size_t>(n)));
            n = Physics::RaycastNonAlloc({0, 0.5f, 0}, out, hits, 10.0f, 1u << 0);
            line += "| " + Hits(std::span(hits).first(static_cast<size_t>(n)));
            RaycastHit hit;
            line +=
                Physics::Raycast({0, 0.5f, 0}, out, hit, 10.0f, Physics::kAllLayers, QueryTriggers::Ignore)
                    ? "| " + Hits(std::span(&hit, 1))
                    : "| - ";
            n = Physics::RaycastNonAlloc(glm::vec3(2.0f * out.x, 5.0f, 2.0f * out.z), {0, -1, 0},
                                         std::span(hits).first(1));
            line += "| " + Hits(std::span(hits).first(static_cast<size_t>(n)));
            n = Physics::SphereCastNonAlloc({0, 0.5f, 0}, 0.15f, out, std::span(hits).first(3), 5.0f);
            line += "| " + Hits(std::span(hits).first(static_cast<size_t>(n)));
        }
        for (int i = 0; i < 6; ++i) {
            glm::vec3 at = pose(i, frame).first + glm::vec3(0.1f, 0.0f, 0.0f);
            // One place for two or more: the nearest (to the centre, above the part) is kept.
            int n =
                Physics::OverlapSphereNonAlloc(at + glm::vec3(0, 0.45f, 0), 0.6f, std::span(found).first(1));
            line += "| " + Names(std::span(found).first(static_cast<size_t>(n)), false);
            n = Physics::OverlapSphereNonAlloc(at, 0.5f, found);
            line += "| " + Names(std::span(found).first(static_cast<size_t>(n)), true);
            n = Physics::OverlapBoxNonAlloc(at, {0.2f, 0.3f, 0.1f}, found,
                                            glm::angleAxis(0.4f, glm::vec3(0, 1, 0)), Physics::kAllLayers,
                                            QueryTriggers::Collide);
            line += "| " + Names(std::span(found).first(static_cast<size_t>(n)), true);
            n = Physics::OverlapCapsuleNonAlloc(at, at + glm::vec3(0, 0.4f, 0), 0.1f, found, 1u << 1);
            line += "| " + Names(std::span(found).first(static_cast<size_t>(n)), true);
            line += Physics::CheckSphere(at + glm::vec3(0, 0.25f, 0), 0.05f) ? "| in " : "| out ";
        }
        if (frame % 2 == 0) loop.Step();
        // Read now and then, so a velocity left unread for several steps is worked out too.
        if (frame % 7 == 3) {
            line += "| v " + Vec(parts[0]->Velocity()) + " " + Vec(parts[0]->AngularVelocity()) + " " +
                    Vec(parts[3]->GetPointVelocity(parts[3]->Position() + glm::vec3(0.3f, 0, 0)));
        }
        line += "| grenade " + Vec(grenade->Position());
        // What the listeners heard of the parts (their pairs among themselves end when Bullet's broadphase
        // gets round to them, which depends on how many pairs it holds).
        for (const std::string& entry : log) {
            if (entry.find("part") != std::string::npos) line += "| " + entry;
        }
        lines.push_back(line);
    }
    log.clear();
    return lines;
}

TEST(QueryOnlyTest, BodyPartsAnswerQueriesAndTriggersAsTheyDidInBulletsWorld) {
    std::vector<std::string> inWorld = RunScene(true);
    std::vector<std::string> queryOnly = RunScene(false);
    ASSERT_EQ(inWorld.size(), queryOnly.size());
    int entered = 0;
    for (size_t i = 0; i < inWorld.size(); ++i) {
        if (inWorld[i] != queryOnly[i]) {
            size_t at = 0;
            while (at < inWorld[i].size() && inWorld[i][at] == queryOnly[i][at]) ++at;
            size_t from = inWorld[i].rfind('|', at);
            from = from == std::string::npos ? 0 : from;
            FAIL() << "frame " << i << ", in the world: " << inWorld[i].substr(from, 300)
                   << "\nquery-only: " << queryOnly[i].substr(from, 300);
        }
        entered += inWorld[i].find("TriggerEnter:part") != std::string::npos ? 1 : 0;
    }
    // The scene does what it is for: listeners heard parts, and the queries met them.
    EXPECT_GE(entered, 4);
    EXPECT_NE(queryOnly[100].find("part"), std::string::npos);
    EXPECT_NE(queryOnly[101].find("crowd"), std::string::npos);
    for (size_t i = 61; i < queryOnly.size(); ++i) {
        EXPECT_EQ(queryOnly[i].find("zone.TriggerStay:part4"), std::string::npos) << "ignored from frame 60";
        if (i > 150) {
            EXPECT_EQ(queryOnly[i].find("zone.TriggerStay:part5"), std::string::npos) << "layer 1";
        }
    }
}

class QueryOnlyBodyTest : public PhysicsTest {};

TEST_F(QueryOnlyBodyTest, APartJoinsTheStepWhileItIsARagdollOrHeldAndLeavesItAfter) {
    Box("ground", {0, -0.5f, 0}, {20, 1, 20});
    auto part = [&](const char* name, glm::vec3 position) {
        engine::Node* node = engine::Node::Create(name);
        node->SetPosition(position);
        node->AddComponent<engine::BoxCollider>()->SetSize({0.2f, 0.5f, 0.2f});
        node->GetComponent<Collider>()->SetIsTrigger(true);
        auto* body = node->AddComponent<RigidBody>();
        body->SetIsKinematic(true);
        return body;
    };
    RigidBody* upper = part("upper", {0, 2.0f, 0});
    RigidBody* lower = part("lower", {0, 1.45f, 0});
    auto* joint = lower->GetNode()->AddComponent<engine::FixedJoint>();
    joint->SetConnectedBody(upper);
    joint->SetEnabled(false);
    Step(2);
    EXPECT_EQ(Physics::PairCount(), 0);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1.45f, -2}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.GetNode()->Name(), "lower");

    // The ragdoll: the part turns solid and dynamic and its joint holds it to the one above.
    lower->GetNode()->GetComponent<Collider>()->SetIsTrigger(false);
    lower->SetIsKinematic(false);
    joint->SetEnabled(true);
    Step(60);
    EXPECT_NEAR(lower->Position().y, 1.45f, 0.05f) << "held by its joint";
    EXPECT_GT(glm::length(lower->Velocity()) + 1.0f, 0.0f);
    joint->SetEnabled(false);
    Step(90);
    EXPECT_NEAR(lower->Position().y, 0.25f, 0.05f) << "let go, it falls onto the ground and rests there";

    // Alive again: a kinematic trigger that pairs with nothing, found where its node puts it.
    lower->SetIsKinematic(true);
    lower->GetNode()->GetComponent<Collider>()->SetIsTrigger(true);
    lower->GetNode()->SetPosition({3, 1, 0});
    Step(2);
    EXPECT_EQ(Physics::PairCount(), 0);
    ASSERT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.GetNode()->Name(), "lower");
    EXPECT_FALSE(Physics::Raycast({0, 0.25f, -2}, {0, 0, 1}, 4.0f)) << "nothing left where it lay";
    EXPECT_TRUE(Physics::AnyMovingColliderIn({2.9f, 0.9f, -0.1f}, {3.1f, 1.1f, 0.1f}));
    EXPECT_FALSE(Physics::AnyMovingColliderIn({-0.5f, 0.0f, -0.5f}, {0.5f, 0.5f, 0.5f}));

    // Walking, it has the velocity of its motion; destroyed, queries no longer find it.
    lower->GetNode()->SetPosition({3.1f, 1, 0});
    Step();
    EXPECT_NEAR(lower->Velocity().x, 6.0f, 1e-3f);
    engine::Object::Destroy(lower->GetNode());
    Step();
    EXPECT_FALSE(Physics::Raycast({3.1f, 1, -2}, {0, 0, 1}, 4.0f));
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.GetNode()->Name(), "upper");
}

// Queries that skip triggers leave the query-only tree unwalked: what they find must not change, while
// the part is query-only and once it turns solid and joins Bullet's world.
TEST_F(QueryOnlyBodyTest, QueriesThatSkipTriggersFindAPartOnlyOnceItIsSolid) {
    engine::Node* node = engine::Node::Create("part");
    node->SetPosition({0, 1, 0});
    auto* box = node->AddComponent<engine::BoxCollider>();
    box->SetSize({0.4f, 0.4f, 0.4f});
    box->SetIsTrigger(true);
    node->AddComponent<RigidBody>()->SetIsKinematic(true);
    Box("wall", {0, 1, 3}, {2, 2, 0.2f});
    Step(2);
    std::array<Collider*, 4> found{};
    RaycastHit hit;
    auto names = [&](int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += found[static_cast<size_t>(i)]->GetNode()->Name() + " ";
        return out;
    };
    for (bool solid : {false, true}) {
        box->SetIsTrigger(!solid);
        for (QueryTriggers triggers : {QueryTriggers::Ignore, QueryTriggers::Collide}) {
            const bool sees = solid || triggers == QueryTriggers::Collide;
            SCOPED_TRACE(std::string(solid ? "solid, " : "trigger, ") + (sees ? "seen" : "skipped"));
            ASSERT_TRUE(Physics::Raycast({0, 1, -2}, {0, 0, 1}, hit, 10.0f, Physics::kAllLayers, triggers));
            EXPECT_EQ(hit.GetNode()->Name(), sees ? "part" : "wall");
            ASSERT_TRUE(
                Physics::SphereCast({0, 1, -2}, 0.1f, {0, 0, 1}, hit, 10.0f, Physics::kAllLayers, triggers));
            EXPECT_EQ(hit.GetNode()->Name(), sees ? "part" : "wall");
            EXPECT_EQ(
                names(Physics::OverlapSphereNonAlloc({0, 1, 0}, 0.5f, found, Physics::kAllLayers, triggers)),
                sees ? "part " : "");
            EXPECT_EQ(
                names(Physics::OverlapBoxNonAlloc({0, 1, 0}, {0.3f, 0.3f, 0.3f}, found, glm::quat(1, 0, 0, 0),
                                                  Physics::kAllLayers, triggers)),
                sees ? "part " : "");
            EXPECT_EQ(Physics::CheckSphere({0, 1, 0}, 0.1f, Physics::kAllLayers, triggers), sees);
            EXPECT_EQ(Physics::AnyMovingColliderIn({-0.1f, 0.9f, -0.1f}, {0.1f, 1.1f, 0.1f},
                                                   Physics::kAllLayers, triggers),
                      sees);
        }
    }
}

}  // namespace
}  // namespace physicstest
