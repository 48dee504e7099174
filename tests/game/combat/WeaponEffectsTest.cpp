/*
 * Exercises the flashes, sounds, pooled effects, noise alerts and ammo label that go with a
 * weapon. Most tests call the handlers (OnFire, OnEmptyFire, OnMeleeAttack and so on) directly on
 * the components, so no real shot or swing is needed, then step frames and read the outcome.
 * Delays and lifetimes run on stepped time, at 60 frames to the second, so the Step counts are
 * part of what is tested. Alerts go the other way round: a broadcast reaches listener boxes within
 * range, and each box keeps what it heard in its HeardAlerts.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Object.h"
#include "engine/template/TemplateLibrary.h"
#include "engine/ui/Text.h"
#include "game/ai/GeneratedAlert.h"
#include "game/ai/Util.h"
#include "game/combat/AIListener.h"
#include "game/combat/AIListeners.h"
#include "game/combat/Alert.h"
#include "game/combat/Alerts.h"
#include "game/combat/EffectHandler.h"
#include "game/combat/Gun.h"
#include "game/combat/GunAlerts.h"
#include "game/combat/GunAmmo.h"
#include "game/combat/GunEffects.h"
#include "game/combat/GunSounds.h"
#include "game/combat/IAlertListener.h"
#include "game/combat/Melee.h"
#include "game/combat/MeleeAlerts.h"
#include "game/combat/MeleeEffects.h"
#include "game/core/GamePoolManager.h"
#include "game/core/SpawnPool.h"
#include "game/core/audio/AudioManager.h"
#include "tests/game/combat/ArmsFixture.h"
#include "tests/game/combat/HeardAlerts.h"

namespace game::test {
namespace {

// The fixture's rifle carries only Gun and GunEffects. A test that needs sounds or alerts adds
// GunSounds or GunAlerts itself, so the handlers under test are the ones it calls by name.
class WeaponEffectsTest : public ArmsFixture {
protected:
    void SetUp() override {
        ArmsFixture::SetUp();
        // PlayingSources walks the tree under AudioManager::audioRoot(), so a manager has to be in
        // the scene before a test counts sounds.
        engine::Node::Create("Audio")->AddComponent<AudioManager>();
        engine::TemplateLibrary::RegisterTemplate("Test/Flash", [](engine::Node& root) {
            auto* particles = root.AddComponent<engine::ParticleSystem>();
            // With playOnAwake off, a flash that is found playing was started by GunEffects and
            // not by its own creation. The one second of duration outlasts the few frames a test
            // steps, so a flash does not run out by itself between two checks.
            particles->playOnAwake = false;
            particles->loop = false;
            particles->duration = 1.0f;
            particles->startLifetime = 1.0f;
        });
        gunNode = engine::Node::Create("Rifle");
        engine::Node* aim = engine::Node::Create("Aim", gunNode);
        engine::Node* shell = engine::Node::Create("Shell", gunNode);
        gun = gunNode->AddComponent<Gun>();
        gun->Aim = aim;
        gun->ShellPoint = shell;
        effects = gunNode->AddComponent<GunEffects>();
        effects->Fire = engine::TemplateLibrary::Load("Test/Flash");
        effects->Shell = engine::TemplateLibrary::Load("Test/Flash");
        effects->EmptyFire = Effect("Click");
    }

    /// A character-layer box with ears at the position.
    HeardAlerts* Listener(glm::vec3 position, float hearing = 1.0f) {
        engine::Node* node = Box("Listener", position, glm::vec3(0.5f), "Character");
        auto* ears = node->AddComponent<HeardAlerts>();
        node->AddComponent<AIListener>()->Hearing = hearing;
        return ears;
    }

    // Counts the sources that are sounding at this moment, not the sounds started so far: a clip
    // that has ended drops out again. The argument true takes in inactive children as well.
    int PlayingSources() const {
        int playing = 0;
        for (auto* source : AudioManager::audioRoot()->GetComponentsInChildren<engine::AudioSource>(true))
            playing += source->IsPlaying();
        return playing;
    }

    // Plain pointers to one node and two of its components. A test that destroys gunNode must not
    // use any of the three afterwards.
    engine::Node* gunNode = nullptr;
    Gun* gun = nullptr;
    GunEffects* effects = nullptr;
};

TEST_F(WeaponEffectsTest, TwoShotsInAFrameFlashAndSoundTwiceTheSecondAfterTheInterval) {
    auto* sounds = gunNode->AddComponent<GunSounds>();
    // At 0.05 s the clip lasts three frames, less than the six between the shots. The first sound
    // is therefore over before the second begins, and a count of 1 at the end can only be the
    // second shot.
    sounds->Fire = {engine::AudioClip::Create("Shot", 0.05f)};
    effects->OnFire(0.0f);
    effects->OnFire(0.1f);
    // The effect objects exist and hang under the gun's points as soon as OnFire returns; only the
    // playing waits for its delay.
    ASSERT_NE(effects->FireEffect(), nullptr);
    EXPECT_EQ(effects->FireEffectGo()->Parent(), gun->Aim.Get());
    EXPECT_EQ(effects->ShellEffectGo()->Parent(), gun->ShellPoint.Get());
    sounds->OnFire(0.0f);
    sounds->OnFire(0.1f);
    EXPECT_FALSE(effects->FireEffect()->IsPlaying());  // a delay of 0 still waits for the next frame
    Step();
    EXPECT_TRUE(effects->FireEffect()->IsPlaying());
    EXPECT_TRUE(effects->ShellEffect()->IsPlaying());
    EXPECT_EQ(PlayingSources(), 1);
    // The one-second flash would still be playing when the second shot is due. Stopping and
    // clearing it here makes the later IsPlaying prove a new start.
    effects->FireEffect()->Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
    // One frame has passed and four more make five, about 0.083 s, which is still short of the 0.1
    // s delay. The sixth frame reaches it.
    Step(4);
    EXPECT_FALSE(effects->FireEffect()->IsPlaying());
    EXPECT_EQ(PlayingSources(), 0);
    Step();  // 0.1 s after the first
    EXPECT_TRUE(effects->FireEffect()->IsPlaying());
    EXPECT_EQ(PlayingSources(), 1);

    // The flash is made once; ceasing fire hides it.
    engine::Node* flash = effects->FireEffectGo();
    effects->OnCeaseFire();
    EXPECT_FALSE(flash->ActiveSelf());
    effects->OnFire(0.0f);
    EXPECT_EQ(effects->FireEffectGo(), flash);
    EXPECT_TRUE(flash->ActiveSelf());
}

// DontPlayFireParticle holds back only the playing of the flash: its object is still made and
// activated, and the shell effect is not affected.
TEST_F(WeaponEffectsTest, WithoutFireParticlesTheFlashShowsStillAndTheShellStillPlays) {
    effects->DontPlayFireParticle = true;
    effects->OnFire(0.0f);
    Step();
    EXPECT_TRUE(effects->FireEffectGo()->ActiveSelf());
    EXPECT_FALSE(effects->FireEffect()->IsPlaying());
    EXPECT_TRUE(effects->ShellEffect()->IsPlaying());
    // A gun without an aim point shows no flash.
    engine::Node* bare = engine::Node::Create("Bare");
    bare->AddComponent<Gun>();
    auto* bareEffects = bare->AddComponent<GunEffects>();
    // The effect is set and only the aim point is absent, so the null result below comes from the
    // missing point and not from a missing template.
    bareEffects->Fire = effects->Fire;
    bareEffects->OnFire(0.0f);
    EXPECT_EQ(bareEffects->FireEffect(), nullptr);
}

// The listeners stand at 15 and 25, on either side of the range of 20, so one hears the click and
// the other does not.
TEST_F(WeaponEffectsTest, AnEmptyPullSpawnsItsEffectForThreeSecondsAndAlertsTwenty) {
    auto* alerts = gunNode->AddComponent<GunAlerts>();
    HeardAlerts* near = Listener(glm::vec3(0.0f, 0.0f, 15.0f));
    HeardAlerts* far = Listener(glm::vec3(0.0f, 0.0f, 25.0f));
    Step();
    effects->OnEmptyFire();
    alerts->OnEmptyFire();
    EXPECT_EQ(hub->Count("Click"), 1);
    EXPECT_EQ(effects->SpawnedCount(), 1);
    ASSERT_EQ(near->heard.size(), 1u);
    EXPECT_TRUE(far->heard.empty());
    EXPECT_EQ(near->heard[0].Range, 20.0f);
    EXPECT_TRUE(near->heard[0].IsHostile);
    EXPECT_TRUE(near->heard[0].IsDirect);

    // Its life over, the effect goes back to the pool and leaves the list, whoever takes it next.
    Step(3 * 60 + 2);
    // 182 frames are the three seconds (180 frames) and two more, so the return to the pool has
    // been handled by the time the list is read.
    EXPECT_EQ(effects->SpawnedCount(), 0);
    // Ten pulls in one frame need ten effects at once, among which the returned one may be handed
    // out again. A count of exactly 10 shows that the expired entry is not still being counted.
    for (int i = 0; i < 10; ++i) effects->OnEmptyFire();
    Step();
    EXPECT_EQ(effects->SpawnedCount(), 10);
}

// Room is reserved from effect life, fire rate and rays per shot. The expected numbers fit one
// volley on top of those alive: (1 s * 7 + 1) * 2 = 16 and (3 s * 7 + 1) * 2 = 44. The second gun,
// at a rate of 1000, runs into the upper bound of 64.
TEST_F(WeaponEffectsTest, AGunHoldsRoomInThePoolForTheImpactsItsFireRateCanHaveAlive) {
    engine::TemplateLibrary::RegisterTemplate(
        "Test/Flesh", [](engine::Node& root) { root.AddComponent<EffectHandler>()->Life = 1.0f; });
    effects->HitActor = engine::TemplateLibrary::Load("Test/Flesh");
    effects->HitAttach = Effect("Attach");
    effects->HitScene = Effect("Dust");
    gun->Rate = 7.0f;
    gun->BulletsPerShot = 2;
    // A fast projectile gun beside it.
    engine::Node* launcherNode = engine::Node::Create("Launcher");
    auto* launcher = launcherNode->AddComponent<Gun>();
    launcher->Rate = 1000.0f;
    launcher->Bullet = Effect("Rocket");
    // Both guns name the same HitScene template, so they share one prefab pool. The 64 expected
    // below leaves no room for a share of the rifle's on top.
    launcherNode->AddComponent<GunEffects>()->HitScene = effects->HitScene;
    Step();
    SpawnPool* pool = GamePoolManager::Instance().entityPool();
    ASSERT_NE(pool, nullptr);
    // Gives -1 when the template has no prefab pool at all, which keeps that case apart from a
    // pool with nothing reserved. The zeros at the end therefore also say that the pools outlive
    // the guns.
    auto held = [&](const std::shared_ptr<const engine::Template>& prefab) {
        const PrefabPool* prefabs = pool->GetPrefabPool(prefab->Name());
        return prefabs ? prefabs->ReservedCount() : -1;
    };
    EXPECT_EQ(held(effects->HitActor), 16) << "its handler's 1 s at 7 volleys of 2 rays";
    EXPECT_EQ(pool->GetPrefabPool("Flesh")->TotalCount(), 16u) << "made at the start";
    EXPECT_EQ(held(effects->HitAttach), 44) << "the hit character's 3 s";
    EXPECT_EQ(held(effects->HitScene), 64) << "only the projectile gun's, held to 64";

    // Copies of the shared pointers, taken first because effects is destroyed along with gunNode
    // and the lookups below still need the template names.
    const auto flesh = effects->HitActor, attach = effects->HitAttach, dust = effects->HitScene;
    engine::Object::Destroy(launcherNode);
    engine::Object::Destroy(gunNode);
    Step();
    EXPECT_EQ(held(flesh), 0) << "the room goes back with the gun";
    EXPECT_EQ(held(attach), 0);
    EXPECT_EQ(held(dust), 0);
}

TEST_F(WeaponEffectsTest, AReloadStartAlertsTenAndTheFullMagazineNothing) {
    auto* alerts = gunNode->AddComponent<GunAlerts>();
    HeardAlerts* ears = Listener(glm::vec3(0.0f, 0.0f, 8.0f));
    Step();
    // Three reload messages in a row and one alert heard: only the start of the magazine load
    // makes a noise. The listener at 8 is within its range of 10.
    alerts->OnMagazineLoadStart();
    alerts->OnFullyLoaded();
    alerts->OnBulletLoad();
    ASSERT_EQ(ears->heard.size(), 1u);
    EXPECT_EQ(ears->heard[0].Range, 10.0f);
    // The holder's actor is credited.
    Actor* holder = Spawn(2);
    gun->Character = holder->Motor();
    alerts->OnFire(0.0f);
    ASSERT_EQ(ears->heard.size(), 2u);
    EXPECT_EQ(ears->heard[1].Actor.Get(), holder);
}

// A listener hears up to range times hearing. With a range of 20, a hearing of 0.5 reaches 10, so
// 9 is heard and 11 is not; a hearing of 1 reaches 19, and a hearing of 0 does not even reach 5.
TEST_F(WeaponEffectsTest, HearingScalesTheRangeOfEveryAlert) {
    struct Case {
        float distance;
        float hearing;
        bool hears;
    };
    const Case cases[] = {{9.0f, 0.5f, true}, {11.0f, 0.5f, false}, {19.0f, 1.0f, true}, {5.0f, 0.0f, false}};
    std::vector<HeardAlerts*> ears;
    // The pairs of listener and broadcast stand 100 apart along x, far beyond the range of 20, so
    // each listener can only be reached by its own broadcast.
    for (size_t i = 0; i < std::size(cases); ++i)
        ears.push_back(
            Listener(glm::vec3(100.0f * static_cast<float>(i), 0.0f, cases[i].distance), cases[i].hearing));
    Step();
    for (size_t i = 0; i < std::size(cases); ++i)
        Alerts::Broadcast(glm::vec3(100.0f * static_cast<float>(i), 0.0f, 0.0f), 20.0f, true, nullptr, true);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ears[i]->heard.size(), cases[i].hears ? 1u : 0u)
            << cases[i].distance << " " << cases[i].hearing;
    // A range of 0 is no alert; a disabled listener hears nothing and leaves the registry.
    Alerts::Broadcast(glm::vec3(0.0f), 0.0f, true, nullptr, true);
    // This listener heard a broadcast from the origin in the loop above. With its position
    // unchanged, the count staying at 1 is due to the zero range and then to the disabling.
    ears[0]->GetComponent<AIListener>()->SetEnabled(false);
    EXPECT_EQ(AIListeners::Get(ears[0]->GetNode()), nullptr);
    Alerts::Broadcast(glm::vec3(0.0f), 20.0f, true, nullptr, true);
    EXPECT_EQ(ears[0]->heard.size(), 1u);
}

// All four listeners have queriesOnAlert set. One alert each shows that what a listener does while
// it is being told neither skips nor repeats the others.
TEST_F(WeaponEffectsTest, ABroadcastHandsOutFromItsOwnCopyOfTheQuery) {
    std::vector<HeardAlerts*> ears;
    for (int i = 0; i < 4; ++i) ears.push_back(Listener(glm::vec3(static_cast<float>(i), 0.0f, 3.0f)));
    for (HeardAlerts* e : ears) e->queriesOnAlert = true;
    Step();
    Alerts::Broadcast(glm::vec3(0.0f), 20.0f, true, nullptr, true);
    for (HeardAlerts* e : ears) EXPECT_EQ(e->heard.size(), 1u);
}

TEST_F(WeaponEffectsTest, AnAlertIsCreditedToItsCharacterOrElseToItsGenerator) {
    HeardAlerts* ears = Listener(glm::vec3(0.0f, 0.0f, 5.0f));
    Step();
    Actor* thrower = Spawn(0);
    engine::Node* blast = engine::Node::Create("Blast");
    // The node is switched off before Alert is added, because an active one would sound at once,
    // before Generator could be set.
    blast->SetActive(false);
    auto* noise = blast->AddComponent<Alert>();
    noise->Generator = thrower;
    blast->SetActive(true);  // AutoActivate: heard as it comes on
    ASSERT_EQ(ears->heard.size(), 1u);
    EXPECT_EQ(ears->heard[0].Actor.Get(), thrower);
    EXPECT_FALSE(ears->heard[0].IsDirect);
    EXPECT_FALSE(ears->heard[0].IsHostile);

    Actor* shouter = Spawn(2);
    // Here the Alert sits on the character's own node, so the character itself is credited and the
    // alert is direct. The blast above had only a Generator to name, and its alert was indirect.
    shouter->GetNode()->AddComponent<Alert>();  // enabled at once with AutoActivate
    ASSERT_EQ(ears->heard.size(), 2u);
    EXPECT_EQ(ears->heard[1].Actor.Get(), shouter);
    EXPECT_TRUE(ears->heard[1].IsDirect);
}

// Effects and alerts are separate components on the blade, each called by hand. Of the two alert
// calls only the hit is heard, with its range of 20, while both effect calls leave an object in
// the list.
TEST_F(WeaponEffectsTest, MeleeEffectsAndAlertsFollowTheSwingAndGoWithTheComponent) {
    Actor* holder = Spawn(2);
    engine::Node* blade = engine::Node::Create("Blade");
    auto* melee = blade->AddComponent<Melee>();
    auto* swingEffects = blade->AddComponent<MeleeEffects>();
    auto* swingAlerts = blade->AddComponent<MeleeAlerts>();
    melee->Character = holder->Motor();
    swingEffects->Attack = Effect("Swish");
    swingEffects->Moment = Effect("Whoosh");
    HeardAlerts* ears = Listener(glm::vec3(0.0f, 0.0f, 10.0f));
    Step();
    swingEffects->OnMeleeAttack();
    swingEffects->OnMeleeMoment();
    swingAlerts->OnMeleeAttack();  // range 0: no alert
    swingAlerts->OnMeleeHit();
    EXPECT_EQ(swingEffects->SpawnedCount(), 2);
    ASSERT_EQ(ears->heard.size(), 1u);
    EXPECT_EQ(ears->heard[0].Range, 20.0f);
    EXPECT_EQ(melee->MeleeEffects(), swingEffects);

    // A handle and not a plain pointer, since it must turn empty when the object is destroyed.
    // Disabling the component has to take its effects with it, not merely hide them.
    engine::Handle<engine::Node> made;
    for (engine::Node* root : engine::SceneManager::Current()->ActiveScene()->RootNodes())
        if (root->Name() == "Swish(Clone)") made = root;
    ASSERT_TRUE(made.Get());
    swingEffects->SetEnabled(false);
    Step();
    EXPECT_FALSE(made.Get());
    EXPECT_EQ(swingEffects->SpawnedCount(), 0);
}

// The label follows the motor from frame to frame, so each change of state needs a Step before the
// text is read. The flags are changed one after another and keep their values: HideWhenNone is
// still on in the last part.
TEST_F(WeaponEffectsTest, AnAmmoLabelShowsTheGunInHandAndHidesForTheDead) {
    Actor* holder = Spawn(0);
    CharacterMotor* motor = holder->Motor();
    engine::Node* label = engine::Node::Create("Ammo");
    auto* text = label->AddComponent<engine::Text>();
    auto* ammo = label->AddComponent<GunAmmo>();
    ammo->Motor = motor;
    gun->Name = "AK";
    motor->Weapon.RightItem = gunNode;
    motor->IsEquipped = true;
    Step();
    EXPECT_EQ(text->GetText(), "AK " + std::to_string(gun->LoadedBulletsLeft()));
    EXPECT_TRUE(text->Enabled());

    // No gun in hand: the last text stays, shown unless HideWhenNone.
    motor->IsEquipped = false;
    Step();
    EXPECT_EQ(text->GetText(), "AK " + std::to_string(gun->LoadedBulletsLeft()));
    EXPECT_TRUE(text->Enabled());
    ammo->HideWhenNone = true;
    Step();
    EXPECT_FALSE(text->Enabled());

    // The gun is back in hand, so HideWhenNone no longer applies and the label can only be hidden
    // because the holder is dead.
    motor->IsEquipped = true;
    motor->IsAlive = false;
    Step();
    EXPECT_FALSE(text->Enabled());
    ammo->HideWhenDead = false;
    Step();
    EXPECT_TRUE(text->Enabled());
}

}  // namespace
}  // namespace game::test
