/*
 * Checks that a weapon description finds the gun, melee and tool components of the nodes set as
 * its right and left items, and that it keeps what it found until the right item changes. The
 * first test takes one description through a chain of item swaps whose order matters, then
 * destroys the held node. The second covers the default value and the comparison of two
 * descriptions.
 */
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "game/actors/WeaponDescription.h"
#include "game/combat/Gun.h"
#include "game/combat/Melee.h"
#include "tests/game/ScratchApp.h"

namespace game::test {
namespace {

class WeaponDescriptionTest : public ::testing::Test {
protected:
    ScratchApp scratch;
};

TEST_F(WeaponDescriptionTest, TheCacheFollowsTheRightItem) {
    engine::Node* rifle = engine::Node::Create("Rifle");
    Gun* rifleGun = rifle->AddComponent<Gun>();
    engine::Node* knife = engine::Node::Create("Knife");
    BaseMelee* blade = knife->AddComponent<Melee>();
    engine::Node* phone = engine::Node::Create("Phone");
    phone->AddComponent<Phone>();
    engine::Node* torch = engine::Node::Create("Torch");
    engine::Node::Create("Bulb", torch)->AddComponent<Flashlight>();

    WeaponDescription weapon;
    weapon.RightItem = rifle;
    weapon.LeftItem = knife;
    EXPECT_EQ(weapon.Gun(), rifleGun);
    EXPECT_EQ(weapon.LeftMelee(), blade);
    // The knife is in the left hand, so LeftMelee finds its blade while HasMelee stays false.
    EXPECT_FALSE(weapon.HasMelee());
    EXPECT_EQ(weapon.ToolType(), ToolType::None);

    // A new right item rebuilds the cache; a component added to the same item is not seen until then.
    rifle->AddComponent<Radio>();
    EXPECT_EQ(weapon.Radio(), nullptr);
    weapon.RightItem = phone;
    EXPECT_EQ(weapon.Gun(), nullptr);
    EXPECT_EQ(weapon.ToolType(), ToolType::Phone);
    weapon.RightItem = rifle;
    EXPECT_EQ(weapon.ToolType(), ToolType::Radio);
    weapon.RightItem = torch;
    EXPECT_EQ(weapon.ToolType(), ToolType::Flashlight);  // found below the item

    // A destroyed item leaves an empty description.
    weapon.RightItem = rifle;
    ASSERT_EQ(weapon.Gun(), rifleGun);
    engine::Object::Destroy(rifle);
    // The step gives the destroy request a frame to be carried out before the description is asked
    // again.
    scratch.app->Step();
    EXPECT_TRUE(weapon.IsNull());
    EXPECT_EQ(weapon.Gun(), nullptr);
}

TEST_F(WeaponDescriptionTest, SamenessIsTheRightItemAndTheDefaultIsEmpty) {
    engine::Node* pistol = engine::Node::Create("Pistol");
    WeaponDescription empty = WeaponDescription::Default();
    EXPECT_TRUE(empty.IsNull());
    EXPECT_TRUE(empty.PreferSwapping);
    EXPECT_EQ(empty.Level(), 0);
    EXPECT_TRUE(empty.IsTheSame(WeaponDescription::Default()));

    WeaponDescription a, b;
    a.RightItem = pistol;
    b.RightItem = pistol;
    // Only b gets a left item, so the match below shows that the left hand plays no part in the
    // comparison.
    b.LeftItem = engine::Node::Create("Other");
    EXPECT_TRUE(a.IsTheSame(b));
    EXPECT_FALSE(a.IsTheSame(empty));
}

}  // namespace
}  // namespace game::test
