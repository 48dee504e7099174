/*
 * Checks how explosions, ray impacts and line shots turn into hits, pushes and effects, along with
 * body parts that pass hits on, the clearing of a spawn spot and the weapon power and feature
 * lookups. The fixture builds fighters, limbs and loose objects around a point, and the tests call
 * the GameHelper functions directly. Hits are delivered during the call, so the tests read them
 * straight afterwards, from the fighter's list or from the recorder on a loose object. Pushes show
 * up as speed after physics steps, so the tests step before they measure them.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Quat.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/template/TemplateLibrary.h"
#include "game/ai/AIMovement.h"
#include "game/combat/BodyPartHealth.h"
#include "game/combat/BulletShield.h"
#include "game/data/DataEnums.h"
#include "tests/game/actors/ActorFixture.h"

namespace game::test {
namespace {

/// Writes down every "OnHit" its object receives, and may run something on each.
class HitRecorder : public engine::ComponentOf<HitRecorder> {
public:
    std::vector<Hit> hits;
    std::function<void(const Hit&)> onHit;
    HitRecorder() { RegisterMessage("OnHit", &HitRecorder::OnHit); }
    void OnHit(Hit hit) {
        // The hit is stored before the callback runs, so a callback that starts another blast
        // finds this hit already on the list.
        hits.push_back(hit);
        if (onHit) onHit(hit);
    }
};

/// Marks the effect instances spawned from the test's impact templates.
class Impact : public engine::ComponentOf<Impact> {};

/// Fighters, their limbs and loose objects around a blast or a shot. Hits come from a non-player
/// attacker, so the damage the fighters take is the blast's as it is.
class BlastTest : public ActorFixture {
protected:
    static int CharacterLayer() { return engine::LayerMask::NameToLayer("Character"); }

    /// A limb of the character: a small sphere on the character layer that passes its hits on; with
    /// ownBody it has a free rigid body of its own (as a ragdoll part), which shows the pushes it gets.
    static BodyPartHealth* Limb(Actor* actor, glm::vec3 offset, bool ownBody = false,
                                float damageScale = 1.0f) {
        engine::Node* node = engine::Node::Create("Limb", actor->GetNode());
        node->SetLayer(CharacterLayer());
        node->SetLocalPosition(offset);
        node->AddComponent<engine::SphereCollider>()->SetRadius(0.15f);
        // Without gravity any speed the limb has must come from a push, which lets the test expect
        // exactly 0 for an ally's limb.
        if (ownBody) node->AddComponent<engine::RigidBody>()->SetUseGravity(false);
        auto* part = node->AddComponent<BodyPartHealth>();
        part->DamageScale = damageScale;
        return part;
    }

    /// A free object on the character layer with a body and a hit recorder (tag "ExplosiveBarrel" makes
    /// it damageable).
    static engine::Node* Loose(const std::string& tag, glm::vec3 position) {
        engine::Node* node = engine::Node::Create(tag);
        node->SetTag(tag);
        node->SetLayer(CharacterLayer());
        node->SetPosition(position);
        node->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
        // Gravity is off here too, so a speed above 0 proves a push and not a fall.
        node->AddComponent<engine::RigidBody>()->SetUseGravity(false);
        node->AddComponent<HitRecorder>();
        return node;
    }

    // The node must carry a HitRecorder, as those from Loose do. The result refers to the live
    // list, so a reference to one of its hits may dangle once another hit arrives.
    static std::vector<Hit>& Received(engine::Node* node) { return node->GetComponent<HitRecorder>()->hits; }

    static float Speed(engine::Node* node) {
        return glm::length(node->GetComponent<engine::RigidBody>()->Velocity());
    }

    // The delay of 0.7 and the animation flag serve as marks: the first test looks for them in the
    // received hits to see that the blast builds on the caller's template. A null attacker is
    // allowed and leaves the hit without one.
    static Hit Template(float damage, Actor* attacker) {
        Hit hit = HitOf(damage, attacker ? attacker->GetNode() : nullptr);
        hit.ReactionDelay = 0.7f;
        hit.IgnoreHitAnim = true;
        return hit;
    }

    // The fixed force of 12 is what the tests expect back as the hit's Pow. The owner goes in
    // twice, as the side to spare and as the attacker in the template; null stands for a blast of
    // nobody's.
    void Blast(glm::vec3 centre, float radius, Actor* owner, const WeaponInfo* weapon = nullptr,
               float damage = 30.0f) {
        GameHelper::DoExplosion(centre, radius, 12.0f, weapon, owner, Template(damage, owner));
    }

    static void RegisterImpact(const std::string& path) {
        engine::TemplateLibrary::RegisterTemplate(path,
                                                  [](engine::Node& root) { root.AddComponent<Impact>(); });
    }
};

TEST_F(BlastTest, TheOwnersSideAndItsBodyPartsGetNeitherPushNorHitWhileEnemiesAndBarrelsGetBoth) {
    Actor* owner = Fighter(0, nullptr, glm::vec3(0.0f, 0.0f, -1.0f));
    Actor* ally = Fighter(0, nullptr, glm::vec3(-1.5f, 0.0f, 0.0f));
    Actor* enemy = Fighter(2, nullptr, glm::vec3(1.5f, 0.0f, 0.0f));
    // The ally's arm is about 1.5 from the centre, well within the radius of 3, so it is spared
    // for its side and not for its distance.
    BodyPartHealth* allyArm = Limb(ally, glm::vec3(0.0f, 1.2f, 0.3f), true);
    BodyPartHealth* enemyArm = Limb(enemy, glm::vec3(0.0f, 1.2f, 0.3f), true);
    // The barrel's sphere of radius 0.3 is centred at z = 1.5, so its point nearest to the blast
    // is at 1.5 - 0.3 = 1.2. The normal points back along -Z.
    engine::Node* barrel = Loose("ExplosiveBarrel", glm::vec3(0.0f, 1.0f, 1.5f));

    Blast(glm::vec3(0.0f, 1.0f, 0.0f), 3.0f, owner);

    EXPECT_TRUE(Taken(owner).empty());
    EXPECT_TRUE(Taken(ally).empty());
    // One hit per damageable collider: the body and the arm.
    ASSERT_EQ(Taken(enemy).size(), 2u);
    for (const Hit& hit : Taken(enemy)) {
        EXPECT_EQ(hit.Type, HitType::Explosion);
        EXPECT_TRUE(hit.IsExplosion && hit.IsAreaOfEffect);
        EXPECT_FLOAT_EQ(hit.Radius, 3.0f);
        EXPECT_FLOAT_EQ(hit.Pow, 12.0f);
        EXPECT_FLOAT_EQ(hit.ReactionDelay, 0.7f);
        EXPECT_TRUE(hit.IgnoreHitAnim);
        EXPECT_FALSE(hit.IsFirstBullet);
        EXPECT_EQ(hit.Attacker.Get(), owner->GetNode());
    }
    ASSERT_EQ(Received(barrel).size(), 1u);
    const Hit& onBarrel = Received(barrel).front();
    EXPECT_EQ(onBarrel.Target.Get(), barrel);
    // From the barrel back toward the centre, at the barrel's point nearest to it.
    EXPECT_NEAR(onBarrel.Normal.z, -1.0f, 1e-4f);
    EXPECT_NEAR(onBarrel.Position.z, 1.2f, 1e-3f);

    // The pushes act on the bodies in the physics steps, so speeds are read after these.
    Step(2);
    EXPECT_GT(Speed(barrel), 0.0f);
    EXPECT_GT(Speed(enemyArm->GetNode()), 0.0f);
    EXPECT_EQ(Speed(allyArm->GetNode()), 0.0f);
}

TEST_F(BlastTest, ADamageDoesNotFallOffAndTheWeaponsModelSetsTheRadius) {
    auto weapon = Weapon(301);
    weapon->Type = WeaponMasterType::RPGLauncher;
    weapon->FeatureMask =
        static_cast<int>(WeaponFeatureType::Boom) | static_cast<int>(WeaponFeatureType::Split);
    weapon->BuffIds = {7001, 7002};
    Actor* owner = Fighter(0, nullptr, glm::vec3(0.0f, 0.0f, -20.0f));
    Actor* centre = Fighter(2, nullptr, glm::vec3(0.5f, 0.0f, 0.0f));
    // The edge fighter's centre at 3.2 is outside the radius of 3, but its body reaches about 0.3
    // nearer, to 2.9, so the blast touches it. The far one's nearest point is at about 5.2: out of
    // reach for 3, within reach for 6.
    Actor* edge = Fighter(2, nullptr, glm::vec3(0.0f, 0.0f, 3.2f));
    Actor* far = Fighter(2, nullptr, glm::vec3(-5.5f, 0.0f, 0.0f));

    // Without a model the caller's radius holds: the edge is in, the far one out.
    Blast(glm::vec3(0.0f, 1.0f, 0.0f), 3.0f, owner, weapon.get());
    ASSERT_EQ(Taken(centre).size(), 1u);
    ASSERT_EQ(Taken(edge).size(), 1u);
    EXPECT_TRUE(Taken(far).empty());
    // One fighter stands at 0.5 and the other at the rim, yet both take the same damage.
    EXPECT_FLOAT_EQ(Taken(edge).front().Damage, Taken(centre).front().Damage);
    // This reference must be used before the second blast below, which adds another hit to the
    // same list and may move its elements.
    const Hit& hit = Taken(centre).front();
    EXPECT_EQ(hit.WeaponPowerType, WeaponPowerType::Heavy);
    EXPECT_EQ(hit.WeaponFeatureMask, weapon->FeatureMask);
    EXPECT_EQ(hit.BuffIds, (HitBuffIds{7001, 7002}));

    // With a model its ExplodeRadius replaces the caller's: 6 reaches the far one, scaled to it.
    RegisterImpact("Effects/Test/Blast");
    weapon->HitExplodeName = "Effects/Test/Blast";
    weapon->ExplodeRadius = 6.0f;
    weapon->ExplodeOnHit = true;
    weapon->HitExplodeLife = 0.5f;
    // The caller's radius of 1 is far too small for the fighter at 5.5, so a hit there proves that
    // the weapon's 6 was used.
    Blast(glm::vec3(0.0f, 1.0f, 0.0f), 1.0f, owner, weapon.get());
    ASSERT_EQ(Taken(far).size(), 1u);
    EXPECT_FLOAT_EQ(Taken(far).front().Radius, 6.0f);
    std::vector<Impact*> models = FindAll<Impact>();
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models.front()->GetNode()->LocalScale(), glm::vec3(6.0f));
    // Forty steps outlast the model's life of 0.5, after which it must be gone.
    Step(40);
    EXPECT_TRUE(FindAll<Impact>().empty());
}

TEST_F(BlastTest, WithoutOwnerOrWeaponNobodyIsSparedAndNothingPassesOn) {
    auto spread = Buff(7100, BuffType::DOT);
    Actor* owner = Fighter(0, nullptr, glm::vec3(0.0f, 0.0f, -1.0f));
    // The blast reads this list from the owner at the moment it goes off: 7100 turns up in the
    // enemy's hit although no weapon is given.
    owner->ActorBuffManager->canAddToOtherBuffIds = {7100};
    Actor* ally = Fighter(0, nullptr, glm::vec3(-1.5f, 0.0f, 0.0f));
    Actor* enemy = Fighter(2, nullptr, glm::vec3(1.5f, 0.0f, 0.0f));

    // A dead owner that still exists keeps its group and what it passes on.
    owner->Die();
    Blast(glm::vec3(0.0f, 1.0f, 0.0f), 3.0f, owner);
    EXPECT_TRUE(Taken(ally).empty());
    ASSERT_EQ(Taken(enemy).size(), 1u);
    EXPECT_TRUE(Taken(enemy).front().BuffIds.Contains(7100));

    // No owner (a barrel, or an owner destroyed since): every side is hit, nothing passes on; no
    // weapon record: power None, no features.
    Taken(enemy).clear();
    // The handle yields null once the owner is destroyed, where a raw pointer would dangle. The
    // step lets the destruction take effect before the handle is read.
    engine::Handle<Actor> gone = owner;
    engine::Object::Destroy(owner->GetNode());
    Step();
    ASSERT_EQ(gone.Get(), nullptr);
    Blast(glm::vec3(0.0f, 1.0f, 0.0f), 3.0f, gone.Get());
    // The ally is hit now, as there is no owner whose group could spare it.
    ASSERT_EQ(Taken(ally).size(), 1u);
    ASSERT_EQ(Taken(enemy).size(), 1u);
    EXPECT_TRUE(Taken(enemy).front().BuffIds.empty());
    EXPECT_EQ(Taken(enemy).front().WeaponPowerType, WeaponPowerType::None);
    EXPECT_EQ(Taken(enemy).front().WeaponFeatureMask, 0);
}

TEST_F(BlastTest, ABlastSetOffByOneOfItsHitsLeavesTheOuterBlastsReachAlone) {
    Actor* owner = Fighter(0, nullptr, glm::vec3(0.0f, 0.0f, -20.0f));
    // Whichever barrel the outer blast reaches first sets off a blast far away among more colliders
    // than the outer one found, as a kill that explodes does.
    std::vector<engine::Node*> near;
    // The barrels stand at x = -1.5, -0.5, 0.5 and 1.5, about 1.7 from the centre at most, so the
    // outer blast of radius 3 reaches all four.
    for (int i = 0; i < 4; ++i) near.push_back(Loose("ExplosiveBarrel", glm::vec3(-1.5f + i, 1.0f, 0.8f)));
    Actor* remote = Fighter(2, nullptr, glm::vec3(40.0f, 0.0f, 0.0f));
    std::vector<engine::Node*> remoteCrowd;
    // The tanks run from z = 1 to 4.5, inside the inner blast's radius of 6. Each is expected to
    // get a hit, so the "GasTank" tag counts as damageable as well.
    for (int i = 0; i < 6; ++i)
        remoteCrowd.push_back(Loose("GasTank", glm::vec3(40.0f, 1.0f, 1.0f + 0.7f * i)));
    int inner = 0;
    for (engine::Node* barrel : near) {
        barrel->GetComponent<HitRecorder>()->onHit = [&](const Hit&) {
            // The counter goes up for each barrel hit, but the inner blast starts on the first one
            // alone. If both blasts shared one list of found colliders, the inner one would
            // overwrite what the outer one still has to go through, and barrels would be missed or
            // hit twice.
            if (inner++ == 0)
                GameHelper::DoExplosion(glm::vec3(40.0f, 1.0f, 0.0f), 6.0f, 5.0f, nullptr, nullptr, Hit{});
        };
    }

    Blast(glm::vec3(0.0f, 1.0f, 0.0f), 3.0f, owner);

    EXPECT_EQ(inner, 4);
    for (engine::Node* barrel : near) EXPECT_EQ(Received(barrel).size(), 1u);
    EXPECT_EQ(Taken(remote).size(), 1u);
    for (engine::Node* tank : remoteCrowd) EXPECT_EQ(Received(tank).size(), 1u);
}

TEST_F(BlastTest, ABodyPartPassesOnAScaledCopyToItsCharacterOrDropsTheHit) {
    Actor* enemy = Fighter(2);
    // With a scale of 2 the 10 damage reaches the character as 20. The sent hit must still say 10
    // afterwards, because the part scales a copy.
    BodyPartHealth* head = Limb(enemy, glm::vec3(0.0f, 1.7f, 0.0f), false, 2.0f);
    EXPECT_EQ(head->Target(), enemy->CharacterHealth());
    EXPECT_EQ(head->Owner(), enemy);
    EXPECT_EQ(BodyPartHealth::Get(head->GetNode()), head);

    const Hit sent = Template(10.0f, nullptr);
    head->GetNode()->SendMessage("OnHit", sent);
    ASSERT_EQ(Taken(enemy).size(), 1u);
    EXPECT_FLOAT_EQ(Taken(enemy).front().Damage, 20.0f);
    EXPECT_FLOAT_EQ(sent.Damage, 10.0f);

    // The template's choice wins over the character found by the search.
    Actor* other = Fighter(2, nullptr, glm::vec3(3.0f, 0.0f, 0.0f));
    head->TargetOveride = other->CharacterHealth();
    EXPECT_EQ(head->Owner(), other);
    // The hit now goes to the override alone: the first character's count stays at 1 from the
    // earlier message.
    head->GetNode()->SendMessage("OnHit", sent);
    EXPECT_EQ(Taken(enemy).size(), 1u);
    EXPECT_EQ(Taken(other).size(), 1u);

    // A part of no character drops its hits; a disabled part leaves the registry.
    engine::Node* stray = engine::Node::Create("Stray");
    auto* loose = stray->AddComponent<BodyPartHealth>();
    stray->SendMessage("OnHit", sent);
    EXPECT_EQ(loose->Target(), nullptr);
    head->SetEnabled(false);
    EXPECT_EQ(BodyPartHealth::Get(head->GetNode()), nullptr);
    EXPECT_FALSE(BodyPartHealth::Contains(head->GetNode()));

    engine::Node* shieldNode = engine::Node::Create("Shield");
    auto* shield = shieldNode->AddComponent<BulletShield>();
    EXPECT_EQ(BulletShield::Get(shieldNode), shield);
    // The head left its registry when the component was disabled; here the whole node is switched
    // off, which must take the shield out of its registry too.
    shieldNode->SetActive(false);
    EXPECT_FALSE(BulletShield::Contains(shieldNode));
}

TEST_F(BlastTest, ARayImpactShowsItsEffectsAndHitsOnlyADamageableBody) {
    RegisterImpact("Effects/Test/OnScene");
    RegisterImpact("Effects/Test/OnActor");
    auto weapon = Weapon(302);
    weapon->Type = WeaponMasterType::Pistol;
    weapon->HitSceneName = "Effects/Test/OnScene";
    weapon->HitSceneLife = 1.0f;
    weapon->HitActorName = "Effects/Test/OnActor";
    weapon->HitActorLife = 1.0f;
    Actor* owner = Fighter(0, nullptr, glm::vec3(0.0f, 0.0f, -5.0f));
    Actor* enemy = Fighter(2, nullptr, glm::vec3(0.0f, 0.0f, 0.0f));
    // Counts the live effects whose node name contains the given text; a part of the name is
    // enough, so the match does not depend on what else the name holds. No step runs between the
    // shots, so the counts add up: the second shot brings the scene effects to 2.
    auto count = [](const char* name) {
        int n = 0;
        for (Impact* impact : FindAll<Impact>())
            if (impact->GetNode()->Name().find(name) != std::string::npos) ++n;
        return n;
    };
    Hit shot = Template(15.0f, owner);
    shot.Type = HitType::Pistol;
    shot.IsFirstBullet = true;

    // No rigid body: the scene effect, nothing else.
    GameHelper::DoShootHit(ground, nullptr, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f), weapon.get(),
                           glm::vec3(0.0f, 0.0f, 3.0f), owner, shot);
    EXPECT_EQ(count("OnScene"), 1);
    EXPECT_EQ(count("OnActor"), 0);
    EXPECT_TRUE(Taken(enemy).empty());

    // A character: both effects and a hit with the push's strength as power.
    GameHelper::DoShootHit(enemy->GetNode(), enemy->Body(), glm::vec3(0.0f, 1.0f, -0.3f),
                           glm::vec3(0.0f, 0.0f, -1.0f), weapon.get(), glm::vec3(0.0f, 0.0f, 4.0f), owner,
                           shot);
    EXPECT_EQ(count("OnScene"), 2);
    EXPECT_EQ(count("OnActor"), 1);
    ASSERT_EQ(Taken(enemy).size(), 1u);
    // The push vector (0, 0, 4) has length 4, which becomes the hit's Pow. The pistol's power is
    // Light, and the first-bullet mark comes through from the template, unlike in a blast.
    const Hit& hit = Taken(enemy).front();
    EXPECT_EQ(hit.Type, HitType::Pistol);
    EXPECT_FLOAT_EQ(hit.Pow, 4.0f);
    EXPECT_FLOAT_EQ(hit.Radius, 0.1f);
    EXPECT_FALSE(hit.IsExplosion || hit.IsAreaOfEffect);
    EXPECT_TRUE(hit.IsFirstBullet);
    EXPECT_EQ(hit.WeaponPowerType, WeaponPowerType::Light);

    // A body that is not damageable is pushed and shows the scene effect, with no hit.
    engine::Node* crate = Loose("Untagged", glm::vec3(5.0f, 1.0f, 0.0f));
    // Loose puts its objects on the character layer, so the crate is moved to Default; with the
    // tag "Untagged" neither its layer nor its tag makes it damageable.
    crate->SetLayer(engine::LayerMask::NameToLayer("Default"));
    GameHelper::DoShootHit(crate, crate->GetComponent<engine::RigidBody>(), glm::vec3(5.0f, 1.0f, -0.3f),
                           glm::vec3(0.0f, 0.0f, -1.0f), nullptr, glm::vec3(0.0f, 0.0f, 4.0f), nullptr, shot);
    EXPECT_TRUE(Received(crate).empty());
    Step(2);
    EXPECT_GT(Speed(crate), 0.0f);
}

TEST_F(BlastTest, ALineShotHitsTheFirstSolidThingOnItsWay) {
    Actor* owner = Fighter(0, nullptr, glm::vec3(0.0f, 0.0f, -5.0f));
    Actor* enemy = Fighter(2, nullptr, glm::vec3(0.0f, 0.0f, 5.0f));
    // The ray starts at z = -3, already past the owner at -5, and meets the enemy's front at 5 -
    // 0.3 = 4.7, a way of 7.7 that the range of 20 covers.
    GameHelper::DoLineShoot(nullptr, glm::vec3(0.0f, 1.0f, -3.0f), glm::vec3(0.0f, 0.0f, 1.0f), 20.0f, 2.0f,
                            owner, Template(9.0f, owner));
    ASSERT_EQ(Taken(enemy).size(), 1u);
    EXPECT_NEAR(Taken(enemy).front().Position.z, 4.7f, 1e-3f);
    // With a range of 5 the ray ends at z = 2, short of the enemy, so the count stays at 1.
    GameHelper::DoLineShoot(nullptr, glm::vec3(0.0f, 1.0f, -3.0f), glm::vec3(0.0f, 0.0f, 1.0f), 5.0f, 2.0f,
                            owner, Template(9.0f, owner));
    EXPECT_EQ(Taken(enemy).size(), 1u);
}

TEST_F(BlastTest, ClearingASpawnSpotMovesOnlyTheAICharactersThatMayMove) {
    RegisterMover("Test/Walker", controller, [](engine::Node& root) { root.AddComponent<AIMovement>(); });
    // The last field is the expected outcome. Apart from the ordinary walker, each case breaks one
    // condition: its group, being the player, or standing 6 away when the radius is 2.
    struct Case {
        const char* what;
        const char* group;
        glm::vec3 at;
        bool player;
        bool steps;
    };
    const Case cases[] = {
        {"a walker of an ordinary group", "21", glm::vec3(1.0f, 0.0f, 0.0f), false, true},
        {"a walker of group 23", "23", glm::vec3(-1.0f, 0.0f, 0.0f), false, false},
        {"a walker of group 5", "5", glm::vec3(0.0f, 0.0f, 1.0f), false, false},
        {"the player", "21", glm::vec3(0.0f, 0.0f, -1.0f), true, false},
        {"a walker out of reach", "21", glm::vec3(6.0f, 0.0f, 0.0f), false, false},
    };
    // The walkers are stored in the order of the cases, so the index in the final loop pairs each
    // one with its expectation.
    std::vector<AIMovement*> walkers;
    for (const Case& c : cases) {
        auto info = Record();
        info->SpawnPointGroup = c.group;
        walkers.push_back(
            Fighter(2, info, c.at, c.player, "Test/Walker")->GetNode()->GetComponent<AIMovement>());
    }
    // This fighter is about 0.7 from the spot, well in reach, but it is not built from the walker
    // template and must not be told to step aside.
    Actor* still = Fighter(2, nullptr, glm::vec3(0.5f, 0.0f, 0.5f));

    GameHelper::FreeActorSpawnRadius(glm::vec3(0.0f, 1.0f, 0.0f), engine::Quat::Identity(), 2.0f);

    for (size_t i = 0; i < walkers.size(); ++i)
        EXPECT_EQ(walkers[i]->IsAvoidingMover(), cases[i].steps) << cases[i].what;
    EXPECT_FALSE(still->Motor()->IsAvoiding);
}

TEST(HitResolutionTest, WeaponPowerFeaturesAndDamageableObjects) {
    // The table also fixes the types that have no power class: Minigun, Bow and Explosive give
    // None and not an error.
    const std::pair<WeaponMasterType, WeaponPowerType> powers[] = {
        {WeaponMasterType::Pistol, WeaponPowerType::Light},
        {WeaponMasterType::SubmachineGun, WeaponPowerType::Light},
        {WeaponMasterType::Rifle, WeaponPowerType::Middle},
        {WeaponMasterType::Shotgun, WeaponPowerType::Middle},
        {WeaponMasterType::Sniper, WeaponPowerType::Heavy},
        {WeaponMasterType::RPGLauncher, WeaponPowerType::Heavy},
        {WeaponMasterType::GrenadeLauncher, WeaponPowerType::Heavy},
        {WeaponMasterType::Minigun, WeaponPowerType::None},
        {WeaponMasterType::Bow, WeaponPowerType::None},
        {WeaponMasterType::Explosive, WeaponPowerType::None},
    };
    WeaponInfo weapon;
    for (const auto& [type, power] : powers) {
        weapon.Type = type;
        EXPECT_EQ(GameHelper::GetWeaponPowerType(weapon), power) << static_cast<int>(type);
    }
    weapon.FeatureMask = static_cast<int>(WeaponFeatureType::Through);
    Hit hit;
    hit.WeaponFeatureMask = weapon.FeatureMask;
    // Two features are joined into one value to show that IsFeature asks for any shared bit, not
    // for all of them: the weapon has Through alone, so the pair matches while ThroughShield by
    // itself does not. The overload for hits follows the same rule.
    const auto either = static_cast<WeaponFeatureType>(static_cast<int>(WeaponFeatureType::Through) |
                                                       static_cast<int>(WeaponFeatureType::ThroughShield));
    EXPECT_TRUE(GameHelper::IsFeature(weapon, either));
    EXPECT_TRUE(GameHelper::IsFeature(hit, either));
    EXPECT_FALSE(GameHelper::IsFeature(weapon, WeaponFeatureType::ThroughShield));
    EXPECT_FALSE(GameHelper::IsFeature(hit, WeaponFeatureType::Boom));
}

}  // namespace
}  // namespace game::test
