/*
 * Writes a small weapons table and one template, runs the data check over them and compares the
 * lines it reports about PrefabName. Each case replaces or removes the template file that the
 * table's row points to, so the cases differ in that file alone. TemplateProblems reloads the
 * tables and filters the report, and both tests read their verdict from its result: an empty text,
 * or a text holding the expected line.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "game/data/DataCheck.h"
#include "tests/game/data/GameDataManagerTestFixture.h"

namespace game::test {
namespace {

class WeaponTemplateCheckTest : public DataSetFixture {
protected:
    /// The check's lines about weapon templates.
    std::string TemplateProblems() {
        // The cases change files between calls, so the tables are dropped and read again before
        // each check.
        GameDataManager::Clear();
        GameDataManager::LoadStaticDatas();
        std::ostringstream report;
        DataCheck::CheckData(report);
        std::istringstream lines(report.str());
        std::string found, line;
        while (std::getline(lines, line)) {
            // CheckData may also report on other parts of the sparse test data; lines that do not
            // mention PrefabName are dropped so that they cannot fail a case.
            if (line.find("PrefabName") != std::string::npos) found += line + "\n";
        }
        return found;
    }
};

struct TemplateCase {
    const char* name;
    const char* templateJson;  // null: no template file
    const char* problem;       // empty: none
};

TEST_F(WeaponTemplateCheckTest, EveryWeaponNamesATemplateWithAGunOrAMeleeWeapon) {
    const TemplateCase cases[] = {
        {"a gun on the root", R"({"name": "W", "components": [{"type": "Gun"}]})", ""},
        {"a melee weapon on a child",
         R"({"name": "W", "children": [{"name": "Blade", "components": [{"type": "Melee"}]}]})", ""},
        {"no template", nullptr,
         "Datas/Weapons_A, 1002, PrefabName: template 'Weapons/Test_1002' does not exist"},
        {"a template without a weapon", R"({"name": "W", "components": [{"type": "MeshRenderer"}]})",
         "Datas/Weapons_A, 1002, PrefabName: template 'Weapons/Test_1002' has no Gun or Melee"},
    };
    // Row 667 has no PrefabName. The cases that expect an empty result therefore also require that
    // a row without one is not reported.
    Write("Datas/Weapons_A", R"([{"ID": 1002, "PrefabName": "Test_1002"}, {"ID": 667}])");
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The file outlives a case, so the case without a template has to delete what the case
        // before it wrote.
        if (c.templateJson)
            Write("Weapons/Test_1002", c.templateJson);
        else
            Remove("Weapons/Test_1002");
        const std::string problems = TemplateProblems();
        if (*c.problem == '\0')
            EXPECT_EQ(problems, "");
        else
            EXPECT_NE(problems.find(c.problem), std::string::npos) << problems;
    }
}

// A throwable (a record with a capacity of its own) is thrown from a hand model: its template needs a
// grenade, and a gun or melee weapon does not stand in for one.
TEST_F(WeaponTemplateCheckTest, EveryThrowableNamesATemplateWithAGrenade) {
    const TemplateCase cases[] = {
        {"a grenade on the root", R"({"name": "W", "components": [{"type": "Grenade"}]})", ""},
        {"a smoke grenade on a child",
         R"({"name": "W", "children": [{"name": "Can", "components": [{"type": "SmokeGrenade"}]}]})", ""},
        {"a toxic grenade", R"({"name": "W", "components": [{"type": "ToxicGrenade"}]})", ""},
        {"a gun", R"({"name": "W", "components": [{"type": "Gun"}]})",
         "Datas/Weapons_A, 1091, PrefabName: template 'Weapons/Test_1091' of a throwable (ThrowItemMaxCount "
         "3) "
         "has no Grenade"},
        {"no template", nullptr,
         "Datas/Weapons_A, 1091, PrefabName: template 'Weapons/Test_1091' does not exist"},
    };
    // The capacity of 3 makes row 1091 a throwable and reappears in the message as
    // ThrowItemMaxCount 3.
    Write("Datas/Weapons_A",
          R"([{"ID": 1091, "PrefabName": "Test_1091", "ThrowItemMaxCount": 3}, {"ID": 667}])");
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.templateJson)
            Write("Weapons/Test_1091", c.templateJson);
        else
            Remove("Weapons/Test_1091");
        const std::string problems = TemplateProblems();
        if (*c.problem == '\0')
            EXPECT_EQ(problems, "");
        else
            EXPECT_NE(problems.find(c.problem), std::string::npos) << problems;
    }
}

}  // namespace
}  // namespace game::test
