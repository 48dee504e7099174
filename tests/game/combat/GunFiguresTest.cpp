/*
 * Checks the numbers and mount points a gun holds between shots: reserve, magazine, damage, rate,
 * muzzle and scope. The tests register a weapon under an id of their own, arm an actor with it,
 * then change a field and call the method that should react. Whatever the gun reads while being
 * armed, such as the weapon's slots or an enemy's record, is therefore filled in before Arm.
 * Whether the actor is the player or an enemy decides which rules apply. The layer names are set
 * once, ahead of all tests, because they are shared by the whole process.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/LayerMask.h"
#include "game/core/EventDispatcher.h"
#include "game/data/WeaponWidgetInfo.h"
#include "tests/game/combat/GunFixture.h"

namespace game::test {
namespace {

/// The game's layer numbers are read once per process: name them as the shipped layer settings do (the
/// shots query the scene, shield and character layers) before any test reads them.
class ShippedLayers : public ::testing::Environment {
public:
    void SetUp() override {
        const std::pair<int, const char*> layers[] = {
            {5, "UI"},      {8, "Ground"},   {9, "Character"},      {10, "DeadCharacter"},
            {11, "Cover"},  {12, "Zone"},    {13, "Shield"},        {14, "Corpses"},
            {15, "Weapon"}, {16, "Scope"},   {17, "Drone"},         {18, "Missile"},
            {19, "Bullet"}, {20, "Bullets"}, {21, "ResistantWall"}, {22, "ForceField"}};
        for (const auto& [layer, name] : layers) engine::LayerMask::SetLayerName(layer, name);
        // This check reads the layers itself, so it must stay after the naming loop. Had anything
        // read them earlier, the shield layer would not have picked up 13 from the names above.
        ASSERT_EQ(Layers::Get().ShieldLayer, 13) << "the layers were read before they were named";
    }
};
// Registration happens during static initialisation, before the tests are run, and GoogleTest
// takes ownership of the object. The pointer exists only to give that call a place to run.
[[maybe_unused]] ::testing::Environment* const shippedLayers =
    ::testing::AddGlobalTestEnvironment(new ShippedLayers);

class GunFiguresTest : public GunFixture {};

struct ReliveCase {
    int reserve;
    int after;
};

// With a most of 100 the floor is 50: a reserve of 10 rises to 50, while 80 is already above it
// and stays. The magazine is filled from empty without drawing on the reserve, or 80 would come
// out lower.
TEST_F(GunFiguresTest, AReviveRefillsTheReserveToHalfItsMostAndTheMagazine) {
    Rifle(41)->BulletInventory = 100;
    Actor* player = Armed(0, glm::vec3(0.0f), true);
    Gun* gun = Arm(player, 41);
    for (const ReliveCase& c : {ReliveCase{10, 50}, ReliveCase{80, 80}}) {
        SCOPED_TRACE(c.reserve);
        gun->BulletInventory = c.reserve;
        gun->LoadedBullets = 0;
        gun->OnRelive();
        EXPECT_EQ(gun->BulletInventory, c.after);
        EXPECT_EQ(gun->LoadedBullets, gun->MagazineSize);
    }
}

TEST_F(GunFiguresTest, ThePlayersBattleLevelGrowsTheWeaponPartOfTheDamage) {
    auto weapon = Rifle(42);
    Actor* player = Armed(0, glm::vec3(0.0f), true);
    Gun* gun = Arm(player, 42);
    const float w = static_cast<float>(weapon->GetLevelAttack(false, 0));
    ASSERT_GT(w, 0.0f);
    // Each level multiplies by 1.2 and the product is rounded down, so a weapon part of 100 would
    // give 100, 120 and 144. Setting Level alone is not enough; RefreshData recomputes Damage.
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        gun->Level = level;
        gun->RefreshData();
        EXPECT_FLOAT_EQ(gun->Damage, std::floor(w * std::pow(1.2f, static_cast<float>(level))));
    }
    // The loop already ended on level 2, so this second refresh shows that the growth starts from
    // the base again and does not compound. The magazine is not scaled by the level.
    gun->Level = 2;
    gun->RefreshData();
    EXPECT_FLOAT_EQ(gun->Damage, std::floor(w * 1.44f));
    EXPECT_EQ(gun->MagazineSize, 5);
}

struct EnemyRateCase {
    float overrideRate;
    float rate;
};

TEST_F(GunFiguresTest, AnEnemyGunKeepsAnUnlimitedReserveAndTakesOnlyAPositiveOverrideRate) {
    Rifle(43, std::function<void(Gun&)>([](Gun& gun) { gun.Rate = 4.0f; }));
    // An override of 0 means none, so the template's rate of 4 stays; 2.5 replaces it.
    for (const EnemyRateCase& c : {EnemyRateCase{0.0f, 4.0f}, EnemyRateCase{2.5f, 2.5f}}) {
        SCOPED_TRACE(c.overrideRate);
        auto record = Record();
        record->OverrideGunFireRate = c.overrideRate;
        Actor* enemy = Fighter(2, record, glm::vec3(0.0f), false, "Test/Armed");
        Gun* gun = Arm(enemy, 43);
        EXPECT_EQ(gun->BulletInventory, StaticDatas::UnlimitedAmmoCount);
        EXPECT_FLOAT_EQ(gun->Rate, c.rate);
        EXPECT_FLOAT_EQ(gun->Damage, enemy->GetEnemyDamage());
        // A refresh restores the unlimited reserve even after something has lowered it to 3.
        gun->BulletInventory = 3;
        gun->RefreshData();
        EXPECT_EQ(gun->BulletInventory, StaticDatas::UnlimitedAmmoCount);
    }
}

TEST_F(GunFiguresTest, AttachmentsMoveTheMuzzleAndTheSightAndComeOffAgain) {
    engine::TemplateLibrary::RegisterTemplate("Test/Muzzle", [](engine::Node&) {});
    // The Center child is what the gun adopts as its Scope, which is why the sight cannot be an
    // empty node like the muzzle.
    engine::TemplateLibrary::RegisterTemplate(
        "Test/Sight", [](engine::Node& root) { engine::Node::Create("Center", &root); });
    auto widget = [](int id, WepaonWidgetType type, const std::string& model, std::vector<int> zoom = {}) {
        auto info = std::make_shared<WeaponWidgetInfo>();
        info->Id = id;
        info->Type = type;
        info->ModelPath = model;
        info->Zoom = std::move(zoom);
        GameDataManager::WeaponWidgetDic[id] = info;
    };
    widget(1, WepaonWidgetType::Muzzle, "Test/Muzzle");
    widget(2, WepaonWidgetType::Sight, "Test/Sight", {3});
    widget(3, WepaonWidgetType::Grip, "Test/NoSuchModel");
    auto weapon = Rifle(44);
    // The slots must be filled before Arm, since the gun fits their default widgets while it is
    // being equipped.
    for (int id : {1, 2, 3}) {
        WeaponWidgetSlot slot;
        slot.DefaultWidgetId = id;
        weapon->SlotInfos.push_back(slot);
    }
    Actor* player = Armed(0, glm::vec3(0.0f), true);
    Gun* gun = Arm(player, 44);
    engine::Node* node = gun->GetNode();
    // The fitted muzzle moves Aim to Aim_01, and ScopeId 3 comes from the sight's Zoom list, not
    // from its widget id, which is 2.
    EXPECT_EQ(gun->Aim.Get(), node->Find("Aim_01", true));
    EXPECT_EQ(gun->ScopeId, 3);
    ASSERT_NE(gun->Scope.Get(), nullptr);
    EXPECT_EQ(gun->Scope->Name(), "Center");
    EXPECT_EQ(node->Find("Part_04", true)->ChildCount(), 0);  // the grip's model is missing: nothing fitted

    gun->UnloadWidget(WepaonWidgetType::Muzzle);
    EXPECT_EQ(gun->Aim.Get(), node->Find("Aim", true));
    gun->UnloadWidget(WepaonWidgetType::Sight);
    EXPECT_EQ(gun->Scope.Get(), nullptr);
    // The model has left its mount as soon as UnloadWidget returns, with no frame stepped in
    // between.
    EXPECT_EQ(node->Find("Part_02", true)->ChildCount(), 0);

    // An enemy's gun fits nothing.
    Actor* enemy = Armed(2);
    Gun* other = Arm(enemy, 44);
    EXPECT_EQ(other->Aim.Get(), other->GetNode()->Find("Aim", true));
    EXPECT_EQ(other->GetNode()->Find("Part_01", true)->ChildCount(), 0);
}

TEST_F(GunFiguresTest, AGunListensToRefreshesOncePerLifeWhateverHowOftenItIsEquipped) {
    Rifle<RefreshCountingGun>(45);
    Actor* player = Armed(0, glm::vec3(0.0f), true);
    auto* gun = Arm<RefreshCountingGun>(player, 45);
    ASSERT_NE(gun, nullptr);
    gun->Init();  // equipped again, twice
    gun->Init();
    // Returns only the refreshes caused by the event, so those an Init makes by itself do not
    // disturb the count. A listener added by every Init would make the first result larger than 1.
    auto refreshesOnEvent = [&] {
        const int before = gun->refreshes;
        EventDispatcher::TriggerEvent(Texts::EventRefreshWeaponData);
        return gun->refreshes - before;
    };
    EXPECT_EQ(refreshesOnEvent(), 1);
    gun->OnUnload();  // parked
    EXPECT_EQ(refreshesOnEvent(), 0);
    gun->Init();
    EXPECT_EQ(refreshesOnEvent(), 1);
}

TEST_F(GunFiguresTest, APartialMagazineCountsAsLoadedAndAnEmptyMagazineReadsZero) {
    Rifle(46);
    Actor* player = Armed(0, glm::vec3(0.0f), true);
    Gun* gun = Arm(player, 46);
    int fullyLoaded = 0;
    gun->FullyLoaded.Add([&] { ++fullyLoaded; });
    gun->MagazineSize = 10;
    gun->LoadedBullets = 0;
    gun->BulletInventory = 3;
    // Only 3 bullets are left for 10 places, so all 3 move. The load still succeeds and reports
    // fully loaded, because the reserve can give no more.
    EXPECT_TRUE(gun->LoadMagazine());
    EXPECT_EQ(gun->LoadedBullets, 3);
    EXPECT_EQ(gun->BulletInventory, 0);
    EXPECT_EQ(fullyLoaded, 1);
    EXPECT_EQ(Log(gun)->fullyLoaded, 1);
    EXPECT_FALSE(gun->LoadMagazine());  // nothing left to load

    // One bullet moves, 9 to 10 and 5 to 4, which fills the magazine and reports it. The next call
    // is refused and must leave the reserve at 4.
    gun->BulletInventory = 5;
    gun->LoadedBullets = 9;
    EXPECT_TRUE(gun->LoadBullet());
    EXPECT_EQ(Log(gun)->fullyLoaded, 2);
    EXPECT_FALSE(gun->LoadBullet());  // full: nothing moves
    EXPECT_EQ(gun->BulletInventory, 4);
    EXPECT_FLOAT_EQ(gun->LoadPercentage(), 1.0f);

    // A magazine of size 0 would make the percentage 0 divided by 0, so the method has to answer 0
    // for it.
    gun->MagazineSize = 0;
    gun->LoadedBullets = 0;
    EXPECT_EQ(gun->LoadPercentage(), 0.0f);
}

}  // namespace
}  // namespace game::test
