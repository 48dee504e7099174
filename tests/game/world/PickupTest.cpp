// The pick-ups of a battle: coins and diamonds, equipment and materials lying for their life, flying into
// their HUD icons and credited there; the weapon pick-up's swap, flashing and end; the first weapon
// pick-up of a battle scene; and the shipped pick-up templates.

#include <gtest/gtest.h>

#include <filesystem>
#include <glm/geometric.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/AllocationCount.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/Template.h"
#include "engine/template/TemplateLibrary.h"
#include "engine/ui/Image.h"
#include "game/actors/CharacterMotor.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/SuperFireHandler.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/core/audio/AudioController.h"
#include "game/core/audio/AudioManager.h"
#include "game/data/BigMapInfo.h"
#include "game/data/EquipLevelUpItem.h"
#include "game/data/GameDataManager.h"
#include "game/data/RoleEquipInfo.h"
#include "game/data/profile/UserData.h"
#include "game/hud/BattleHUDPanel.h"
#include "game/menu/GameMenu.h"
#include "game/world/FirstWeaponPickup.h"
#include "game/world/PickupFlight.h"
#include "game/world/PropEquipHandler.h"
#include "game/world/PropFlashHandler.h"
#include "game/world/PropHandler.h"
#include "game/world/PropItemHandler.h"
#include "game/world/PropWeaponHandler.h"
#include "tests/game/BattleState.h"
#include "tests/game/actors/BattleFixture.h"
#include "tests/game/world/ShippedWorld.h"

namespace game::test {
namespace {

// Runs pick-ups through simulated battle frames and reads the results from the menu's level
// caches, the icons' child effects, the audio counts and the selected weapon. The fixture builds a
// small world (camera rig, HUD icons, audio) on top of the battle fixture; its helpers lay a
// shipped template and call its handler's Init, after which stepping frames drives life, flight
// and credit. Node handles outlive the nodes and turn false once these are destroyed, which is how
// the tests see a pick-up end. The last test runs on the shipped world instead of the fixture.
constexpr float kFrame = 1.0f / 60.0f;
const char* const kEquipPickup = "Effects/RawArts/common/effects_prop_armor_01";
const char* const kItemPickup = "Effects/RawArts/common/effects_prop_material_02";

class PickupTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        // Templates name their components by type, so the gameplay types are registered before any
        // test lays a template.
        GameplayComponentTypes::Register();
        menu = GameMenu::Instance;
        // CoinSounds reads the counts through AudioController::Instance(), so a controller has to
        // exist before the first credit plays its sound.
        engine::Node::Create("Audio")->AddComponent<AudioController>();
        // The battle camera at the origin looking along +z; with no UI camera the icons' world x and y are
        // their screen pixels, so an icon at the screen's centre is reached 5 units ahead of the camera.
        engine::Node* rig = engine::Node::Create("CameraRig");
        engine::Node::Create("Camera", rig)->AddComponent<engine::Camera>();
        world->CameraBase = rig;
        menu->ImgCoin = Icon("ImgCoin");
        menu->ImgDiamond = Icon("ImgDiamond");
        hud = engine::Node::Create("Hud")->AddComponent<BattleHUDPanel>();
        hud->ImgDrop = Icon("ImgDrop");
        menu->BattleHUDPanel = hud;
        // The chosen and unlocked weapons are static and outlive the fixture. They are kept here
        // and put back in TearDown, so a swap made in one test does not carry over into the next.
        savedSelected = UserData::CurrentSelectedWeaponId;
        savedUnlocked = UserData::UnlockedWeaponIds;
    }

    void TearDown() override {
        UserData::CurrentSelectedWeaponId = savedSelected;
        UserData::UnlockedWeaponIds = savedUnlocked;
        BattleFixture::TearDown();
    }

    // Each icon sits at (540, 960), the centre of a 1080 by 1920 screen. With the camera set up in
    // SetUp, this makes (0, 0, 5) the end point of a flight to any of them, which the tests use as
    // a fixed target.
    static engine::Image* Icon(const std::string& name) {
        engine::Image* icon = engine::Node::Create(name)->AddComponent<engine::Image>();
        icon->GetNode()->SetPosition(glm::vec3(540.0f, 960.0f, 0.0f));
        return icon;
    }

    /// Steps whole frames until that much game time has passed.
    void Wait(float seconds) { Step(static_cast<int>(seconds / kFrame + 0.5f)); }

