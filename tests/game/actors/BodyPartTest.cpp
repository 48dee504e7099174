// Body parts: their template fields, their offset from the owner, and the effect objects that go back
// to the pool with them.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "engine/template/NodeReader.h"
#include "game/actors/Actor.h"
#include "game/actors/BodyPart.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/GamePoolManager.h"
#include "tests/game/actors/BattleFixture.h"

namespace game::test {
namespace {

// Builds on the battle fixture's app, pool and hub, and reads a small body from JSON so that each
// test can instantiate its own copy. The prototype is never changed: a test moves, extends or
// destroys the copy.
class BodyPartTest : public BattleFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because it creates the app, the hub and the world, and steps
        // one frame so that the pool exists.
        BattleFixture::SetUp();
        GameplayComponentTypes::Register();
    }

    /// A character "Body" whose part "Arm" lists its own child "Spark" and a path that names nothing.
    static std::unique_ptr<engine::Node> Prototype(engine::LogCapture& log) {
        // Effect paths start at the root's own name, so "Body/Arm/Spark" leads from the root
        // through the part to its child.
        auto description = nlohmann::json::parse(R"({"name": "Body", "components": [{"type": "Actor"}],
            "children": [{"name": "Arm", "position": [0.3, 1.2, 0.1],
              "components": [{"type": "BoxCollider"}, {"type": "RigidBody", "isKinematic": true},
                             {"type": "BodyPart", "Owner": "Body", "effects": ["Body/Arm/Spark", "Body/Nowhere"]}],
              "children": [{"name": "Spark"}]}]})");
        auto prototype = engine::NodeReader::Read(description, "Test/Body");
        // The caller's capture has to be alive before the read, since the warning about the second
        // path is logged during it.
        EXPECT_TRUE(log.Contains("effects[1]", engine::LogLevel::Warning)) << "the path naming nothing";
        return prototype;
    }
};

TEST_F(BodyPartTest, ATemplatePartKnowsItsOwnerItsComponentsAndItsEffects) {
    engine::LogCapture log;
    auto prototype = Prototype(log);
    engine::Node* body = engine::Object::Instantiate(*prototype);
    // Moving the body tells an offset from a world position: the arm now stands at (5.3, 1.2,
    // -1.9), while its offset must stay (0.3, 1.2, 0.1).
    body->SetPosition(glm::vec3(5.0f, 0.0f, -2.0f));
    engine::Node* arm = body->Find("Arm");
    auto* part = arm->GetComponent<BodyPart>();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Owner.Get(), body->GetComponent<Actor>()) << "the copy's own actor";
    EXPECT_EQ(part->Collider(), arm->GetComponent<engine::BoxCollider>());
    EXPECT_EQ(part->RigidBody(), arm->GetComponent<engine::RigidBody>());
    // The path that names nothing keeps its slot as a null entry, so indices still match the
    // template's list.
    ASSERT_EQ(part->effects.size(), 2u);
    EXPECT_EQ(part->effects[0].Get(), arm->Find("Spark"));
    EXPECT_EQ(part->effects[1].Get(), nullptr);
    const glm::vec3 offset = part->Offset();
    EXPECT_NEAR(offset.x, 0.3f, 1e-5f);
    EXPECT_NEAR(offset.y, 1.2f, 1e-5f);
    EXPECT_NEAR(offset.z, 0.1f, 1e-5f);

    // A list of the wrong type keeps the part without effects, with the field named.
    engine::LogCapture wrong;
    auto bad = engine::NodeReader::Read(
        nlohmann::json::parse(R"({"name": "Odd", "components": [{"type": "BodyPart", "effects": 3}]})"),
        "Test/Odd");
    EXPECT_TRUE(bad->GetComponent<BodyPart>()->effects.empty());
    EXPECT_TRUE(wrong.Contains("'effects'", engine::LogLevel::Warning));
}

TEST_F(BodyPartTest, ADestroyedPartHandsItsPooledEffectsBackAndTakesItsOwnAlong) {
    engine::LogCapture log;
    auto prototype = Prototype(log);
    engine::Node* body = engine::Object::Instantiate(*prototype);
    engine::Node* arm = body->Find("Arm");
    auto* part = arm->GetComponent<BodyPart>();
    engine::Node* flame = hub->GameFxSpawner(Effect("Flame"), arm->Position(), glm::quat(1, 0, 0, 0));
    ASSERT_NE(flame, nullptr);
    flame->SetParent(arm);
    // The flame becomes the third entry, behind the template's child and the null one, so the
    // part's destruction meets all three kinds.
    part->effects.push_back(flame);
    // Handles are kept because they turn null when their node is destroyed, which a raw pointer
    // cannot show.
    engine::Handle<engine::Node> pooled = flame;
    engine::Handle<engine::Node> own = arm->Find("Spark");

    engine::Object::Destroy(body);
    Step();
    // This must be an assertion that stops the test, as the lines below dereference the flame.
    ASSERT_TRUE(pooled) << "a pooled effect outlives the part";
    EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(flame));
    ASSERT_NE(flame->Parent(), nullptr);
    EXPECT_EQ(flame->Parent()->Name(), "CacheDespawnObjects");
    EXPECT_FALSE(own) << "the template's own child goes with the part";
}

}  // namespace
}  // namespace game::test
