// The shipped weapon templates: one for every weapon of both weapon tables, each loading with no warning
// and carrying its gun (or melee weapon) with the points the gun and its attachments use, or, for a
// throwable, its grenade.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/template/Template.h"
#include "engine/template/TemplateLibrary.h"
#include "game/combat/BaseMelee.h"
#include "game/combat/Grenade.h"
#include "game/combat/Gun.h"
#include "tests/game/combat/ShippedContentFixture.h"

namespace game::test {
namespace {

using GunContentTest = ShippedContentFixture;

// Names from both tables go into sets, so a weapon listed twice, or in both tables, is loaded
// once. A row counts as throwable when its ThrowItemMaxCount is above 0, and a missing column
// reads as 0.
TEST_F(GunContentTest, EveryWeaponOfTheTablesHasATemplateWithItsGunAndPoints) {
    std::set<std::string> prefabs, throwables;
    for (const char* table : {"Weapons_A", "Weapons_B"}) {
        for (const auto& row : Table(table)) {
            prefabs.insert(row.value("PrefabName", std::string()));
            if (row.value("ThrowItemMaxCount", 0) > 0)
                throwables.insert(row.value("PrefabName", std::string()));
        }
    }
    // These two guards keep the loop below from passing on nothing: an empty table would leave no
    // prefab to check.
    ASSERT_FALSE(throwables.empty());
    ASSERT_GT(prefabs.size(), 30u);
    int guns = 0;
    for (const std::string& prefab : prefabs) {
        SCOPED_TRACE(prefab);
        // The capture has to exist before Load, and each prefab gets its own, so a warning is
        // counted against the weapon whose load raised it.
        engine::LogCapture log;
        auto weapon = engine::TemplateLibrary::Load("Weapons/" + prefab);
        ASSERT_NE(weapon, nullptr);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0u);
        engine::Node* node = weapon->Instantiate();
        auto* gun = node->GetComponent<Gun>();
        if (throwables.count(prefab)) {
            // A throwable's template is the hand model the throwable slot hangs and the motor throws.
            EXPECT_EQ(gun, nullptr);
            EXPECT_NE(node->GetComponent<Grenade>(), nullptr) << "a throwable without a grenade";
            continue;
        }
        if (!gun) {
            EXPECT_NE(node->GetComponent<BaseMelee>(), nullptr) << "neither a gun nor a melee weapon";
            continue;
        }
        ++guns;
        for (const char* point : {"Aim", "Aim_01", "Shell", "Part_01", "Part_02", "Part_03", "Part_04"})
            EXPECT_NE(node->Find(point, true), nullptr) << point;
        // A bare gun aims from Aim; a fitted muzzle moves it to Aim_01, so the template must start
        // on the former.
        EXPECT_EQ(gun->Aim.Get(), node->Find("Aim", true));
        ASSERT_EQ(gun->SkinRenderers.size(), 1u);
        EXPECT_NE(gun->SkinRenderers[0].Get(), nullptr);
        EXPECT_GT(gun->Rate, 0.0f);
    }
    // Templates that lost their Gun but carry a BaseMelee would pass the melee branch above; this
    // floor catches that if it happens widely.
    EXPECT_GT(guns, 30);
}

TEST_F(GunContentTest, EveryAttachmentModelLoadsAndASightHasItsCentre) {
    int sights = 0;
    for (const auto& row : Table("WeaponWidgetInfo")) {
        const int type = row.value("Type", 0);
        const std::string path = row.value("ModelPath", std::string());
        // A row lacking Type reads 0 and is still loaded, provided it names a model.
        if (type > 3 || path.empty()) continue;
        SCOPED_TRACE(path);
        engine::LogCapture log;
        auto model = engine::TemplateLibrary::Load(path);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
        // A fitted sight's Center node becomes the gun's Scope, so a sight model has to bring one.
        if (type == 1) {
            ++sights;
            EXPECT_NE(model->Instantiate()->Find("Center", true), nullptr);
        }
    }
    EXPECT_GT(sights, 0);
}

}  // namespace
}  // namespace game::test