    /// A shipped pick-up template instantiated at the position, lying still (as on the ground).
    static engine::Node* Lay(const std::string& path, glm::vec3 at = glm::vec3(3.0f, 0.0f, 0.0f)) {
        // A missing template is reported with EXPECT because gtest's ASSERT macros return without
        // a value and so cannot be used in a function that returns a node.
        engine::Node* node =
            engine::TemplateLibrary::Instantiate(path, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_NE(node, nullptr) << path;
        // A kinematic body is not moved by gravity or contacts, so the pick-up stays at the given
        // point and only the handler's own flight moves it. Not every template needs to have a
        // body; one without it is left as it is.
        if (node)
            if (auto* body = node->GetComponent<engine::RigidBody>()) body->SetIsKinematic(true);
        return node;
    }

    // Builds the DropInfo by hand and passes it to Init, which starts the life. With the default
    // life of 3 s the flight begins at about 3 s and ends at about 3.6 s; the waits of 3.7 s in
    // the tests leave a few frames beyond that. A life of 0 starts the flight at once.
    static PropHandler* Coin(DropType type, int count, bool headKill = false, float life = 3.0f) {
        engine::Node* node = Lay("Props/Prop_01");
        PropHandler* coin = node->GetComponent<PropHandler>();
        DropInfo drop;
        drop.Type = type;
        drop.RewardCount = count;
        drop.PrefabPath = "Props/Prop_01";
        drop.Life = life;
        drop.IsHeadKill = headKill;
        coin->Init(drop);
        return coin;
    }

    // The template path is put together from the weapon id: 1021 gives
    // "Props/Weapons/Prop_WP_1021". The id must have a template, and it is also passed to Init,
    // since that is what the pick-up hands over when collected.
    PropWeaponHandler* WeaponPickup(int weaponId, glm::vec3 at) {
        engine::Node* node =
            Lay(std::string(Texts::PropWeaponPath) + Texts::PropWeaponPrefix + std::to_string(weaponId), at);
        PropWeaponHandler* pickup = node->GetComponent<PropWeaponHandler>();
        pickup->Init(weaponId);
        return pickup;
    }

    // A sound that has not been played may have no entry in the dictionary. The lookup uses find
    // so that this reads as 0 and asking does not add an entry.
    int CoinSounds() const {
        auto found = AudioController::Instance()->AudioDictionary.find(Texts::SoundPathCoin);
        return found == AudioController::Instance()->AudioDictionary.end() ? 0 : found->second;
    }

    // Sums the three coin and diamond caches, so one check against 0 shows that none of them was
    // credited. Equipment and materials have their own lists and are not included.
    int Credited() const {
        return menu->LevelCacheNormalKillCoin + menu->LevelCacheHeadKillCoin + menu->LevelCacheDiamond;
    }

    GameMenu* menu = nullptr;
    BattleHUDPanel* hud = nullptr;
    int savedSelected = 0;
    std::vector<int> savedUnlocked;
};

TEST_F(PickupTest, ACoinLiesForItsLifeThenFliesIntoTheCoinImageAndIsCreditedThere) {
    PropHandler* coin = Coin(DropType::Coin, 7);
    engine::Handle<engine::Node> node(coin->GetNode());
    // 2.95 s is 177 frames, just short of the 3 s life; the 6 frames after it bring the time to
    // 3.05 s, when the flight must have begun.
    Wait(2.95f);
    EXPECT_FALSE(coin->isRewarding);
    Wait(0.1f);
    ASSERT_TRUE(coin->isRewarding);
    const glm::vec3 target(0.0f, 0.0f, 5.0f);
    // The distance is taken once the flight is already running, so the later comparison shows
    // progress toward the icon and not just the jump from lying to flying.
    const float start = glm::distance(node->Position(), target);
    Wait(0.3f);
    EXPECT_LT(glm::distance(node->Position(), target), start);
    // At about 3.35 s the coin is a little past the middle of its 0.6 s flight, so its scale must
    // lie strictly between the full size and EndScale.
    EXPECT_LT(node->LocalScale().x, 1.0f);
    EXPECT_GT(node->LocalScale().x, PickupFlight::EndScale);
    Wait(0.15f);  // 3.5 s after Init: still in the air
    EXPECT_EQ(Credited(), 0);
    EXPECT_TRUE(node);
    Wait(0.1f);  // 3.6 s: 3 s lying and 0.6 s flying
    EXPECT_EQ(menu->LevelCacheNormalKillCoin, 7);
    EXPECT_EQ(menu->Coin, 7);
    EXPECT_FALSE(node);
    EXPECT_EQ(CoinSounds(), 1);
    engine::Node* icon = menu->ImgCoin->GetNode();
    ASSERT_EQ(icon->ChildCount(), 1);
    engine::Node* effect = icon->GetChild(0);
    // rfind with position 0 can match only at the start, so this is a prefix test. It accepts an
    // instance name that has something appended to the template's name.
    EXPECT_EQ(effect->Name().rfind("effects_reward_01_03", 0), 0u) << effect->Name();
    EXPECT_EQ(effect->LocalScale(), glm::vec3(PickupFlight::RewardEffectScale));
    EXPECT_EQ(effect->Layer(), Layers::Get().UILayer);
}

TEST_F(PickupTest, EachDropTypeCreditsItsOwnCacheAndTheOthersNothing) {
    struct Case {
        DropType type;
        bool headKill;
        int normal, head, diamond;
        const char* effect;  // under its icon; none for the types that fly nowhere
    };
    const std::vector<Case> cases = {
        {DropType::Coin, false, 5, 0, 0, "effects_reward_01_03"},
        {DropType::Coin, true, 0, 5, 0, "effects_reward_01_03"},
        {DropType::Diamond, false, 0, 0, 5, "effects_reward_02_03"},
        {DropType::HP, false, 0, 0, 0, nullptr},
        {DropType::None, false, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // All cases share one menu, so the caches are cleared before each; otherwise the 5 coins
        // of the first case would still show in the second, which expects 0 normal and 5 head-kill
        // coins.
        menu->LevelCacheNormalKillCoin = menu->LevelCacheHeadKillCoin = menu->LevelCacheDiamond = 0;
        engine::Handle<engine::Node> node(Coin(c.type, 5, c.headKill)->GetNode());
        Wait(3.7f);
        // The HP and None drops must also be gone after 3.7 s, although they credit nothing and
        // leave no effect.
        EXPECT_FALSE(node);
        EXPECT_EQ(menu->LevelCacheNormalKillCoin, c.normal);
        EXPECT_EQ(menu->LevelCacheHeadKillCoin, c.head);
        EXPECT_EQ(menu->LevelCacheDiamond, c.diamond);
        if (c.effect) {
            engine::Node* icon = (c.type == DropType::Diamond ? menu->ImgDiamond : menu->ImgCoin)->GetNode();
            ASSERT_GE(icon->ChildCount(), 1);
            // The two coin cases use the same icon and effects of an earlier case may still be
            // under it. The newest child is therefore looked at, and the count is only required to
            // be at least one.
            EXPECT_EQ(icon->GetChild(icon->ChildCount() - 1)->Name().rfind(c.effect, 0), 0u);
        }
    }
}

TEST_F(PickupTest, TheFlightEndsFiveUnitsBeforeTheBattleCameraAtTheIconOrAtTheOriginWithoutOne) {
    EXPECT_NEAR(glm::distance(PickupFlight::Target(menu->ImgCoin.Get()), glm::vec3(0.0f, 0.0f, 5.0f)), 0.0f,
                1e-3f);
    EXPECT_EQ(PickupFlight::Target(nullptr), glm::vec3(0.0f));
    engine::Object::Destroy(world->CameraBase.Get());
    // A frame is stepped so that the destruction has taken effect before Target is asked again.
    // The icon still exists at this point, so the origin returned next is due to the missing
    // camera alone.
    Step();
    EXPECT_EQ(PickupFlight::Target(menu->ImgCoin.Get()), glm::vec3(0.0f));
    // Without a battle camera the coin still flies (to the origin) and is credited.
    Coin(DropType::Coin, 3);
    Wait(3.7f);
    EXPECT_EQ(menu->LevelCacheNormalKillCoin, 3);
}

TEST_F(PickupTest, FourCoinsOfAHeadKillWithTenExtraCoinsCreditTwoEach) {
    // Integer division turns 10 / 4 into 2, so four coins credit 8 and the remaining 2 are not
    // paid out. Each coin makes its own flight, which is why four effects are expected under the
    // icon.
    for (int i = 0; i < 4; ++i) Coin(DropType::Coin, 10 / 4, true);
    Wait(3.7f);
    EXPECT_EQ(menu->LevelCacheHeadKillCoin, 8);
    EXPECT_EQ(menu->Coin, 8);
    EXPECT_EQ(menu->ImgCoin->GetNode()->ChildCount(), 4);
}

TEST_F(PickupTest, RewardTwiceStartsOneFlightAndCreditsOnce) {
    PropHandler* coin = Coin(DropType::Coin, 4);
    // Both calls come before the 3 s life has run out. The 4 s wait then covers the early flight
    // as well as the time at which the life would have ended, so a second credit from either
    // source would show up in the totals.
    coin->Reward();
    coin->Reward();
    PropEquipHandler* equip = Lay(kEquipPickup)->GetComponent<PropEquipHandler>();
    equip->Init(std::make_shared<RoleEquipInfo>());
    equip->Reward();
    equip->Reward();
    Wait(4.0f);
    EXPECT_EQ(menu->LevelCacheNormalKillCoin, 4);
    EXPECT_EQ(menu->LevelCacheEquips.size(), 1u);
}

TEST_F(PickupTest, EquipmentAndMaterialsFlyToTheDropIconAndJoinTheBattleCaches) {
    EventToken token;
    int counts = 0;
    // Counts the drop-count events. One is expected for the equipment and one for the material,
    // both at the moment of credit and none while they lie or fly.
    EventDispatcher::AddEventListener(Texts::EventUpdateLevelCacheDropCount, token, [&] { ++counts; });
    auto equip = std::make_shared<RoleEquipInfo>();
    auto item = std::make_shared<EquipLevelUpItem>();
    PropEquipHandler* equipPickup = Lay(kEquipPickup)->GetComponent<PropEquipHandler>();
    PropItemHandler* itemPickup = Lay(kItemPickup)->GetComponent<PropItemHandler>();
    equipPickup->Init(equip);
    itemPickup->Init(item);
    Wait(3.5f);
    EXPECT_TRUE(menu->LevelCacheEquips.empty());
    EXPECT_EQ(counts, 0);
    Wait(0.2f);
    ASSERT_EQ(menu->LevelCacheEquips.size(), 1u);
    // Comparing shared pointers compares the objects they point to by address, so this requires
    // the cache to hold the very object given to Init, not an equal copy.
    EXPECT_EQ(menu->LevelCacheEquips[0], equip);
    ASSERT_EQ(menu->LevelCacheItems.size(), 1u);
    EXPECT_EQ(menu->LevelCacheItems[0], item);
    EXPECT_EQ(counts, 2);
    EXPECT_EQ(CoinSounds(), 2);
    engine::Node* icon = hud->ImgDrop->GetNode();
    ASSERT_EQ(icon->ChildCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(icon->GetChild(i)->Name().rfind("effects_reward_01_03", 0), 0u);
        EXPECT_EQ(icon->GetChild(i)->LocalScale(), glm::vec3(PickupFlight::RewardEffectScale));
    }
    EXPECT_EQ(Credited(), 0);
}

// Pick-ups come from resources, not from the pool, so the base prop's despawn does not take them back.
TEST_F(PickupTest, LeavingTheBattleEndsEveryPickUpFlightIncludedAndCreditsNothing) {
    // With a life of 20 s this coin is still lying when the battle is left, while the ones after
    // it are in flight by then. The test thus covers both stages, together with a weapon pick-up
    // that does not fly at all.
    engine::Handle<engine::Node> lying(Coin(DropType::Coin, 5, false, 20.0f)->GetNode());
    engine::Handle<engine::Node> coin(Coin(DropType::Coin, 5)->GetNode());
    engine::Handle<engine::Node> diamond(Coin(DropType::Diamond, 5)->GetNode());
    PropEquipHandler* equip = Lay(kEquipPickup)->GetComponent<PropEquipHandler>();
    equip->Init(std::make_shared<RoleEquipInfo>());
    PropItemHandler* item = Lay(kItemPickup)->GetComponent<PropItemHandler>();
    item->Init(std::make_shared<EquipLevelUpItem>());
    engine::Handle<engine::Node> flying[] = {coin, diamond, engine::Handle<engine::Node>(equip->GetNode()),
                                             engine::Handle<engine::Node>(item->GetNode())};
    engine::Handle<engine::Node> weapon(WeaponPickup(1021, glm::vec3(8.0f, 0.0f, 0.0f))->GetNode());
    // At 3.3 s the drops with a 3 s life are about halfway through their 0.6 s flight. The
    // assertion after it makes sure they still exist, since otherwise the later checks would pass
    // without testing an interrupted flight.
    Wait(3.3f);
    for (auto& node : flying) ASSERT_TRUE(node && node->GetComponent<PropBase>());
    // The battle is left in mid-flight; the HUD icons go with it.
    engine::Object::Destroy(menu->ImgCoin->GetNode());
    engine::Object::Destroy(hud->ImgDrop->GetNode());
    menu->state = GameState::Ready;
    // The capture starts only after the battle has been left, so the error count covers the
    // clean-up and any flight whose icon no longer exists.
    engine::LogCapture log;
    // Only about 0.3 s of flight was left, so a flight that had carried on would have credited its
    // reward within this second.
    Wait(1.0f);
    EXPECT_EQ(Credited(), 0);
    EXPECT_TRUE(menu->LevelCacheEquips.empty());
    EXPECT_TRUE(menu->LevelCacheItems.empty());
    EXPECT_EQ(CoinSounds(), 0);
    // The diamond's icon is kept on purpose. It shows that the flight was ended by leaving the
    // battle, even where its target still exists.
    EXPECT_EQ(menu->ImgDiamond->GetNode()->ChildCount(), 0);
    for (auto& node : flying) EXPECT_FALSE(node);
    EXPECT_FALSE(lying);
    EXPECT_FALSE(weapon);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(PickupTest, AWeaponPickUpIsCollectedByAPlayerWithinOneUnitOnlyAfterHalfASecond) {
    struct Case {
        float touchedAt;
        bool collected;
    };
    for (const Case c : {Case{0.4f, false}, Case{0.6f, true}}) {
        SCOPED_TRACE(c.touchedAt);
        UserData::CurrentSelectedWeaponId = 1001;
        Actor* player = Spawn(0, true);
        // The player waits 30 units from the pick-up, far outside its reach, so the time of
        // contact is decided by the move below and not by the spawn.
        player->GetNode()->SetPosition(glm::vec3(-20.0f, 0.0f, 0.0f));
        const glm::vec3 at(10.0f, 0.0f, 0.0f);
        engine::Handle<engine::Node> pickup(WeaponPickup(1021, at)->GetNode());
        Wait(c.touchedAt);
        // The player is within reach, at 0.9 units, for a single frame. At 0.4 s that must not
        // collect and at 0.6 s it must. Moving away directly afterwards also keeps the early case
        // from collecting later and the late case from taking back the weapon it has just dropped.
        player->GetNode()->SetPosition(at + glm::vec3(0.9f, 0.0f, 0.0f));
        Step();
        player->GetNode()->SetPosition(glm::vec3(-20.0f, 0.0f, 0.0f));
        EXPECT_EQ(UserData::CurrentSelectedWeaponId, c.collected ? 1021 : 1001);
        Step();
        EXPECT_EQ(static_cast<bool>(pickup), !c.collected);
        // In the early case the pick-up is still there. It has to be removed before the next
        // round, where a second one is laid at the same point.
        if (pickup) engine::Object::Destroy(pickup.Get());
        Step();
    }
}

TEST_F(PickupTest, CollectingSwapsTheChosenWeaponAndDropsTheOneBeforeAsANewPickUp) {
    UserData::CurrentSelectedWeaponId = 1001;
    UserData::UnlockedWeaponIds = {1001};
    Actor* player = Spawn(0, true);
    const glm::vec3 at(0.0f, 0.0f, 0.5f);
    PropWeaponHandler* first = WeaponPickup(1021, at);
    engine::Handle<engine::Node> firstNode(first->GetNode());
    const float armedAt = first->startTime;
    // Stops at the frame of the swap or after 60 frames, so a swap that never comes fails the
    // checks below instead of hanging. The elapsed time may differ from 0.5 s by 1.5 frames, or
    // 0.025 s.
    for (int frame = 0; frame < 60 && UserData::CurrentSelectedWeaponId == 1001; ++frame) Step();
    EXPECT_NEAR(GameHelper::GameTime() - armedAt, 0.5f, 1.5f * kFrame);
    EXPECT_EQ(UserData::CurrentSelectedWeaponId, 1021);
    EXPECT_EQ(UserData::UnlockedWeaponIds, std::vector<int>{1001});  // no ownership given, nothing saved
    EXPECT_FALSE(firstNode);
    // The first pick-up is gone by now, so the single one found must be the dropped weapon. It
    // carries the id that was selected before, 1001, and starts where the first one lay.
    std::vector<PropWeaponHandler*> dropped = FindAll<PropWeaponHandler>();
    ASSERT_EQ(dropped.size(), 1u);
    PropWeaponHandler* again = dropped[0];
    EXPECT_EQ(again->cacheWeaponId, 1001);
    EXPECT_FALSE(again->isRewarding);
    EXPECT_NEAR(glm::distance(again->GetNode()->Position(), at), 0.0f, 1e-4f);
    engine::RigidBody* body = again->GetNode()->GetComponent<engine::RigidBody>();
    ASSERT_NE(body, nullptr);
    // The dropped pick-up is thrown: it has some speed, and its vertical part does not point
    // downward beyond a small rounding margin.
    EXPECT_GE(body->Velocity().y, -1e-3f);
    EXPECT_GT(glm::length(body->Velocity()), 0.0f);
    // The new pick-up keeps the player's weapon until its own half second has passed.
    body->SetIsKinematic(true);
    // The throw is stopped and both are put at the same point, so the wait depends on time alone.
    // After 0.3 s the player still has 1021; after 0.6 s the half second has passed and the weapon
    // swaps back to 1001.
    again->GetNode()->SetPosition(at);
    player->GetNode()->SetPosition(at);
    Wait(0.3f);
    EXPECT_EQ(UserData::CurrentSelectedWeaponId, 1021);
    Wait(0.3f);
    EXPECT_EQ(UserData::CurrentSelectedWeaponId, 1001);
}

TEST_F(PickupTest, AWeaponPickUpFlashesFromSixSecondsAndIsGoneAtTen) {
    PropWeaponHandler* pickup = WeaponPickup(1021, glm::vec3(10.0f, 0.0f, 0.0f));
    engine::Handle<engine::Node> node(pickup->GetNode());
    PropFlashHandler* flash = pickup->flashHandler.Get();
    ASSERT_NE(flash, nullptr);
    ASSERT_FALSE(flash->Materials().empty());
    // The material is fetched before the flashing starts and read again later, so the test sees
    // the handler change the alpha of this same instance, from 1 down to the curve's value.
    engine::Material* material = flash->Materials()[0];
    EXPECT_FLOAT_EQ(material->GetColor("_Color").a, 1.0f);
    Wait(5.9f);
    EXPECT_FALSE(pickup->isWaning);
    EXPECT_FALSE(flash->flashing);
    Wait(0.2f);
    EXPECT_TRUE(pickup->isWaning);
    ASSERT_TRUE(flash->flashing);
    Wait(0.3f);
    // The expected alpha is worked out from the handler's own start time and curve. Requiring it
    // to be below 1 first matters, as a material that had never changed would otherwise match a
    // curve still at its start.
    const float alpha = flash->FlashCurve.Evaluate(GameHelper::GameTime() - flash->startFlashTime);
    EXPECT_LT(alpha, 1.0f);
    EXPECT_NEAR(material->GetColor("_Color").a, alpha, 0.05f);
    Wait(3.4f);  // 9.9 s
    EXPECT_TRUE(node);
    Wait(0.2f);
    EXPECT_FALSE(node);
}

TEST_F(PickupTest, WithoutATemplateForTheWeaponInHandTheSwapIsRefusedWithAWarning) {
    UserData::CurrentSelectedWeaponId = 424242;
    Actor* player = Spawn(0, true);
    const glm::vec3 at(0.0f, 0.0f, 0.5f);
    engine::Handle<engine::Node> pickup(WeaponPickup(1021, at)->GetNode());
    engine::LogCapture log;
    // The player is in reach throughout. Of these 60 frames about 30 come after the half second,
    // so a pick-up that tried again in each frame would log many warnings.
    Wait(1.0f);
    EXPECT_EQ(UserData::CurrentSelectedWeaponId, 424242);
    EXPECT_TRUE(log.Contains("Props/Weapons/Prop_WP_424242", engine::LogLevel::Warning));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);  // refused once, not every frame
    EXPECT_TRUE(pickup);
    EXPECT_EQ(FindAll<PropWeaponHandler>().size(), 1u);
    (void)player;
}

TEST_F(PickupTest, TheFirstWeaponPickUpOfABattleCarriesAnOwnedWeaponOtherThanTheChosenOne) {
    struct Case {
        std::vector<int> owned;
        int chosen;
        int laid;  // 0: none
    };
    const std::vector<Case> cases = {
        {{1001, 1021}, 1001, 1021},   {{1001, 1021}, 1021, 1001}, {{1001}, 1001, 0}, {{}, 1001, 0},
        {{424242, 1031}, 1001, 1031},  // an owned weapon without a pick-up template is passed over
    };
    for (const Case& c : cases) {
        UserData::UnlockedWeaponIds = c.owned;
        UserData::CurrentSelectedWeaponId = c.chosen;
        EXPECT_EQ(FirstWeaponPickup::ChooseWeapon(), c.laid);
    }

    // The harbour's battle scene holds the source, beside its generated geometry.
    std::optional<nlohmann::json> harbour = engine::Resources::LoadJson("Scenes/Battle_Harbor");
    ASSERT_TRUE(harbour.has_value());
    int sources = 0;
    // A node without a components array counts as having none. The comparison yields 0 or 1, so
    // the sum is the number of sources in the whole scene.
    for (const nlohmann::json& node : harbour->at("nodes"))
        for (const nlohmann::json& component : node.value("components", nlohmann::json::array()))
            sources += component.value("type", "") == "FirstWeaponPickup";
    EXPECT_EQ(sources, 1);

    // Armed once, when the battle has started with a player at the zone's entry.
    UserData::UnlockedWeaponIds = {1001, 1021};
    UserData::CurrentSelectedWeaponId = 1001;
    FirstWeaponPickup* source = engine::Node::Create("FirstWeaponPickup")->AddComponent<FirstWeaponPickup>();
    // Neither the entry anchor, the player nor the started flag is set yet, so the source has to
    // wait through these frames without laying anything.
    Step(3);
    EXPECT_TRUE(FindAll<PropWeaponHandler>().empty());
    engine::Node* entry = engine::Node::Create("100");
    entry->SetPosition(glm::vec3(4.0f, 0.0f, 0.0f));
    world->PlayerSpawnAnchor = entry;
    Actor* player = Spawn(0, true);
    // The player is kept well away from the entry so that the pick-up about to be laid is not
    // collected.
    player->GetNode()->SetPosition(glm::vec3(-20.0f, 0.0f, 0.0f));
    world->playStarted = true;
    Step();
    EXPECT_TRUE(source->armed);
    std::vector<PropWeaponHandler*> laid = FindAll<PropWeaponHandler>();
    ASSERT_EQ(laid.size(), 1u);
    EXPECT_EQ(laid[0]->cacheWeaponId, 1021);
    // The pick-up is laid 2 units along the entry's z axis: an entry at (4, 0, 0) with no rotation
    // gives (4, 0, 2). Its body is not held still here, so the tolerance leaves room for a little
    // movement.
    EXPECT_NEAR(glm::distance(laid[0]->GetNode()->Position(), glm::vec3(4.0f, 0.0f, 2.0f)), 0.0f, 0.1f);
    Step(3);
    EXPECT_EQ(FindAll<PropWeaponHandler>().size(), 1u);
}

TEST_F(PickupTest, EveryWeaponAPlayerCanChooseHasAPickUpThatSwapsAndFlashes) {
    int checked = 0;
    for (const char* table : {"Datas/Weapons_A", "Datas/Weapons_B"}) {
        std::optional<nlohmann::json> rows = engine::Resources::LoadJson(table);
        ASSERT_TRUE(rows && rows->is_array()) << table;
        for (const nlohmann::json& row : *rows) {
            // Rows marked NoShowInLib are not weapons a player can choose, so they need no
            // pick-up.
            if (row.value("NoShowInLib", false)) continue;
            const std::string path = std::string(Texts::PropWeaponPath) + Texts::PropWeaponPrefix +
                                     std::to_string(row.at("ID").get<int>());
            std::shared_ptr<const engine::Template> pickup = engine::TemplateLibrary::Load(path);
            ASSERT_NE(pickup, nullptr) << path;
            // The components are read from the template's prototype, so no pick-up is created and
            // no frame has to be stepped.
            const engine::Node* root = &pickup->Prototype();
            EXPECT_NE(root->GetComponent<PropWeaponHandler>(), nullptr) << path;
            EXPECT_NE(root->GetComponent<engine::RigidBody>(), nullptr) << path;
            PropFlashHandler* flash = root->GetComponent<PropFlashHandler>();
            ASSERT_NE(flash, nullptr) << path;
            // The curve must start at 1, so that the change from steady to flashing has no jump,
            // and must have dropped below 1 by 0.4 s, so that the flashing can be seen.
            EXPECT_FLOAT_EQ(flash->FlashCurve.Evaluate(0.0f), 1.0f) << path;
            EXPECT_LT(flash->FlashCurve.Evaluate(0.4f), 1.0f) << path;
            EXPECT_FALSE(root->GetComponentsInChildren<engine::MeshRenderer>(true).empty()) << path;
            ++checked;
        }
    }
    // Without this the test would pass on empty tables or on tables in which every row is skipped.
    EXPECT_GT(checked, 0);
    for (const char* path :
         {"Effects/RawArts/common/effects_reward_01_03", "Effects/RawArts/common/effects_reward_02_03",
          "Effects/RawArts/common/effects_reward_03_03"})
        EXPECT_NE(engine::TemplateLibrary::Load(path), nullptr) << path;
    EXPECT_TRUE(engine::Resources::LoadClip(Texts::SoundPathCoin).has_value());
}

TEST_F(PickupTest, AFlightOnceWarmAllocatesNothing) {
    Coin(DropType::Coin, 1, false, 0.0f);
    Wait(1.0f);  // the first flight and credit warm the tweens and the effect's pool
    // Makes sure the warm-up really ran through to its credit; otherwise the allocations of a
    // first flight would be counted below.
    ASSERT_EQ(menu->LevelCacheNormalKillCoin, 1);
    PropHandler* coin = Coin(DropType::Coin, 1, false, 0.0f);
    Step();
    ASSERT_TRUE(coin->isRewarding);
    const uint64_t before = benchsupport::AllocationCount();
    // The flight takes about 36 frames, so these 20 lie wholly within it. The credit and its
    // effect come after the measurement, and the last check shows that this flight did reach them.
    Step(20);
    EXPECT_EQ(benchsupport::AllocationCount() - before, 0u);
    Wait(1.0f);
    EXPECT_EQ(menu->LevelCacheNormalKillCoin, 2);
}

/// The harbour's battle on the shipped tables, templates and scene, set up and left as the menu does it.
TEST(ShippedPickupTest, TheHarbourLaysAFirstWeaponPickUpAtBattleStartThatGoesWithTheBattle) {
    ShippedWorld shipped;
    const int chosen = UserData::CurrentSelectedWeaponId;
    // Asked before any battle starts, from the profile as set up by the shipped world, so it can
    // be compared with what the harbour lays.
    const int expected = FirstWeaponPickup::ChooseWeapon();
    ASSERT_NE(expected, 0) << "a new profile owns more weapons than the chosen one";
    GameWorld* world = shipped.world;

    const auto& maps = GameDataManager::BigMapInfos();
    ASSERT_TRUE(maps);
    for (size_t index = 0; index < maps->size(); ++index) {
        const std::shared_ptr<BigMapInfo> map = (*maps)[index];
        SCOPED_TRACE(map->SceneName);
        UserData::SelectedBigMapIndex = static_cast<int>(index);
        engine::Scene* scene = shipped.Start(map);
        ASSERT_NE(scene, nullptr);
        shipped.Step(2);
        std::vector<PropWeaponHandler*> laid;
        for (engine::Node* root : scene->RootNodes())
            for (PropWeaponHandler* pickup : root->GetComponentsInChildren<PropWeaponHandler>(true))
                laid.push_back(pickup);
        // Every map is started, but only the harbour holds a source; on the others no weapon
        // pick-up may appear.
        if (map->SceneName != "Battle_Harbor") {
            EXPECT_TRUE(laid.empty());
        } else {
            ASSERT_EQ(laid.size(), 1u);
            EXPECT_EQ(laid[0]->cacheWeaponId, expected);
            ASSERT_NE(world->PlayerSpawnAnchor.Get(), nullptr);
            // TransformPoint applies the anchor's rotation too, so the expected point is 2 units
            // ahead of the entry whichever way it faces.
            const glm::vec3 ahead = world->PlayerSpawnAnchor->TransformPoint(glm::vec3(0.0f, 0.0f, 2.0f));
            EXPECT_LT(glm::distance(laid[0]->GetNode()->Position(), ahead), 0.5f);
        }
        // On maps without a pick-up the handle is empty and the check after leaving holds
        // trivially; in the harbour it shows that the pick-up ended with the battle.
        engine::Handle<engine::Node> pickup(laid.empty() ? nullptr : laid[0]->GetNode());
        shipped.Leave(scene);
        EXPECT_FALSE(pickup);
    }
    // No weapon was swapped in any of the battles, so the laid pick-up was not collected by a
    // player at the entry.
    EXPECT_EQ(UserData::CurrentSelectedWeaponId, chosen);
}

}  // namespace
}  // namespace game::test
