/*
 * Drives the camera shaker, the UI shaker and the reward icon spawner through a real frame loop
 * and checks their effect frame by frame. A test adds a component to a node, raises an event by
 * name on EventDispatcher, steps the loop and then reads node positions, child counts or the
 * angles the camera shaker writes through a hook. The hook, the time scale, the templates and the
 * listeners are static, so the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/TemplateLibrary.h"
#include "game/core/CoreComponentTypes.h"
#include "game/core/EventDispatcher.h"
#include "game/core/feedback/EasyCameraShaker.h"
#include "game/core/feedback/EasyDiamondMove.h"
#include "game/core/feedback/EasyUIShaker.h"

namespace game {
namespace {

// Stands in for a flying icon: keeps the flight its "Init" message brought.
class IconProbe : public engine::ComponentOf<IconProbe> {
public:
    IconProbe() { RegisterMessage("Init", &IconProbe::Init); }
    void Init(const EasyDiamondParameter& parameter) {
        flight = parameter;
        ++inits;
    }
    EasyDiamondParameter flight;
    int inits = 0;
};

class FeedbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop_.MakeCurrent();
        EventDispatcher::Cleanup();
        angles_ = glm::vec3(0.0f);
        // The hook hands out a reference, so the shaker reads and writes angles_ itself. It
        // captures the fixture and must be cleared before the fixture goes, which TearDown does.
        EasyCameraShaker::CurrentShakeAngles = [this]() -> glm::vec3& { return angles_; };
    }
    void TearDown() override {
        EasyCameraShaker::CurrentShakeAngles = nullptr;
        // A test that fails an ASSERT while paused leaves the scale at 0, and the next test's
        // routines would stand still.
        engine::Time::SetTimeScale(1.0f);
        engine::TemplateLibrary::Clear();
        EventDispatcher::Cleanup();
    }

    // Both prefabs are templates built in code, so no asset is read and each spawned icon carries
    // a probe.
    EasyDiamondMove* MakeMover() {
        auto* mover = engine::Node::Create("Rewards")->AddComponent<EasyDiamondMove>();
        mover->DiamondSpawnerPrefab = engine::TemplateLibrary::RegisterTemplate(
            "UI/DiamondIcon", [](engine::Node& root) { root.AddComponent<IconProbe>(); });
        mover->ExpSpawerPrefab = engine::TemplateLibrary::RegisterTemplate(
            "UI/ExpIcon", [](engine::Node& root) { root.AddComponent<IconProbe>(); });
        loop_.Step();  // subscribes on its first frame
        return mover;
    }

    engine::FrameLoop loop_;
    glm::vec3 angles_{0.0f};
};

TEST_F(FeedbackTest, CameraRollAlternatesWithinItsLimitThenEasesBack) {
    engine::Node::Create("Camera")->AddComponent<EasyCameraShaker>();
    angles_ = glm::vec3(0.0f, 0.0f, 4.95f);  // near the bound, so the clamp shows
    EventDispatcher::TriggerEvent("EventShakeCamera");
    std::vector<float> z;
    for (int i = 0; i < 12; ++i) {
        loop_.Step();
        z.push_back(angles_.z);
    }
    for (size_t i = 0; i < z.size(); ++i) EXPECT_LE(std::fabs(z[i]), 5.0f) << i;
    // Frame 1 adds a non-negative step, frame 2 a non-positive one, and so on.
    float previous = 4.95f;
    for (size_t i = 0; i < z.size(); ++i) {
        float step = z[i] - previous;
        // Zero is valid in either direction, because the clamp can swallow a step: from 4.95 a
        // push of 0.3 ends at 5, and a roll already at 5 cannot rise.
        if (i % 2 == 0)
            EXPECT_GE(step, 0.0f) << i;
        else
            EXPECT_LE(step, 0.0f) << i;
        previous = z[i];
    }
    // Taken after the twelve sampled frames; 30 frames later the roll must be closer to zero
    // without having reached it.
    float settled = angles_.z;
    for (int i = 0; i < 30; ++i) loop_.Step();
    EXPECT_LT(std::fabs(angles_.z), std::fabs(settled));
    EXPECT_GT(std::fabs(angles_.z), 0.0f);  // eases, does not snap
}

TEST_F(FeedbackTest, UiJoltStaysWithinItsRadiusAndEndsAtRest) {
    engine::Node* panel = engine::Node::Create("Panel");
    auto* shaker = panel->AddComponent<EasyUIShaker>();
    loop_.Step();
    EventDispatcher::TriggerEvent("EventShakeUI");
    bool moved = false;
    for (int i = 0; i < 11; ++i) {
        loop_.Step();
        EXPECT_LE(glm::length(panel->LocalPosition()), shaker->ShakeLevel + 1e-4f);
        moved = moved || panel->LocalPosition() != glm::vec3(0.0f);
    }
    EXPECT_TRUE(moved);
    // Thirteen frames after the event the jolt must be over, and the position is compared exactly
    // because the panel has to return to its origin, not just near it.
    loop_.Step();
    loop_.Step();
    EXPECT_FALSE(shaker->isShaking);
    EXPECT_EQ(panel->LocalPosition(), glm::vec3(0.0f));
}

TEST_F(FeedbackTest, ShakersLeaveTheBusWithTheirObject) {
    engine::Node* panel = engine::Node::Create("Panel");
    panel->AddComponent<EasyUIShaker>();
    engine::Node::Create("Camera")->AddComponent<EasyCameraShaker>();
    loop_.Step();
    // Destruction gets a frame to take effect before the events are raised. Afterwards the
    // untouched angles show that the camera shaker no longer listens; for the panel the check is
    // that raising its event runs through.
    engine::Object::Destroy(panel);
    engine::Object::Destroy(engine::SceneManager::Current()->FindNode("Camera"));
    loop_.Step();
    EventDispatcher::TriggerEvent("EventShakeUI");
    EventDispatcher::TriggerEvent("EventShakeCamera");
    loop_.Step();
    EXPECT_EQ(angles_, glm::vec3(0.0f));
}

TEST_F(FeedbackTest, RewardIconsAppearOneEveryTwoHundredthsOfASecond) {
    EasyDiamondMove* mover = MakeMover();
    // The 0 asks for no particular count, and the parameter then picks one from 8 to 11.
    EasyDiamondParameter reward({10, 20, 0}, {500, 900, 0}, DiamondSpawnerType::Coin, 0, true);
    ASSERT_GE(reward.Count, 8);
    ASSERT_LE(reward.Count, 11);
    EventDispatcher::TriggerEvent("EventSpawnUIDiamonds", reward);
    ASSERT_EQ(mover->GetNode()->ChildCount(), 1);  // the first in the frame of the event
    IconProbe* first = mover->GetNode()->GetChild(0)->GetComponent<IconProbe>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->inits, 1);
    EXPECT_EQ(first->flight.TargetPosition, glm::vec3(500, 900, 0));
    EXPECT_EQ(first->flight.Type, DiamondSpawnerType::Coin);
    EXPECT_TRUE(first->flight.IsLevelFly);
    EXPECT_EQ(mover->GetNode()->GetChild(0)->Position(), glm::vec3(10, 20, 0));

    // 0.02 s is a little more than one 60 fps frame: the next icon comes every second frame.
    loop_.Step();
    EXPECT_EQ(mover->GetNode()->ChildCount(), 1);
    loop_.Step();
    EXPECT_EQ(mover->GetNode()->ChildCount(), 2);
    // Enough for the largest reward: 11 icons need 10 more after the first, at two frames each 20
    // frames, and 32 have passed by then.
    for (int i = 0; i < 30; ++i) loop_.Step();
    EXPECT_EQ(mover->GetNode()->ChildCount(), reward.Count);
}

TEST_F(FeedbackTest, ExperienceIconsNeverLevelFlyAndAPauseHoldsTheRoutine) {
    EasyDiamondMove* mover = MakeMover();
    // Unpaused, the four icons after the first would need about 8 frames, so a single child after
    // 20 frames shows that the routine waits on scaled time. The first icon still appears, as it
    // is spawned by the event itself.
    engine::Time::SetTimeScale(0.0f);
    EventDispatcher::TriggerEvent(
        "EventSpawnUIExpValues",
        EasyDiamondParameter({0, 0, 0}, {1, 1, 0}, DiamondSpawnerType::Exp, 5, true));
    for (int i = 0; i < 20; ++i) loop_.Step();
    ASSERT_EQ(mover->GetNode()->ChildCount(), 1);
    EXPECT_FALSE(mover->GetNode()->GetChild(0)->GetComponent<IconProbe>()->flight.IsLevelFly);
    engine::Time::SetTimeScale(1.0f);
    for (int i = 0; i < 12; ++i) loop_.Step();
    EXPECT_EQ(mover->GetNode()->ChildCount(), 5);
}

TEST_F(FeedbackTest, ComponentsReadTheirFieldsFromFiles) {
    CoreComponentTypes::Register();
    // The JSON below names this template by path, so it is registered first.
    engine::TemplateLibrary::RegisterTemplate("UI/DiamondIcon",
                                              [](engine::Node& root) { root.AddComponent<IconProbe>(); });
    engine::Node* node = engine::Node::Create("Ui");
    engine::ComponentRegistry::AddFromJson(
        *node, {{"type", "EasyUIShaker"}, {"ShakeDuration", 0.5}, {"ShakeLevel", 3}}, "test");
    engine::ComponentRegistry::AddFromJson(
        *node, {{"type", "EasyDiamondMove"}, {"DiamondSpawnerPrefab", "UI/DiamondIcon"}}, "test");
    auto* shaker = node->GetComponent<EasyUIShaker>();
    auto* mover = node->GetComponent<EasyDiamondMove>();
    ASSERT_NE(shaker, nullptr);
    ASSERT_NE(mover, nullptr);
    EXPECT_FLOAT_EQ(shaker->ShakeDuration, 0.5f);
    EXPECT_FLOAT_EQ(shaker->ShakeLevel, 3.0f);
    ASSERT_TRUE(mover->DiamondSpawnerPrefab);
    EXPECT_EQ(mover->DiamondSpawnerPrefab->Path(), "UI/DiamondIcon");
}

}  // namespace
}  // namespace game
