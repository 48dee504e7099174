/*
 * Checks combat gear that strikes characters or is used by hand: melee swings, phones and radios,
 * a flashlight, a delayed projectile and a damage volume. Contacts are not left to the physics
 * step: the tests hand colliders to OnTriggerEnter() themselves, so their number and order are
 * exact. Results are read from a HitRecorder on the struck object or from a character's health. A
 * melee strike has a fixed order, Request, Begin, BeginScan, contacts, Moment, EndScan, End, and a
 * contact counts only while the scan is open.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/render/Light.h"
#include "engine/scene/Object.h"
#include "game/actors/CharacterHealth.h"
#include "game/combat/BodyPartHealth.h"
#include "game/combat/BulletShield.h"
#include "game/combat/DamageTrigger.h"
#include "game/combat/Flashlight.h"
#include "game/combat/IMeleeListener.h"
#include "game/combat/Melee.h"
#include "game/combat/Phone.h"
#include "game/combat/Projectile.h"
#include "game/combat/Radio.h"
#include "tests/game/combat/ArmsFixture.h"

namespace game::test {
namespace {

/// Writes down a melee weapon's notifications in order.
class SwingLog : public engine::ComponentOf<SwingLog>, public IMeleeListener {
public:
    std::string log;
    void OnMeleeAttack() override { log += "attack "; }
    void OnMeleeHit() override { log += "hit "; }
    void OnMeleeMoment() override { log += "moment "; }
};

class MeleeTest : public ArmsFixture {
protected:
    // The attacker is in group 2, so actors spawned in group 0 are enemies and those in group 2
    // are allies. The blade is a node of its own, tied to its holder only through Character.
    void SetUp() override {
        ArmsFixture::SetUp();
        attacker = Spawn(2);
        engine::Node* blade = engine::Node::Create("Blade");
        blade->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
        swings = blade->AddComponent<SwingLog>();
        melee = blade->AddComponent<Melee>();
        melee->Character = attacker->Motor();
    }

    /// A body part of the character: a trigger box under it with a body part health.
    engine::Collider* Part(Actor* owner, const std::string& name) {
        engine::Node* part = engine::Node::Create(name, owner->GetNode());
        auto* box = part->AddComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        part->AddComponent<BodyPartHealth>();
        return box;
    }

    // Runs one whole strike with the given contacts in order. The cooldown must be over before the
    // call: a refused request fails the ASSERT, which leaves this helper but not the test that
    // called it.
    void Swing(std::initializer_list<engine::Collider*> touched) {
        ASSERT_TRUE(melee->Request());
        melee->Begin();
        melee->BeginScan();
        for (engine::Collider* collider : touched) melee->OnTriggerEnter(*collider);
        melee->Moment();
        melee->EndScan();
        melee->End();
    }

    Actor* attacker = nullptr;
    Melee* melee = nullptr;
    SwingLog* swings = nullptr;
};

TEST_F(MeleeTest, AScanHitsEachCharacterOnceAndSparesItsHolderShieldsAndAlliesBodyParts) {
    Actor* enemy = Spawn(0);
    auto* seen = enemy->GetNode()->AddComponent<HitRecorder>();
    engine::Collider* head = Part(enemy, "Head");
    engine::Collider* chest = Part(enemy, "Chest");
    Actor* ally = Spawn(2);
    auto* allySeen = ally->GetNode()->AddComponent<HitRecorder>();
    engine::Collider* allyArm = Part(ally, "Arm");
    engine::Node* shield = Box("Shield", glm::vec3(0.0f), glm::vec3(1.0f));
    shield->AddComponent<BulletShield>();
    auto* shieldSeen = shield->AddComponent<HitRecorder>();

    // Head and chest belong to the same enemy, so the second contact adds nothing and the hit
    // names the head, which came first.
    Swing({head, chest, allyArm, shield->GetComponent<engine::Collider>(),
           attacker->GetNode()->GetComponent<engine::Collider>()});
    ASSERT_EQ(seen->hits.size(), 1u);  // head and chest: one receptor
    EXPECT_TRUE(allySeen->hits.empty());
    EXPECT_TRUE(shieldSeen->hits.empty());
    const Hit& hit = seen->hits[0];
    EXPECT_EQ(hit.Damage, 20.0f);
    EXPECT_EQ(hit.Attacker.Get(), attacker->GetNode());
    EXPECT_EQ(hit.Target.Get(), head->GetNode());
    EXPECT_EQ(hit.Pow, 5.0f);
    EXPECT_TRUE(hit.IsAreaOfEffect);
    // Five colliders were passed but "hit" appears once, for the one that was struck. It stands
    // before "moment" because Swing() delivers the contacts before it calls Moment().
    EXPECT_EQ(swings->log, "attack hit moment ");

    // The ally's own collider carries no body part: it is not filtered. A new scan hits the enemy again.
    for (int i = 0; i < 31; ++i) Step();
    // The 31 frames above are 0.517 s, just past the cooldown of 0.5 s, so the request inside
    // Swing() is granted.
    Swing({ally->GetNode()->GetComponent<engine::Collider>(), head});
    EXPECT_EQ(allySeen->hits.size(), 1u);
    EXPECT_EQ(seen->hits.size(), 2u);
}

TEST_F(MeleeTest, TheWeaponKindGivesTheHitType) {
    struct Case {
        WeaponType weapon;
        HitType hit;
    };
    // Minigun and DualWield both come out as Fist, and Launcher as the plain Shotgun type rather
    // than a melee one. The order matters, because the check after the loop picks the launcher by
    // its index.
    const Case cases[] = {
        {WeaponType::Pistol, HitType::PistolMelee},   {WeaponType::Rifle, HitType::RifleMelee},
        {WeaponType::Shotgun, HitType::ShotgunMelee}, {WeaponType::Sniper, HitType::SniperMelee},
        {WeaponType::Launcher, HitType::Shotgun},     {WeaponType::Minigun, HitType::Fist},
        {WeaponType::Machete, HitType::Machete},      {WeaponType::DualWield, HitType::Fist}};
    Actor* enemy = Spawn(0);
    auto* seen = enemy->GetNode()->AddComponent<HitRecorder>();
    engine::Collider* body = enemy->GetNode()->GetComponent<engine::Collider>();
    for (const Case& c : cases) {
        melee->Type = c.weapon;
        // All passes run without a Step() between them, so with a cooldown left the second request
        // would be refused.
        melee->Cooldown = 0.0f;
        Swing({body});
        // Each pass adds one hit, which keeps the indices of hits and cases in line: hits[4] is
        // the launcher's.
        ASSERT_FALSE(seen->hits.empty());
        EXPECT_EQ(seen->hits.back().Type, c.hit) << static_cast<int>(c.weapon);
    }
    // A launcher's strike counts as a gun hit.
    EXPECT_TRUE(seen->hits[4].IsGunHit());
}

TEST_F(MeleeTest, AnAttackWaitsForTheCooldownFromItsBegin) {
    EXPECT_TRUE(melee->Request());
    melee->Begin();
    EXPECT_FALSE(melee->Request());
    melee->End();
    EXPECT_FALSE(melee->Request());  // 0.5 s from the begin
    // 20 frames are 0.333 s, still too early; the 12 that follow make 32 frames, 0.533 s. Had the
    // time been counted from a later call than Begin(), the margin would be the same here, as no
    // frame passes between Begin() and End().
    Step(20);
    EXPECT_FALSE(melee->Request());
    Step(12);
    EXPECT_TRUE(melee->Request());
    // Nothing is hit outside a scan.
    Actor* enemy = Spawn(0);
    auto* seen = enemy->GetNode()->AddComponent<HitRecorder>();
    // Begin() without BeginScan(): the attack has started but no scan is open, so the contact is
    // dropped.
    melee->Begin();
    melee->OnTriggerEnter(*enemy->GetNode()->GetComponent<engine::Collider>());
    EXPECT_TRUE(seen->hits.empty());
}

TEST_F(ArmsFixture, PhonesAndRadiosCallOnOppositeUses) {
    Actor* holder = Spawn(2);
    auto* calls = holder->GetNode()->AddComponent<HitRecorder>();
    Phone* phone = engine::Node::Create("Phone")->AddComponent<Phone>();
    Radio* radio = engine::Node::Create("Radio")->AddComponent<Radio>();
    EXPECT_TRUE(phone->HasAlternateAiming);
    EXPECT_TRUE(phone->IsAlternateContinuous);
    struct Case {
        Tool* tool;
        bool alternate;
        int calls;
    };
    for (const Case& c :
         {Case{phone, false, 0}, Case{phone, true, 1}, Case{radio, false, 1}, Case{radio, true, 0}}) {
        // The counter goes back to 0 before each use, so it shows that use alone and not the sum
        // of the earlier ones.
        calls->calls = 0;
        c.tool->Use(holder->Motor(), c.alternate);
        EXPECT_EQ(calls->calls, c.calls);
    }
}

TEST_F(ArmsFixture, AFlashlightShinesOnlyInFramesItIsUsed) {
    engine::Node* torch = engine::Node::Create("Torch");
    auto* light = torch->AddComponent<engine::Light>();
    auto* flashlight = torch->AddComponent<Flashlight>();
    // The use marks the flashlight as on at once, while the light itself is checked after a frame.
    // One use lasts for one frame, so a holder has to repeat it to keep the light on. No character
    // is needed for this.
    flashlight->ContinuousUse(nullptr, false);
    EXPECT_TRUE(flashlight->IsTurnedOn());
    Step();
    EXPECT_TRUE(light->Enabled());
    Step();  // not used in the frame before
    EXPECT_FALSE(light->Enabled());
    EXPECT_FALSE(flashlight->IsTurnedOn());
}

TEST_F(ArmsFixture, AProjectileDeliversItsHitOnceWhenItHasFlownItsDistance) {
    engine::Node* target = engine::Node::Create("Target");
    auto* seen = target->AddComponent<HitRecorder>();
    engine::Node* shot = engine::Node::Create("Shot");
    auto* projectile = shot->AddComponent<Projectile>();
    projectile->Direction = glm::vec3(0.0f, 0.0f, 1.0f);
    projectile->Target = target;
    projectile->Hit.Damage = 7.0f;
    // A handle reads as null once its node is destroyed, so the removal can be checked without
    // touching the node through the raw pointer.
    engine::Handle<engine::Node> alive = shot;
    Step(5);  // 5/60 s: 0.083 of 0.1
    EXPECT_TRUE(seen->hits.empty());
    // Seven frames in all, 0.117 s, are past the 0.1.
    Step(2);
    ASSERT_EQ(seen->hits.size(), 1u);
    EXPECT_EQ(seen->hits[0].Damage, 7.0f);
    EXPECT_NEAR(shot->Position().z, 1.1f, 0.2f);
    // These frames fall within the half second the shot still exists after its hit, when a second
    // delivery could show up.
    Step(20);
    EXPECT_EQ(seen->hits.size(), 1u);
    Step(20);  // half a second after the hit
    EXPECT_FALSE(alive.Get());
}

TEST_F(ArmsFixture, ADamageTriggerTakesAShareOfTheHealthOfEachEntryOrOnlyTheFirstWithOnlyOnce) {
    engine::Node* volume = Box("Fire", glm::vec3(0.0f), glm::vec3(2.0f));
    volume->GetComponent<engine::Collider>()->SetIsTrigger(true);
    auto* trigger = volume->AddComponent<DamageTrigger>();
    Actor* first = Spawn(0);
    Actor* second = Spawn(0);
    engine::Collider& a = *first->GetNode()->GetComponent<engine::Collider>();
    engine::Collider& b = *second->GetNode()->GetComponent<engine::Collider>();
    trigger->OnTriggerEnter(a);
    EXPECT_FLOAT_EQ(first->Health(), 70.0f);
    // The second entry takes 30 again, from 70 to 40. The share is therefore not one of the
    // remaining health: 30 percent of 70 would leave 49.
    trigger->OnTriggerEnter(a);
    EXPECT_FLOAT_EQ(first->Health(), 40.0f);

    trigger->Type = DamageType::Constant;
    trigger->Damage = 5.0f;
    trigger->OnlyOnce = true;
    // The two earlier entries do not use up the single one that OnlyOnce allows: after the volume
    // is switched off and on, the next entry still does damage.
    volume->SetActive(false);
    volume->SetActive(true);
    // The second actor enters first and pays the constant 5, from 100 to 95; the first actor comes
    // after it and keeps its 40.
    trigger->OnTriggerEnter(b);
    trigger->OnTriggerEnter(a);
    EXPECT_FLOAT_EQ(second->Health(), 95.0f);
    EXPECT_FLOAT_EQ(first->Health(), 40.0f);
    // Something without a character health is left alone.
    trigger->OnlyOnce = false;
    trigger->OnTriggerEnter(*volume->GetComponent<engine::Collider>());
}

}  // namespace
}  // namespace game::test
