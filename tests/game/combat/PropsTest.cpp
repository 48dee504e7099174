/*
 * Runs the area props through real frames and judges them by the hits recorded on the actors
 * around them. Stand builds an actor with a recorder, Place puts down a bare prop, and Init arms
 * it; a test then steps a number of frames and compares hits, velocities or active flags. Spawned
 * templates stand in for Place where reuse or shipped data matters. Layer numbers and the buff
 * dictionary are shared by the whole process, so the layers are named before the first test and
 * the dictionary is emptied after each.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/resource/Resources.h"
#include "engine/scene/LayerMask.h"
#include "engine/template/LayerSettings.h"
#include "game/actors/BodyPart.h"
#include "game/ai/Util.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/Hit.h"
#include "game/combat/PropAdsorption.h"
#include "game/combat/PropBase.h"
#include "game/combat/PropDamageArea.h"
#include "game/combat/PropLaya.h"
#include "game/combat/PropWormhole.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/data/BuffData.h"
#include "game/data/GameDataManager.h"
#include "game/menu/GameMenu.h"
#include "tests/game/actors/BattleFixture.h"

namespace game::test {
namespace {

/// The game's layer numbers are read once per process: name the layers as the shipped settings do before
/// any test of this program reads them, so the props' queries and the layers tests set agree.
class ShippedLayers : public ::testing::Environment {
public:
    void SetUp() override {
        // The root must be set before the settings are loaded from the assets, and both must come
        // before the first Layers::Get, which keeps the numbers it reads.
        engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
        ASSERT_TRUE(engine::LayerSettings::Load());
        ASSERT_EQ(Layers::Get().CharacterLayer, engine::LayerMask::NameToLayer("Character"))
            << "the layers were read before they were named";
    }
};
// Registered while statics are initialised, so it is in place before the tests run. GoogleTest
// owns the object and deletes it; the pointer is there just to make the call happen.
[[maybe_unused]] ::testing::Environment* const shippedLayers =
    ::testing::AddGlobalTestEnvironment(new ShippedLayers);

/// Writes down every hit its object receives; a test may hook a reaction to it.
class HitRecorder : public engine::ComponentOf<HitRecorder> {
public:
    HitRecorder() { RegisterMessage("OnHit", &HitRecorder::OnHit); }
    void OnHit(Hit hit) {
        hits.push_back(hit);
        // The hit is stored before the hook runs, so a hook already finds it in the list.
        if (onHit) onHit();
    }
    std::vector<Hit> hits;
    std::function<void()> onHit;
};

/// Characters standing on the character layer (body parts too, when asked), each with a hit recorder.
class PropsTest : public BattleFixture {
protected:
    void TearDown() override {
        // The dictionary is static and would carry one test's buffs into the next.
        GameDataManager::BuffDataDic.clear();
        BattleFixture::TearDown();
    }

    // Builds an actor that physics queries can find and that stays where it is put. With bodyParts
    // above 0 it also gets that many child colliders, each with its own body, so one query returns
    // the same actor several times.
    Actor* Stand(int group, glm::vec3 position, int bodyParts = 0, bool player = false) {
        Actor* actor = Spawn(group, player);
        engine::Node* node = actor->GetNode();
        node->SetPosition(position);
        node->SetLayer(Layers::Get().CharacterLayer);
        node->AddComponent<HitRecorder>();
        node->GetComponent<engine::RigidBody>()->SetIsKinematic(true);  // no ground to stand on
        for (int i = 0; i < bodyParts; ++i) {
            engine::Node* part = engine::Node::Create("Part", node);
            // Parts are stacked above the root: two of them sit at heights 0.3 and 0.6.
            part->SetLocalPosition(glm::vec3(0.0f, 0.3f * static_cast<float>(i + 1), 0.0f));
            part->SetLayer(Layers::Get().CharacterLayer);
            part->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
            part->AddComponent<engine::RigidBody>()->SetIsKinematic(true);
            // The part's link back to its actor, through which several colliders can be counted as
            // one target.
            part->AddComponent<BodyPart>()->Owner = actor;
        }
        // Nodes were moved directly, so the physics scene has to be told before a query can find
        // them at their new places.
        engine::Physics::SyncTransforms();
        return actor;
    }

    // Returns the recorder's own list, not a copy, so later hits show up in it. The actor must
    // come from Stand, as the recorder is not checked for null.
    static const std::vector<Hit>& Hits(const Actor* actor) {
        return actor->GetNode()->GetComponent<HitRecorder>()->hits;
    }

    // Leaves the prop unarmed, so a test can set its fields before calling Init.
    template <typename T>
    static T* Place(glm::vec3 position) {
        engine::Node* node = engine::Node::Create("Prop");
        node->SetPosition(position);
        return node->AddComponent<T>();
    }

    static ActorBuffManager& Buffs(Actor* actor) { return *actor->ActorBuffManager; }

    /// Frames of game time at the fixed step.
    static int Frames(float seconds) { return static_cast<int>(seconds * 60.0f + 0.5f); }
};

// Owner, ally and enemy all stand within the radius of 2, so distance cannot explain who is
// spared. The enemy has two body parts besides its own collider, to show that hits are counted per
// actor.
TEST_F(PropsTest, ADamageAreaHitsEachEnemyOncePerIntervalAndSparesItsOwnersGroup) {
    Actor* owner = Stand(0, glm::vec3(0.3f, 0.0f, 0.0f), 0, true);
    Actor* ally = Stand(0, glm::vec3(-0.5f, 0.0f, 0.0f));
    Actor* enemy = Stand(2, glm::vec3(0.0f, 0.0f, 1.0f), 2);
    // A buff the owner may pass on; it must turn up in the hit's BuffIds.
    owner->ActorBuffManager->AddCanAddToOtherBuff(10905);
    auto* area = Place<PropDamageArea>(glm::vec3(0.0f));
    area->DamageRadius = 2.0f;
    area->BaseDamage = 7;

    Step(Frames(1.2f));  // not armed: nothing
    EXPECT_TRUE(Hits(enemy).empty());

    area->Init(owner);
    // DamageFactor is left at its default, which gives half the owner's weaponless attack on top
    // of the base damage of 7.
    EXPECT_FLOAT_EQ(area->Damage(), owner->GetPlayerAttackWithoutWeapon() * 0.5f + 7.0f);
    // 30 frames after arming there is no hit yet; 36 more make 1.1 seconds and one hit, and
    // another 60 make 2.1 seconds and two. The checks stay clear of the pulse frames, so a frame
    // of drift does not matter.
    Step(Frames(0.5f));
    EXPECT_TRUE(Hits(enemy).empty());
    Step(Frames(0.6f));
    ASSERT_EQ(Hits(enemy).size(), 1u);  // three colliders inside, one hit
    EXPECT_EQ(area->ActorIds(), std::vector<int>{enemy->UniqueId});
    Step(Frames(1.0f));
    EXPECT_EQ(Hits(enemy).size(), 2u);
    EXPECT_TRUE(Hits(owner).empty());
    EXPECT_TRUE(Hits(ally).empty());

    const Hit& hit = Hits(enemy).front();
    EXPECT_EQ(hit.Attacker.Get(), owner->GetNode());
    EXPECT_FLOAT_EQ(hit.Damage, area->Damage());
    EXPECT_TRUE(hit.BuffIds.Contains(10905));
    // From the collider hit toward the area's centre.
    const glm::vec3 toCentre = glm::normalize(-hit.Target->Position());
    EXPECT_NEAR(glm::dot(hit.Normal, toCentre), 1.0f, 1e-4f);
}

TEST_F(PropsTest, EachAreaPropsHitsCarryItsPowerReactionAndDamage) {
    struct Case {
        const char* name;
        std::function<void(Actor* owner)> arm;
        WeaponPowerType power;
        bool ignoreHitAnim;
        float damage;
    };
    // The expected damage also fixes how each prop treats its input: lava armed with 20 deals 10 a
    // hit, and a field left at its defaults deals 0 despite a base damage of 3.
    const std::vector<Case> cases = {
        {"damage area",
         [this](Actor* owner) {
             auto* prop = Place<PropDamageArea>(glm::vec3(0.0f));
             prop->BaseDamage = 3;
             // Takes the owner's attack out of the sum, leaving the base damage of 3.
             prop->DamageFactor = 0.0f;
             prop->Init(owner);
         },
         WeaponPowerType::Heavy, true, 3.0f},
        {"lava", [this](Actor* owner) { Place<PropLaya>(glm::vec3(0.0f))->Init(owner->GetNode(), 20.0f); },
         WeaponPowerType::Heavy, false, 10.0f},
        {"adsorption field",
         [this](Actor* owner) {
             auto* prop = Place<PropAdsorption>(glm::vec3(0.0f));
             prop->BaseDamage = 3;
             prop->Init(owner);
         },
         WeaponPowerType::None, true, 0.0f},
        {"wormhole", [this](Actor* owner) { Place<PropWormhole>(glm::vec3(0.0f))->Init(owner->GetNode()); },
         WeaponPowerType::None, false, 10.0f},
    };
    // The owner is shared by all cases and stands 5 away; the enemy is new for each case, so its
    // first hit comes from the prop under test.
    Actor* owner = Stand(0, glm::vec3(5.0f, 0.0f, 0.0f), 0, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor* enemy = Stand(2, glm::vec3(0.0f, 0.0f, 0.2f));
        c.arm(owner);
        Step(Frames(1.1f));
        ASSERT_FALSE(Hits(enemy).empty());
        const Hit& hit = Hits(enemy).front();
        // The hit type is Explosion while the IsExplosion flag stays off, so the two must not be
        // taken for the same thing.
        EXPECT_EQ(hit.Type, HitType::Explosion);
        EXPECT_TRUE(hit.IsAreaOfEffect);
        EXPECT_FALSE(hit.IsExplosion);
        EXPECT_EQ(hit.WeaponPowerType, c.power);
        EXPECT_EQ(hit.IgnoreHitAnim, c.ignoreHitAnim);
        EXPECT_FLOAT_EQ(hit.Damage, c.damage);
        EXPECT_EQ(hit.Target.Get(), enemy->GetNode());
        engine::Object::Destroy(enemy->GetNode());
        for (PropBase* prop : FindAll<PropBase>()) engine::Object::Destroy(prop->GetNode());
        // Lava is not a PropBase, so the search above does not find it.
        for (PropLaya* prop : FindAll<PropLaya>()) engine::Object::Destroy(prop->GetNode());
        for (PropWormhole* prop : FindAll<PropWormhole>()) engine::Object::Destroy(prop->GetNode());
        // A step between cases, so the destroyed nodes are gone before the next enemy and prop
        // take the same spot.
        Step();
    }
}

// Guards against a pulse walking the shared Util::Colliders buffer while it delivers hits. The
// near actor's reaction refills that buffer in the middle of the pulse; a pulse still reading from
// it would meet crates and lose the far actor.
TEST_F(PropsTest, APulseReachesEveryoneItFoundEvenWhenAReceiverRunsAQueryOfItsOwn) {
    // Colliders far away that a receiver's own query finds; they have no body, so a pulse skips them.
    for (int i = 0; i < 4; ++i) {
        engine::Node* crate = engine::Node::Create("Crate");
        crate->SetPosition(glm::vec3(100.0f + static_cast<float>(i), 0.0f, 0.0f));
        crate->SetLayer(Layers::Get().CharacterLayer);
        crate->AddComponent<engine::BoxCollider>();
    }
    Actor* near = Stand(2, glm::vec3(0.0f, 0.0f, 0.1f));
    Actor* far = Stand(2, glm::vec3(0.0f, 0.0f, 1.5f));
    near->GetNode()->GetComponent<HitRecorder>()->onHit = [] {
        // The crates stand at x 100 to 103, all within 3 of 101.5, so this query overwrites at
        // least the first four entries.
        engine::Physics::OverlapSphereNonAlloc(glm::vec3(101.5f, 0.0f, 0.0f), 3.0f, Util::Colliders);
    };
    auto* area = Place<PropDamageArea>(glm::vec3(0.0f));
    area->DamageRadius = 2.0f;
    // Without an owner no group is spared, and both actors are inside the radius of 2.
    area->Init(nullptr);
    Step(Frames(1.1f));
    EXPECT_EQ(Hits(near).size(), 1u);
    EXPECT_EQ(Hits(far).size(), 1u);
}

// With no owner there is no group to spare, no attacker to name, no buffs to hand over and no
// attack to add, so the damage is the base 4 alone.
TEST_F(PropsTest, AnOwnerlessAreaHitsEveryGroupAndPassesOnNothing) {
    Actor* friendly = Stand(0, glm::vec3(0.5f, 0.0f, 0.0f));
    Actor* enemy = Stand(2, glm::vec3(-0.5f, 0.0f, 0.0f));
    auto* area = Place<PropDamageArea>(glm::vec3(0.0f));
    area->BaseDamage = 4;
    area->Init(nullptr);
    Step(Frames(1.1f));
    for (const Actor* actor : {friendly, enemy}) {
        ASSERT_EQ(Hits(actor).size(), 1u);
        EXPECT_FALSE(Hits(actor).front().Attacker);
        EXPECT_EQ(Hits(actor).front().BuffIds.size(), 0u);
        EXPECT_FLOAT_EQ(Hits(actor).front().Damage, 4.0f);
    }
}

// Three distances from the centre are tested at once: outer lies inside Radius 3 but beyond
// DamageRadius 1, inner is 0.5 away and takes damage, and centre has no distance at all.
TEST_F(PropsTest, AnAdsorptionFieldPullsTowardItsCentreAndHurtsOnlyWithinItsDamageRadius) {
    Actor* owner = Stand(0, glm::vec3(10.0f, 0.0f, 0.0f), 0, true);
    owner->ActorBuffManager->AddCanAddToOtherBuff(10906);
    Actor* outer = Stand(2, glm::vec3(2.0f, 0.0f, 0.0f));
    Actor* inner = Stand(2, glm::vec3(0.0f, 1.0f, 0.5f));
    Actor* centre = Stand(2, glm::vec3(0.0f, 1.0f, 0.0f));
    auto* field = Place<PropAdsorption>(glm::vec3(0.0f, 1.0f, 0.0f));
    field->Radius = 3.0f;
    field->DamageRadius = 1.0f;
    // Damage has to be switched on here; the default field in the table test above hits for 0.
    field->IsIgnoreDamage = false;
    field->BaseDamage = 6;
    field->IsIgnoreYForce = true;
    field->Init(owner);
    Step(Frames(1.1f));

    ASSERT_EQ(Hits(outer).size(), 1u);
    EXPECT_FLOAT_EQ(Hits(outer).front().Damage, 0.0f);  // pulled, but beyond the damage radius
    EXPECT_TRUE(Hits(outer).front().BuffIds.Contains(10906));
    ASSERT_EQ(Hits(inner).size(), 1u);
    EXPECT_FLOAT_EQ(Hits(inner).front().Damage, field->Damage());

    // v = direction x Force x ForceScale x min(Radius, distance) x frame time, flat with IsIgnoreYForce.
    CharacterMotor* pulled = outer->Motor();  // the motor gives its body the velocity in its own step
    // 200 is the field's default Force and 2 the flat distance, which is below Radius and so not
    // capped. Were height counted, the distance would be about 2.24. With a ForceScale of 1 and 60
    // steps a second this gives about 6.67.
    const float expected = 200.0f * outer->ForceScale * 2.0f * GameHelper::deltaTime();
    EXPECT_NEAR(pulled->WormholeVelocity.x, -expected, 1e-3f);
    EXPECT_FLOAT_EQ(pulled->WormholeVelocity.y, 0.0f);
    // The direction to the centre has no length here. Normalising it would give NaN, which would
    // fail this comparison.
    EXPECT_EQ(centre->Motor()->WormholeVelocity, glm::vec3(0.0f));  // no pull at the centre
}

// The corpse's root stays on the character layer while its part moves to the dead layer, so the
// wormhole has two ways to find it. Both bodies must be pulled and neither may lead to a hit.
TEST_F(PropsTest, AWormholePullsACorpseButNeverHitsIt) {
    Actor* owner = Stand(0, glm::vec3(10.0f, 0.0f, 0.0f), 0, true);
    Actor* corpse = Stand(2, glm::vec3(0.0f, 0.0f, 0.8f), 1);
    engine::Node* part = corpse->GetNode()->Find("Part");
    part->SetLayer(Layers::Get().DeadCharacterLayer);
    auto* ragdoll = part->GetComponent<engine::RigidBody>();
    // A kinematic body would not take up a velocity, so the part is freed; gravity is off so that
    // the pull is what moves it.
    ragdoll->SetIsKinematic(false);
    ragdoll->SetUseGravity(false);
    corpse->Motor()->IsAlive = false;
    engine::Physics::SyncTransforms();
    auto* wormhole = Place<PropWormhole>(glm::vec3(0.0f));
    wormhole->WormholeRadius = 2.0f;
    wormhole->Init(owner->GetNode());
    Step(Frames(0.25f));
    EXPECT_TRUE(Hits(corpse).empty());
    const glm::vec3 velocity = part->GetComponent<engine::RigidBody>()->Velocity();
    EXPECT_LT(velocity.z, 0.0f);                           // toward the centre
    EXPECT_LT(corpse->Motor()->WormholeVelocity.z, 0.0f);  // its own body through its motor
}

// Runs two lives of the same templates with an owner whose buff lengthens the wormhole. The second
// life must be as long as the first: a factor applied again to the already scaled duration would
// give 6.75 instead of 4.5.
TEST_F(PropsTest, LavaAndWormholesEndByThemselvesAndAReusedWormholeLastsAsLong) {
    auto slaveLife = std::make_shared<BuffData>();
    slaveLife->Id = 10907;
    slaveLife->AffectType = BuffType::SlaveLifeFactor;
    slaveLife->AffectPercent = 0.5f;
    slaveLife->Duration = -1.0f;
    slaveLife->TriggerEvents = {BuffTriggerEvent::AtOnce};
    GameDataManager::BuffDataDic[10907] = slaveLife;
    Actor* owner = Stand(0, glm::vec3(10.0f, 0.0f, 0.0f), 0, true);
    const int ids[] = {10907};
    owner->ActorBuffManager->TriggerBuff(BuffTriggerEvent::AtOnce, ids, owner->GetNode(), Hit{}, true);
    // An AffectPercent of 0.5 is added to 1.
    ASSERT_FLOAT_EQ(owner->SlaveLifeFactor(), 1.5f);

    engine::TemplateLibrary::RegisterTemplate("Test/Wormhole",
                                              [](engine::Node& root) { root.AddComponent<PropWormhole>(); });
    engine::TemplateLibrary::RegisterTemplate("Test/Lava",
                                              [](engine::Node& root) { root.AddComponent<PropLaya>(); });
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    for (int life = 0; life < 2; ++life) {
        SCOPED_TRACE(life);
        engine::Node* node = hub->GameFxSpawner("Test/Wormhole", glm::vec3(0.0f), none);
        engine::Node* lava = hub->GameFxSpawner("Test/Lava", glm::vec3(3.0f, 0.0f, 0.0f), none);
        ASSERT_NE(node, nullptr);
        auto* wormhole = node->GetComponent<PropWormhole>();
        wormhole->Init(owner->GetNode());
        lava->GetComponent<PropLaya>()->Init(owner->GetNode(), 10.0f);
        // 3 seconds times the owner's factor of 1.5, and the same again in the second life.
        EXPECT_FLOAT_EQ(wormhole->WormholeDuration, 4.5f);
        // The checks fall at 2.9, 3.1, 4.4 and 4.6 seconds, on either side of both ends. The lava
        // stops at 3, so the owner's factor does not stretch it.
        Step(Frames(2.9f));
        EXPECT_TRUE(lava->ActiveSelf());
        Step(Frames(0.2f));
        EXPECT_FALSE(lava->ActiveSelf());  // DamageDuration 3
        Step(Frames(1.3f));
        EXPECT_TRUE(node->ActiveSelf());
        Step(Frames(0.2f));
        EXPECT_FALSE(node->ActiveSelf());
    }
}

// Listing depends on DespawnOnWaveClear, while leaving with the menu is a matter of the game
// state. The test takes the two apart.
TEST_F(PropsTest, PropsListThemselvesForTheZonesEndAndLeaveWhenBackInTheMenu) {
    engine::TemplateLibrary::RegisterTemplate("Test/Area", [](engine::Node& root) {
        // Set in the template, so the flag is already there when Init puts the prop on the list.
        root.AddComponent<PropDamageArea>()->DespawnOnWaveClear = true;
    });
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    auto* listed = hub->GameFxSpawner("Test/Area", glm::vec3(0.0f), none)->GetComponent<PropDamageArea>();
    auto* plain = Place<PropAdsorption>(glm::vec3(0.0f));
    listed->Init(nullptr);
    plain->Init(nullptr);
    ASSERT_EQ(world->DespawnOnWaveClearProps.size(), 1u);
    EXPECT_EQ(world->DespawnOnWaveClearProps.front().Get(), listed);
    listed->ForceDespawn();
    // This prop was never listed, and the call must cope with that.
    plain->ForceDespawn();
    EXPECT_TRUE(world->DespawnOnWaveClearProps.empty());
    EXPECT_TRUE(listed->GetNode()->ActiveSelf());  // taken off the list, nothing else

    auto* lava = Place<PropLaya>(glm::vec3(0.0f));
    // Long enough that the lava cannot run out during these steps, so its state at the end tells
    // about the menu alone.
    lava->DamageDuration = 100.0f;
    lava->Init(nullptr, 1.0f);
    GameMenu* menu = engine::Node::Create("Menu")->AddComponent<GameMenu>();
    menu->state = GameState::Playing;
    // Steps in Playing first show that a menu by itself does not end the prop; the change to Ready
    // does.
    Step(2);
    EXPECT_TRUE(listed->GetNode()->ActiveSelf());
    menu->state = GameState::Ready;
    Step();
    EXPECT_FALSE(listed->GetNode()->ActiveSelf());
    EXPECT_TRUE(lava->GetNode()->ActiveSelf());  // not a PropBase: it keeps its own life
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// Follows the shipped data from the attached buff through a kill to the summoned area, its damage
// and its end. The player stands 10 away from the kill, so an area placed at the player would fail
// the position check.
TEST_F(PropsTest, AShippedKillBuffLeavesABurningAreaWhereTheKillWas) {
    engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
    // The shipped prop template can only be built once its component types are registered.
    GameplayComponentTypes::Register();
    std::ifstream file(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets" / "Datas" / "BuffData.json");
    // Loads the whole table, since the attached buff reaches the summon through the id of another
    // buff.
    for (const auto& row : nlohmann::ordered_json::parse(file)) {
        auto data = std::make_shared<BuffData>();
        from_json(row, *data);
        GameDataManager::BuffDataDic[data->Id] = data;
    }
    Actor* player = Stand(0, glm::vec3(10.0f, 0.0f, 0.0f), 0, true);
    Actor* enemy = Stand(2, glm::vec3(0.5f, 0.0f, 0.0f));
    Buffs(player).AttachBuffToActor(10901, player->GetNode());  // what the level-up reward does

    Hit kill;
    kill.Position = glm::vec3(0.0f);
    Buffs(player).TriggerBuff(BuffTriggerEvent::OnKillOther, {}, player->GetNode(), kill, true);
    // The list starts empty, so its single entry is the area this kill summoned.
    ASSERT_EQ(world->DespawnOnWaveClearProps.size(), 1u);
    PropBase* area = world->DespawnOnWaveClearProps.front().Get();
    ASSERT_NE(dynamic_cast<PropDamageArea*>(area), nullptr);
    EXPECT_EQ(area->Owner(), player);
    EXPECT_EQ(area->GetNode()->Position(), glm::vec3(0.0f));

    // The shipped area has already hit within 0.6 seconds, and its damage below uses a factor of
    // 0.1 and a base of 20, so the summon brings its own values.
    Step(Frames(0.6f));
    ASSERT_FALSE(Hits(enemy).empty());
    EXPECT_EQ(Hits(enemy).front().Attacker.Get(), player->GetNode());
    EXPECT_FLOAT_EQ(Hits(enemy).front().Damage, player->GetPlayerAttackWithoutWeapon() * 0.1f + 20.0f);
    Step(Frames(6.0f));
    // The node is still read after the prop's end, which relies on despawning to switch it off
    // rather than destroy it.
    EXPECT_FALSE(area->GetNode()->ActiveSelf());  // the summon's life is over
}

}  // namespace
}  // namespace game::test
