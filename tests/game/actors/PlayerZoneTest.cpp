// The shipped player played through a zone the way the HUD plays it: runs between the cover points, drag
// aiming, automatic fire, a weapon switch to the sniper rifle and its scope, and a grenade, with the
// battle camera following through its states.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/core/Mathf.h"
#include "engine/ui/Image.h"
#include "tests/game/actors/PlayerZoneFixture.h"

namespace game::test {
namespace {

class PlayerZoneTest : public PlayerZoneFixture {
protected:
    /// HUD frames, noting every camera state the camera goes through.
    void Play(int frames, bool fireReady, glm::vec2 drag = glm::vec2(0.0f)) {
        for (int i = 0; i < frames; ++i) {
            HudFrame(fireReady, drag);
            states.insert(std::string(camera->State()));
        }
    }
    /// Runs to the cover point of that index as the battle world orders it, the fire area untouched.
    void RunTo(int index) {
        actor->OnSwitchCover(index, false);
        const float startYaw = camera->HorizontalTarget;
        runTurn = 0.0f;
        int frames = 0;
        while (input->IsCoverSwitching && frames++ < 600) {
            Play(1, false);
            if (!player->IsInCover())
                runTurn = std::max(runTurn,
                                   std::abs(engine::Mathf::DeltaAngle(startYaw, camera->HorizontalTarget)));
        }
        ASSERT_FALSE(input->IsCoverSwitching) << "arrived at cover point " << index;
        Play(30, false);
    }
    float ScopeAlpha() const {
        engine::Image* image = hud->ImgScope.Get();
        return image->HasMaterialInstance() ? image->MaterialInstance().GetFloat("_Alpha") : 0.0f;
    }

    std::set<std::string> states;
    float runTurn = 0.0f;  // how far the camera turned on the last run, out of cover (degrees)
};

TEST_F(PlayerZoneTest, ThePlayerPlaysThroughTheZoneAsTheHudDrivesIt) {
    CharacterMotor* first = SpawnEnemy(glm::vec3(-7.0f, 0.0f, 16.0f));
    CharacterMotor* second = SpawnEnemy(glm::vec3(1.0f, 0.0f, 18.0f));
    SpawnPlayer(0);
    Play(1, false);
    ASSERT_EQ(player->Cover(), covers[0]);
    EXPECT_EQ(camera->State(), "LowCover");
    EXPECT_EQ(camera->Viewer.Get(), world->PlayerViewers[0].Get());

    // Drag onto the first enemy with the fire area held: the aim over the cover and automatic fire.
    AimOnto(Chest(first), true);
    const int rifleLoaded = rifle->LoadedBullets;
    Play(60, true);
    EXPECT_EQ(controller->CurrentAimMotor(), first);
    EXPECT_LT(rifle->LoadedBullets, rifleLoaded) << "fired by itself on the enemy";
    EXPECT_EQ(camera->State(), "LowCoverAim");
    EXPECT_GT(camera->CrosshairAlpha(), 0.5f);
    Play(60, false);
    EXPECT_EQ(camera->State(), "LowCover") << "the aim ends with the finger";

    // The run to the next cover point: the camera follows out of cover and back into it.
    RunTo(1);
    EXPECT_GT(runTurn, 1.0f) << "the view follows the run";
    EXPECT_EQ(player->Cover(), covers[1]);
    EXPECT_EQ(camera->Viewer.Get(), world->PlayerViewers[1].Get());
    EXPECT_EQ(camera->State(), "LowCover");

    // The sniper rifle: held on the second enemy the scope overlay fades in and the scope view comes
    // once it has run 0.35 s; the release fires once and the overlay fades out.
    input->SwitchWeapon();
    Play(90, false);
    ASSERT_EQ(player->EquippedWeapon().Gun(), sniper);
    AimOnto(Chest(second), true);
    const int sniperLoaded = sniper->LoadedBullets;
    Play(60, true);
    EXPECT_TRUE(controller->IsScoping());
    EXPECT_TRUE(hud->ImgScope->GetNode()->ActiveSelf());
    EXPECT_NEAR(ScopeAlpha(), 0.75f, 1e-3f);
    EXPECT_EQ(camera->State(), "LowCoverScope");
    EXPECT_EQ(sniper->LoadedBullets, sniperLoaded) << "a gun that fires on release waits";
    Play(60, false);
    EXPECT_EQ(sniper->LoadedBullets, sniperLoaded - 1) << "one shot on the release";
    EXPECT_FALSE(hud->ImgScope->GetNode()->ActiveSelf());
    EXPECT_FALSE(controller->ScopeInput);

    // A grenade from the HUD's button, aimed with the held finger and thrown by lifting it.
    player->InputTakeGrenade();
    Play(40, true, glm::vec2(0.0f, 3.0f));
    ASSERT_TRUE(player->IsGrenadeTakenOut());
    EXPECT_EQ(camera->State(), "LowCoverGrenade");
    EXPECT_NE(controller->ExplosionPreviewObject(), nullptr);
    Play(120, false);
    EXPECT_FALSE(player->HasGrenadeInHand()) << "thrown on the release";
    EXPECT_EQ(controller->ExplosionPreviewObject(), nullptr);

    // On to the last point.
    RunTo(2);
    EXPECT_EQ(player->Cover(), covers[2]);
    EXPECT_EQ(camera->Viewer.Get(), world->PlayerViewers[2].Get());
    for (const char* state : {"LowCover", "LowCoverAim", "LowCoverScope", "LowCoverGrenade"})
        EXPECT_TRUE(states.count(state)) << state;
}

}  // namespace
}  // namespace game::test
