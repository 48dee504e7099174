// The shipped area props and the buffs that summon them, as a battle reaches them: a level-up reward
// attaches a buff whose additional buff summons the prop.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/template/TemplateLibrary.h"
#include "game/combat/PropAdsorption.h"
#include "game/combat/PropBase.h"
#include "game/combat/PropDamageArea.h"
#include "game/combat/PropLaya.h"
#include "tests/game/combat/ShippedContentFixture.h"

namespace game::test {
namespace {

using PropsContentTest = ShippedContentFixture;

// Checks the shipped prop templates and the data tables that lead to them, both read from the
// assets folder the fixture sets as resource root. The first test loads each template by path and
// asks for its component and a silent log. The second follows the tables from a reward row to the
// buff it attaches, on to that buff's additional ids and the prop path each summon names. The
// tests look at prototypes and rows and step no frames, so they cover wiring, not behaviour in
// play.
TEST_F(PropsContentTest, TheAreaPropTemplatesLoadWithTheirComponentAndNoWarning) {
    struct Case {
        const char* path;
        bool (*has)(const engine::Node&);
    };
    const Case cases[] = {
        {"Props/DamageArea",
         [](const engine::Node& n) { return n.GetComponent<PropDamageArea>() != nullptr; }},
        {"Props/AdsorptionField",
         [](const engine::Node& n) { return n.GetComponent<PropAdsorption>() != nullptr; }},
        {"Props/Laya", [](const engine::Node& n) { return n.GetComponent<PropLaya>() != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new capture for each template keeps one template's warnings out of the next one's
        // count.
        engine::LogCapture log;
        auto prefab = engine::TemplateLibrary::Load(c.path);
        ASSERT_NE(prefab, nullptr);
        EXPECT_TRUE(c.has(prefab->Prototype()));
        EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0);
    }
    EXPECT_FLOAT_EQ(engine::TemplateLibrary::Load("Props/AdsorptionField")
                        ->Prototype()
                        .GetComponent<PropAdsorption>()
                        ->Radius,
                    4.0f);  // the template's values are read, not the defaults
}

TEST_F(PropsContentTest, ALevelUpRewardReachesEachSummonedAreaPropInBothVariants) {
    const nlohmann::json buffs = Table("BuffData");
    // A table that fails to parse comes back as a discarded value, which is not an array, so the
    // test stops here.
    ASSERT_TRUE(buffs.is_array());
    std::map<int, nlohmann::json> byId;
    for (const auto& buff : buffs) byId[buff.value("Id", 0)] = buff;

    // The summons of our range, by the prop they place.
    std::map<int, std::string> summons;
    // Both ends of the id range count. A row without one of these fields reads as 0 and drops out.
    for (const auto& [id, buff] : byId)
        if (id >= 10901 && id <= 10949 && buff.value("AffectType", 0) == 97 &&
            buff.value("SummonType", 0) == 1)
            summons[id] = buff.value("SummonPropPath", "");
    std::set<std::string> placed;
    for (const auto& [id, path] : summons) placed.insert(path);
    // Equality works both ways: a summon in the range that names a third path fails here just as a
    // lost one does.
    EXPECT_EQ(placed, (std::set<std::string>{"Props/AdsorptionField", "Props/DamageArea"}));
    for (const auto& [id, path] : summons) {
        SCOPED_TRACE(id);
        auto prefab = engine::TemplateLibrary::Load(path);
        ASSERT_NE(prefab, nullptr);
        EXPECT_NE(prefab->Prototype().GetComponent<PropBase>(), nullptr);
    }

    for (const char* variant : {"LevelUpRewardInfo_A", "LevelUpRewardInfo_B"}) {
        SCOPED_TRACE(variant);
        std::set<std::string> reached;
        for (const auto& reward : Table(variant)) {
            if (reward.value("BuffType", 0) != 33 || reward.value("Prob", 0.0) <= 0.0)
                continue;  // AttachBuff
            // For this BuffType the WeaponId column holds a buff id, hence the lookup among the
            // buffs.
            auto attached = byId.find(reward.value("WeaponId", 0));
            if (attached == byId.end()) continue;
            for (int id : attached->second.value("AdditionalBuffIds", std::vector<int>{}))
                if (summons.count(id)) reached.insert(summons[id]);
        }
        // Reached ids are taken from the summons alone, so a mismatch means this variant leads to
        // too few props.
        EXPECT_EQ(reached, placed);
    }
}

}  // namespace
}  // namespace game::test
