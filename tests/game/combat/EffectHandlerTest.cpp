/*
 * Checks two small pieces of the combat code without a battle: an effect that waits out its delay
 * before it appears at a given point, and the list of ids a hit carries, which holds a fixed
 * number of them.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "game/combat/EffectHandler.h"
#include "game/combat/HitBuffIds.h"
#include "tests/game/ScratchApp.h"

namespace game::test {
namespace {

TEST(EffectHandlerTest, TheEffectShowsAtItsPointAfterTheDelayOrStaysHidden) {
    ScratchApp scratch;
    engine::Node* point = engine::Node::Create("ef_01");
    point->SetPosition(glm::vec3(1.0f, 2.0f, 3.0f));
    engine::Node* effect = engine::Node::Create("Spark");
    auto* handler = effect->AddComponent<EffectHandler>();
    handler->Delay = 0.25f;
    handler->Init(point);
    EXPECT_FALSE(effect->ActiveSelf());
    // At sixty steps a second, ten steps are about 0.17 s, short of the 0.25 s delay, and twenty
    // are about 0.33 s, past it.
    for (int i = 0; i < 10; ++i) scratch.app->Step();
    EXPECT_FALSE(effect->ActiveSelf());
    for (int i = 0; i < 10; ++i) scratch.app->Step();
    EXPECT_TRUE(effect->ActiveSelf());
    EXPECT_EQ(effect->Position(), glm::vec3(1.0f, 2.0f, 3.0f));

    engine::Node* lost = engine::Node::Create("Spark");
    lost->AddComponent<EffectHandler>()->Init(nullptr);
    for (int i = 0; i < 5; ++i) scratch.app->Step();
    EXPECT_FALSE(lost->ActiveSelf());
}

TEST(HitBuffIdsTest, AHitCarriesItsIdsInsideAndDropsOneTooManyWithAWarning) {
    engine::LogCapture log;
    HitBuffIds ids;
    // One push more than fits: the ids start at 100, so the one refused is the last, 100 +
    // Capacity.
    for (int i = 0; i < static_cast<int>(HitBuffIds::Capacity) + 1; ++i) ids.push_back(100 + i);
    EXPECT_EQ(ids.size(), HitBuffIds::Capacity);
    EXPECT_TRUE(ids.Contains(100));
    EXPECT_FALSE(ids.Contains(100 + static_cast<int>(HitBuffIds::Capacity)));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    HitBuffIds copy = ids;
    EXPECT_EQ(copy, ids);
}

}  // namespace
}  // namespace game::test
