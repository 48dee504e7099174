/*
 * Drives a support drone through its whole visit on simulated frames and checks positions,
 * animations, tint, events and pool state at chosen moments. The drone and the shop talk only
 * through global events: the drone raises one when its shop opens and waits for another that
 * closes it. Tests step time with `RunTo`, whose argument counts from the last `Mark`, so each
 * expected time is an offset from either `Init` or the shop closing. The `IsSupporting` flag in
 * the shared world shows whether the wave loop would still be waiting.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "game/core/Texts.h"
#include "game/world/SupportDrone.h"
#include "tests/game/world/UnitVisitFixture.h"

namespace game::test {
namespace {

const glm::vec3 kSpawn(0.0f, 6.0f, -20.0f);
const glm::vec3 kStop(2.0f, 4.0f, 0.0f);

/// The shipped drone taken from the pool as the wave loop does, after it set `IsSupporting`, with the
/// zone's drone points set unless a test clears them.
class SupportDroneTest : public UnitVisitFixture {
protected:
    // The fixture's own set-up comes first because `world` and `Listen` belong to it. The points
    // are in place before any drone is initialised, since the drone takes its begin and stop
    // positions from them by the end of `Init`.
    void SetUp() override {
        UnitVisitFixture::SetUp();
        shopOpened = &Listen(Texts::EventOnAreaClear);
        world->SupportDroneSpawnPoint = Point("11", kSpawn);
        world->SupportDroneStopPoint = Point("12", kStop);
    }

    SupportDrone* Spawn(const std::string& path = Texts::SupportDronePath) {
        engine::Node* node = SpawnUnit(path);
        EXPECT_NE(node, nullptr);
        return node ? node->GetComponent<SupportDrone>() : nullptr;
    }
    // `Mark` sits directly before `Init`, so a time such as 2.7 means 2.7 s after the visit began.
    SupportDrone* SpawnAndInit(const std::string& path = Texts::SupportDronePath) {
        world->IsSupporting = true;
        SupportDrone* drone = Spawn(path);
        Mark();
        drone->Init();
        return drone;
    }
    // Reads the live material rather than the colours stored on the drone, so it shows what the
    // fade has really written.
    static float TintAlpha(SupportDrone* drone) {
        return drone->ChangeAlphaRnderer->GetMaterial()->GetColor("_TintColor").a;
    }
    static float Distance(const SupportDrone* drone, glm::vec3 to) {
        return glm::distance(drone->GetNode()->Position(), to);
    }

    // Times at which the shop-open event was heard, relative to the latest `Mark`; its size is the
    // number of openings.
    std::vector<float>* shopOpened = nullptr;
};

// Expected timeline: 2 s of flight, a 0.1 s fade as the chest opens, and the shop at 2.7 s. After
// the close, the flag drops at 0.3 s and the drone is pooled at 2.3 s.
TEST_F(SupportDroneTest, TheDroneFliesInOpensTheShopAndLeavesWhenItCloses) {
    engine::LogCapture log;
    SupportDrone* drone = SpawnAndInit();
    ASSERT_NE(drone, nullptr);
    engine::Node* node = drone->GetNode();
    ASSERT_NE(drone->ChestOpenAnim.Get(), nullptr);
    ASSERT_NE(drone->ChestEffect.Get(), nullptr);
    ASSERT_NE(drone->ChangeAlphaRnderer.Get(), nullptr);
    const float tint = drone->defaultMatColor.a;
    EXPECT_GT(tint, 0.0f) << "read from the material at creation";
    EXPECT_FLOAT_EQ(drone->zeroAlphaColor.a, 0.0f);
    EXPECT_FLOAT_EQ(drone->zeroAlphaColor.r, drone->defaultMatColor.r);
    EXPECT_LT(Distance(drone, kSpawn), 1e-4f);

    // The two points are about 20.2 units apart, so being over 1 unit from both halfway through
    // shows a gradual flight and not a jump.
    RunTo(1.0f);
    EXPECT_GT(Distance(drone, kSpawn), 1.0f);
    EXPECT_GT(Distance(drone, kStop), 1.0f);
    RunTo(2.0f + kFrame);
    EXPECT_LT(Distance(drone, kStop), 1e-3f);
    EXPECT_TRUE(drone->ChestOpenAnim->IsPlaying("Box_Open"));
    EXPECT_TRUE(drone->changeColorToZero);
    // The fade's start is an absolute time; subtracting `mark` turns it into an offset that
    // `RunTo` accepts.
    const float opening = drone->startChangeToZeroTime - mark;
    RunTo(opening + 0.05f);
    EXPECT_GT(TintAlpha(drone), 0.0f);
    EXPECT_LT(TintAlpha(drone), tint) << "the fade is under way";
    RunTo(opening + 0.1f + kFrame);
    EXPECT_FLOAT_EQ(TintAlpha(drone), 0.0f) << "faded out within 0.1 s";
    EXPECT_FALSE(drone->changeColorToZero);
    EXPECT_TRUE(drone->ChestEffect->ActiveSelf());

    RunTo(3.5f);
    ASSERT_EQ(shopOpened->size(), 1u);
    // The event can only fire on a frame, so it may come up to one frame off 2.7 s; the extra 1%
    // absorbs rounding.
    EXPECT_NEAR((*shopOpened)[0], 2.7f, kFrame * 1.01f);
    EXPECT_TRUE(world->IsSupporting) << "the wave loop waits while the shop is open";
    EXPECT_LT(Distance(drone, kStop), 1e-3f) << "it hovers";

    EventDispatcher::TriggerEvent(Texts::EventCloseAreaClear);
    // Restarts the clock at the close. The effect is already off before any frame runs, while the
    // closing animation is checked only after a step.
    Mark();
    EXPECT_FALSE(drone->ChestEffect->ActiveSelf());
    Step();
    EXPECT_TRUE(drone->ChestOpenAnim->IsPlaying("Box_Close"));
    RunTo(0.3f - kFrame);
    EXPECT_TRUE(world->IsSupporting);
    RunTo(0.3f + kFrame);
    EXPECT_FALSE(world->IsSupporting);
    EXPECT_FALSE(InPool(node)) << "the battle goes on while the drone is still in view";
    // The flight home takes the 2 s between 0.3 and 2.3, so one frame earlier the drone must still
    // be out.
    RunTo(2.3f - kFrame);
    EXPECT_FALSE(InPool(node));
    RunTo(2.3f + kFrame);
    EXPECT_TRUE(InPool(node));
    EXPECT_LT(Distance(drone, kSpawn), 1e-3f);
    EXPECT_FLOAT_EQ(TintAlpha(drone), tint) << "the tint is restored for the next visit";
    EXPECT_EQ(shopOpened->size(), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(SupportDroneTest, AShopClosedAsSoonAsItOpensStillEndsTheVisit) {
    // Closes the shop from inside the opening event, before that trigger returns. The drone must
    // therefore be ready for the answer by the time it raises the event.
    EventDispatcher::AddEventListener(Texts::EventOnAreaClear, token,
                                      [] { EventDispatcher::TriggerEvent(Texts::EventCloseAreaClear); });
    SupportDrone* drone = SpawnAndInit();
    RunTo(2.7f + kFrame);
    ASSERT_EQ(shopOpened->size(), 1u);
    RunTo(2.7f + 0.3f + 2.0f * kFrame);
    EXPECT_FALSE(world->IsSupporting);
    RunTo(2.7f + 2.3f + 2.0f * kFrame);
    EXPECT_TRUE(InPool(drone->GetNode()));
    EXPECT_LT(Distance(drone, kSpawn), 1e-3f);
}

TEST_F(SupportDroneTest, WithoutDronePointsTheDroneOpensWhereThePlayerStands) {
    const glm::vec3 player(3.0f, 0.0f, 5.0f);
    Player(player);
    // Cleared before `Init`, which then falls back to the player's position for both ends of the
    // flight.
    world->SupportDroneSpawnPoint.Reset();
    world->SupportDroneStopPoint.Reset();
    SupportDrone* drone = SpawnAndInit();
    EXPECT_EQ(drone->beginPos, player);
    EXPECT_EQ(drone->stopPos, player);
    // Two samples fall within the 2 s flight and one after it, before the shop opens, so a drift
    // in either phase would show.
    for (float t : {0.5f, 1.5f, 2.5f}) {
        RunTo(t);
        EXPECT_LT(Distance(drone, player), 1e-4f);
    }
    RunTo(3.0f);
    EXPECT_EQ(shopOpened->size(), 1u);
}

TEST_F(SupportDroneTest, TheDroneFacesAwayFromTheCameraOnTheHorizontalPlaneEveryFrame) {
    engine::Node* camera = Camera(glm::vec3(10.0f, 8.0f, 4.0f));
    SupportDrone* drone = SpawnAndInit();
    engine::Node* node = drone->GetNode();
    // Through the flight in, the hover and a camera that moves.
    for (int frame = 0; frame < 200; ++frame) {
        // Moved before the step, so the drone has to follow the new camera position within that
        // same frame.
        if (frame == 150) camera->SetPosition(glm::vec3(-6.0f, 1.0f, 9.0f));
        Step();
        // The frame turns the drone before its flight moves it, so it faces from where it stood then.
        glm::vec3 away = node->Position() - camera->Position();
        away.y = 0.0f;
        const glm::vec3 forward = node->Forward();
        EXPECT_NEAR(forward.y, 0.0f, 1e-4f) << frame;
        // 0.999 allows about 2.6 degrees, enough for the distance flown after the turn; the check
        // after the loop is tighter because a hovering drone no longer moves.
        EXPECT_GT(glm::dot(forward, glm::normalize(away)), 0.999f) << frame;
    }
    const glm::vec3 still = node->Position() - camera->Position();
    EXPECT_NEAR(glm::dot(node->Forward(), glm::normalize(glm::vec3(still.x, 0.0f, still.z))), 1.0f, 1e-4f)
        << "hovering it faces straight away";
}

TEST_F(SupportDroneTest, ACloseThatIsNotAnAnswerToTheShopChangesNothing) {
    // Heard by a drone in the pool.
    SupportDrone* drone = SpawnAndInit();
    RunTo(3.0f);
    EventDispatcher::TriggerEvent(Texts::EventCloseAreaClear);
    // The clock still runs from `Init`: closing at 3.0 plus 2.3 s for leaving gives 5.3, so by 6.0
    // the drone is pooled.
    RunTo(6.0f);
    ASSERT_TRUE(InPool(drone->GetNode()));
    world->IsSupporting = true;
    EventDispatcher::TriggerEvent(Texts::EventCloseAreaClear);
    // Three more seconds is well past the 0.3 s in which an accepted close would clear the flag.
    RunTo(9.0f);
    EXPECT_TRUE(world->IsSupporting);

    // Heard while flying in: the visit goes on and the shop opens.
    shopOpened->clear();
    drone = SpawnAndInit();
    RunTo(1.0f);
    EventDispatcher::TriggerEvent(Texts::EventCloseAreaClear);
    RunTo(3.0f);
    // A close accepted at 1.0 would have cleared the flag by about 1.3.
    EXPECT_TRUE(world->IsSupporting);
    ASSERT_EQ(shopOpened->size(), 1u);
    EXPECT_NEAR((*shopOpened)[0], 2.7f, kFrame * 1.01f);
    EXPECT_LT(Distance(drone, kStop), 1e-3f);
}

TEST_F(SupportDroneTest, ADroneWithoutItsAnimationOrFadingPartStillFliesTheVisit) {
    // The template holds only the drone component, so the chest animation, effect and fading
    // renderer are all absent.
    engine::TemplateLibrary::RegisterTemplate("Units/Tests/BareDrone",
                                              [](engine::Node& root) { root.AddComponent<SupportDrone>(); });
    engine::LogCapture log;
    SupportDrone* drone = SpawnAndInit("Units/Tests/BareDrone");
    RunTo(2.5f);
    EXPECT_FALSE(drone->changeColorToZero) << "without the part the fade only changes the flag";
    RunTo(3.0f);
    ASSERT_EQ(shopOpened->size(), 1u);
    EventDispatcher::TriggerEvent(Texts::EventCloseAreaClear);
    Mark();
    RunTo(2.5f);
    EXPECT_FALSE(world->IsSupporting);
    EXPECT_TRUE(InPool(drone->GetNode()));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(SupportDroneTest, ADroneStillOutWhenTheBattleIsLeftGoesBackTintRestoredAndOpensNoShop) {
    SupportDrone* drone = SpawnAndInit();
    // At 2.2 s the fade is over but the shop is not yet open, so both a tint to restore and an
    // opening to cancel are pending.
    RunTo(2.2f);
    ASSERT_FLOAT_EQ(TintAlpha(drone), 0.0f);
    EventDispatcher::TriggerEvent(Texts::EventOnExitBattle);
    EXPECT_TRUE(InPool(drone->GetNode()));
    EXPECT_FLOAT_EQ(TintAlpha(drone), drone->defaultMatColor.a);
    // Runs well past 2.7 s, when the abandoned visit would have opened the shop.
    RunTo(5.0f);
    EXPECT_TRUE(shopOpened->empty());
}

TEST_F(SupportDroneTest, ADestroyedDroneNoLongerListensToTheShop) {
    // `Init` is left out on purpose: the drone listens from creation, not from the start of a
    // visit.
    SupportDrone* drone = Spawn();
    EXPECT_EQ(EventDispatcher::Controller().ListenerCount(Texts::EventCloseAreaClear), 1u);
    engine::Object::Destroy(drone->GetNode());
    Step();
    EXPECT_EQ(EventDispatcher::Controller().ListenerCount(Texts::EventCloseAreaClear), 0u);
    EventDispatcher::TriggerEvent(Texts::EventCloseAreaClear);
}

}  // namespace
}  // namespace game::test
