// The shipped content an actor spawns: its markers and effects, the wormhole of a kill, the coin, every
// equipment pick-up of the equipment table and the material pick-up, and the world's four looks; each loads
// with no warning and carries what the actor's code hands its data to.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "game/combat/EffectHandler.h"
#include "game/combat/PropWormhole.h"
#include "game/data/RoleEquipInfo.h"
#include "game/world/PropEquipHandler.h"
#include "game/world/PropHandler.h"
#include "game/world/PropItemHandler.h"
#include "tests/game/actors/ActorFixture.h"

namespace game::test {
namespace {

// Loads shipped templates by path and checks the components that actor code relies on. Shipped
// does the loading for effects, markers and pick-ups, while the equipment test goes through
// Actor::DoDrop instead. The loading tests keep a LogCapture open around their loads, so a
// template that loads but logs a warning still fails.
class ActorContentTest : public ActorFixture {
protected:
    /// The shipped template at the path, instantiated; null (with a failure) when it does not load.
    static engine::Node* Shipped(const std::string& path) {
        // The failure is recorded with EXPECT because a fatal assertion cannot be used in a
        // function that returns a value. Callers therefore have to check for null before they use
        // the node.
        std::shared_ptr<const engine::Template> loaded = engine::TemplateLibrary::Load(path);
        EXPECT_TRUE(loaded) << path;
        return loaded ? loaded->Instantiate(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), nullptr)
                      : nullptr;
    }
};

TEST_F(ActorContentTest, TheMarkersAndEffectsLoadAndThoseOnAPointNameOneOfTheEight) {
    // The capture has to exist before the first load, since the count at the end of the test is
    // meant to cover all the loads in between.
    engine::LogCapture capture;
    for (const std::string& path :
         std::vector<std::string>{Texts::ActorGuardTipsPath, Texts::ActorRelevancedTipsPath,
                                  Texts::ActorWarningTipsPath, StaticDatas::HeadShotKillEffectPath}) {
        EXPECT_NE(Shipped(path), nullptr) << path;
    }
    for (const std::string& path :
         std::vector<std::string>{Texts::PlayerLevelUpEffectPath, StaticDatas::LifeSiphonPath}) {
        SCOPED_TRACE(path);
        engine::Node* effect = Shipped(path);
        ASSERT_NE(effect, nullptr);
        auto* handler = effect->GetComponent<EffectHandler>();
        ASSERT_NE(handler, nullptr);
        EXPECT_GT(handler->Life, 0.0f);
        const auto& points = Actor::EffectPointNames;
        // The name is looked up in the actor's own list, so renaming a point there without
        // updating the shipped effects fails here.
        EXPECT_NE(std::find(std::begin(points), std::end(points), handler->EP), std::end(points))
            << handler->EP;
    }
    engine::Node* wormhole = Shipped(StaticDatas::WormholePath);
    ASSERT_NE(wormhole, nullptr);
    EXPECT_NE(wormhole->GetComponent<PropWormhole>(), nullptr);
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning) + capture.Count(engine::LogLevel::Error), 0);
}

TEST_F(ActorContentTest, EveryEquipmentOfTheTableDropsItsOwnPickUpAndTheCoinAndMaterialHaveTheirs) {
    std::ifstream file(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets" / "Datas" / "RoleEquipInfo.json");
    ASSERT_TRUE(file);
    const nlohmann::json table = nlohmann::json::parse(file);
    // An empty table would skip the loop and let the test pass without checking a single drop.
    ASSERT_FALSE(table.empty());
    engine::LogCapture capture;
    for (const nlohmann::json& row : table) {
        // A row without an Id is traced as 0, while a missing Type or Quality throws from at() and
        // fails the test.
        SCOPED_TRACE(row.value("Id", 0));
        auto equip = std::make_shared<RoleEquipInfo>();
        equip->Type = static_cast<EquipPartType>(row.at("Type").get<int>());
        equip->Quality = row.at("Quality").get<int>();
        // Pick-ups of earlier rows stay in the scene, so each row is measured against the count
        // before it. Taking drops.back() as the new one relies on FindAll listing the newest last.
        const size_t before = FindAll<PropEquipHandler>().size();
        Actor* enemy = Fighter();
        enemy->DropEquipInfo = equip;
        // The drop is called directly, without a kill, and with the head kill flag off, so no
        // bonus coins are thrown.
        enemy->DoDrop(false, false, nullptr);
        const std::vector<PropEquipHandler*> drops = FindAll<PropEquipHandler>();
        ASSERT_EQ(drops.size(), before + 1);
        EXPECT_EQ(drops.back()->dropInfo, equip);
    }
    engine::Node* coin = Shipped("Props/Prop_01");
    ASSERT_NE(coin, nullptr);
    EXPECT_NE(coin->GetComponent<PropHandler>(), nullptr);
    EXPECT_NE(coin->GetComponent<engine::RigidBody>(), nullptr);
    engine::Node* material = Shipped("Effects/RawArts/common/effects_prop_material_02");
    ASSERT_NE(material, nullptr);
    EXPECT_NE(material->GetComponent<PropItemHandler>(), nullptr);
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning) + capture.Count(engine::LogLevel::Error), 0);
}

TEST_F(ActorContentTest, TheWorldHasItsFourLooks) {
    for (const auto& material : {world->TransparentMaterial, world->PlayerOpticalCamouflageMaterial,
                                 world->FrozenMaterial, world->HologramMaterial})
        EXPECT_TRUE(material);
}

}  // namespace
}  // namespace game::test
