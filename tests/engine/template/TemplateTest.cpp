/*
 * Checks the way from a JSON file to a template and on to its instances. Loading builds a
 * prototype tree that receives no callbacks and is cached by path; instantiating copies that tree
 * into the active scene, where active components wake. A field that does not fit keeps its default
 * with a warning, while a file that cannot be parsed or is no template gives null with an error.
 * Templates built by code use the same lookup and survive a change of the assets root.
 */
#include <glm/gtc/quaternion.hpp>

#include "TemplateFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"

namespace engine::testing {
namespace {

using nlohmann::json;

// Mixes full and partial input: the root has no name, "scale" and "offset" give one axis each,
// "regen" has the wrong type, and the innermost child is an empty object.
const char* const kSoldier = R"({
    "tag": "Enemy", "layer": 9, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": {"x": 2},
    "components": [ {"type": "Health", "hp": 30, "label": "boss", "offset": {"y": 4}} ],
    "children": [ {"name": "Weapon_R", "active": false,
                   "components": [ {"type": "Health", "enabled": false, "regen": "fast"} ],
                   "children": [ {} ]} ]
})";

TEST_F(TemplateFixture, NodeFieldsAndComponentFieldsLoadByNameWithDefaults) {
    Asset("Avatars/Soldier.json", kSoldier);
    LogCapture capture;
    auto soldier = TemplateLibrary::Load("Avatars/Soldier");
    ASSERT_TRUE(soldier);
    Node& root = soldier->Prototype();
    EXPECT_EQ(root.Name(), "Soldier");  // a template root without a name takes the file's name
    EXPECT_EQ(soldier->Name(), "Soldier");
    EXPECT_EQ(root.Tag(), "Enemy");
    EXPECT_EQ(root.Layer(), 9);
    EXPECT_EQ(root.LocalPosition(), glm::vec3(1, 2, 3));
    // The dot product of two equal unit quaternions is 1; the tolerance absorbs rounding.
    EXPECT_NEAR(glm::dot(root.LocalRotation(), Quat::Euler(0, 90, 0)), 1.0f, 1e-5f);
    // Axes that are not given keep their defaults: 1 for scale, so {"x": 2} becomes (2, 1, 1), but
    // 0 for the offset further down.
    EXPECT_EQ(root.LocalScale(), glm::vec3(2, 1, 1));

    auto* health = root.GetComponent<Health>();
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->hp, 30);
    EXPECT_EQ(health->label, "boss");
    EXPECT_FLOAT_EQ(health->regen, 0.5f);
    EXPECT_EQ(health->offset, glm::vec3(0, 4, 0));
    EXPECT_TRUE(health->Enabled());

    ASSERT_EQ(root.ChildCount(), 1);
    Node* weapon = root.GetChild(0);
    EXPECT_EQ(weapon->Name(), "Weapon_R");
    EXPECT_FALSE(weapon->ActiveSelf());
    EXPECT_EQ(weapon->Tag(), "Untagged");
    EXPECT_EQ(weapon->LocalScale(), glm::vec3(1));
    ASSERT_EQ(weapon->ChildCount(), 1);
    // A nameless child is called "Node"; only the root takes the file's name.
    EXPECT_EQ(weapon->GetChild(0)->Name(), "Node");
    auto* weaponHealth = weapon->GetComponent<Health>();
    ASSERT_NE(weaponHealth, nullptr);
    EXPECT_FALSE(weaponHealth->Enabled());
    EXPECT_FLOAT_EQ(weaponHealth->regen, 0.5f);  // "fast" is no number: the default stays, with a warning
    EXPECT_TRUE(capture.Contains("regen", LogLevel::Warning));
    // A field of the wrong type is a warning and does not count as an error.
    EXPECT_EQ(capture.Count(LogLevel::Error), 0u);
    EXPECT_EQ(Health::awakeCount, 0);  // prototypes get no callbacks
}

// Inputs that once ended the process: a position nested 100,000 deep (printed in a warning), and numbers
// no double or no field type holds.
TEST_F(TemplateFixture, HostileNumbersAndNestingNeverReachTheTree) {
    // The brackets match, so only the depth can make this file fail.
    Asset("Props/Deep.json",
          R"({"position": )" + std::string(100'000, '[') + std::string(100'000, ']') + "}");
    Asset("Props/Huge.json", R"({"position": [1e400, 0, 0]})");
    for (const char* path : {"Props/Deep", "Props/Huge"}) {
        LogCapture capture;
        // Here the whole template is refused: 1e400 is beyond any double, so the file already
        // fails while its numbers are read.
        EXPECT_FALSE(TemplateLibrary::Load(path)) << path;
        EXPECT_TRUE(capture.Contains(path, LogLevel::Error)) << path;
    }

    // These numbers fit a double but not the fields: a float ends near 3.4e38 and an int near
    // 2.1e9. The file therefore parses, and each field is refused on its own.
    Asset("Props/Wide.json", R"({"position": [1e300, 2, 3], "scale": {"y": -1e39},
        "components": [ {"type": "Health", "hp": 1e300, "regen": 1e300, "offset": [1, 1e300]} ]})");
    LogCapture capture;
    auto wide = TemplateLibrary::Load("Props/Wide");
    ASSERT_TRUE(wide);
    Node& root = wide->Prototype();
    // One bad axis refuses the whole vector: the valid 2 and 3 are not taken, and the offset below
    // stays at 0 instead of taking its 1.
    EXPECT_EQ(root.LocalPosition(), glm::vec3(0));
    EXPECT_EQ(root.LocalScale(), glm::vec3(1));
    auto* health = root.GetComponent<Health>();
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->hp, 100);
    EXPECT_FLOAT_EQ(health->regen, 0.5f);
    EXPECT_EQ(health->offset, glm::vec3(0));
    for (const char* field : {"'hp'", "'regen'", "'offset'", "'position'", "'scale'"}) {
        EXPECT_TRUE(capture.Contains(field, LogLevel::Warning)) << field;
    }
    EXPECT_TRUE(capture.Contains("Props/Wide", LogLevel::Warning));
}

enum class FireMode { Single = 0, Burst = 1 };

/// Enum and list fields, read entry by entry.
class Loadout : public ComponentOf<Loadout> {
public:
    FireMode mode = FireMode::Single;
    // A default that is not empty lets the test tell a refused list from one that was cleared.
    std::vector<int> ammo{9};
    std::vector<std::string> names;
    void Load(const nlohmann::json& fields) {
        FieldReader::Read(fields, "mode", mode);
        FieldReader::Read(fields, "ammo", ammo);
        FieldReader::Read(fields, "names", names);
    }
};

TEST_F(TemplateFixture, EnumAndListFieldsTakeOnlyValuesTheirTypeHolds) {
    ComponentRegistry::Register<Loadout>("Loadout");
    Asset("Props/Good.json", R"({"components": [ {"type": "Loadout", "mode": 1, "ammo": [30, 60],
                                                  "names": ["a", "b"]} ]})");
    Asset("Props/Bad.json", R"({"components": [ {"type": "Loadout", "mode": 1e300, "ammo": [30, 1e300],
                                                 "names": ["a", 2]} ]})");
    // The shared pointer returned by Load is gone after this statement. The component stays alive
    // because the library's cache still holds the template.
    auto good = TemplateLibrary::Load("Props/Good")->Prototype().GetComponent<Loadout>();
    EXPECT_EQ(good->mode, FireMode::Burst);
    EXPECT_EQ(good->ammo, (std::vector<int>{30, 60}));
    EXPECT_EQ(good->names, (std::vector<std::string>{"a", "b"}));
    LogCapture capture;
    auto bad = TemplateLibrary::Load("Props/Bad")->Prototype().GetComponent<Loadout>();
    EXPECT_EQ(bad->mode, FireMode::Single);
    // A list is taken whole or not at all: 30 is valid but is dropped along with 1e300.
    EXPECT_EQ(bad->ammo, std::vector<int>{9});
    EXPECT_TRUE(bad->names.empty());
    // One warning per refused field: mode, ammo and names.
    EXPECT_EQ(capture.Count(LogLevel::Warning), 3u);
    ComponentRegistry::Unregister("Loadout");
}

TEST_F(TemplateFixture, InstancesAreDeepCopiesThatShareNoState) {
    Asset("Avatars/Soldier.json", kSoldier);
    auto soldier = TemplateLibrary::Load("Avatars/Soldier");
    ASSERT_TRUE(soldier);
    // One instance is made by path and one from the template itself. In the second call glm::quat
    // takes w first, so (1, 0, 0, 0) is no rotation.
    Node* a = TemplateLibrary::Instantiate("Avatars/Soldier", glm::vec3(10, 0, 0), Quat::Euler(0, 180, 0));
    Node* b = soldier->Instantiate(glm::vec3(-5, 0, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Only the root of a copy gets the "(Clone)" suffix; its children keep their names.
    EXPECT_EQ(a->Name(), "Soldier(Clone)");
    EXPECT_EQ(a->GetChild(0)->Name(), "Weapon_R");
    EXPECT_EQ(a->Position(), glm::vec3(10, 0, 0));
    EXPECT_NEAR(glm::dot(a->Rotation(), Quat::Euler(0, 180, 0)), 1.0f, 1e-5f);
    EXPECT_EQ(a->GetScene(), loop_->Scenes().ActiveScene());
    EXPECT_EQ(Health::awakeCount, 2);  // the active roots' components woke; the inactive child's did not

    // Changes a value on the root, one on a child and the name, so a copy that shared any of them
    // would show it in b or in the prototype.
    a->GetComponent<Health>()->hp = 1;
    a->GetChild(0)->GetComponent<Health>()->label = "changed";
    a->SetName("Renamed");
    EXPECT_EQ(b->GetComponent<Health>()->hp, 30);
    EXPECT_EQ(soldier->Prototype().GetComponent<Health>()->hp, 30);
    EXPECT_EQ(soldier->Prototype().GetChild(0)->GetComponent<Health>()->label, "none");
    EXPECT_EQ(soldier->Prototype().Name(), "Soldier");

    // This overload places the copy under a parent. Its hp is 30 again, because it is copied from
    // the prototype and not from the changed a.
    Node* c = TemplateLibrary::Instantiate("Avatars/Soldier", a);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Parent(), a);
    EXPECT_EQ(c->GetComponent<Health>()->hp, 30);
    EXPECT_EQ(TemplateLibrary::Load("Avatars/Soldier"), soldier);  // loaded once, then cached
}

TEST_F(TemplateFixture, UnknownComponentTypeIsReportedAndTheRestStillLoads) {
    // One usable component stands between an unknown type and an entry that is not an object, so
    // loading has to go on after a failure.
    Asset("Props/Crate.json", R"({"name": "Crate",
        "components": [ {"type": "Exploder"}, {"type": "Health", "hp": 7}, 42 ],
        "children": [ {"name": "Lid"} ]})");
    LogCapture capture;
    auto crate = TemplateLibrary::Load("Props/Crate");
    ASSERT_TRUE(crate);
    bool named = false;
    for (const auto& line : capture.Lines()) {
        // The type and the template path have to appear in the same error line, so that the
        // message leads to the file.
        named |= line.level == LogLevel::Error && line.text.find("Exploder") != std::string::npos &&
                 line.text.find("Props/Crate") != std::string::npos;
    }
    EXPECT_TRUE(named);
    EXPECT_EQ(capture.Count(LogLevel::Error), 2u);  // the unknown type and the entry that is no object
    ASSERT_EQ(crate->Prototype().ComponentCount(), 1);
    EXPECT_EQ(crate->Prototype().GetComponent<Health>()->hp, 7);
    EXPECT_NE(crate->Prototype().Find("Lid", true), nullptr);
}

TEST_F(TemplateFixture, MissingNonTemplateAndCodeRegisteredTemplates) {
    // Valid JSON, but a list cannot describe a node.
    Asset("Datas/Table.json", "[1, 2, 3]");
    Asset("Props/Broken.json", "{\"name\": ");
    {
        LogCapture capture;
        // A template that does not exist gives null without an error, unlike the unusable ones
        // below.
        EXPECT_EQ(TemplateLibrary::Load("Props/Missing"), nullptr);
        EXPECT_EQ(TemplateLibrary::Instantiate("Props/Missing"), nullptr);
        EXPECT_EQ(capture.Count(LogLevel::Error), 0u);
    }
    // A file that is no template, one that is cut off, and a path that leaves the assets root:
    // each logs exactly one error.
    for (const char* bad : {"Datas/Table", "Props/Broken", "../Props/Broken"}) {
        LogCapture capture;
        EXPECT_EQ(TemplateLibrary::Load(bad), nullptr) << bad;
        EXPECT_EQ(capture.Count(LogLevel::Error), 1u) << bad;
    }

    // The function fills in the prototype's root, which takes its name from the last part of the
    // path: "Units/Drone" gives "Drone", and its instance "Drone(Clone)".
    TemplateLibrary::RegisterTemplate("Units/Drone", [](Node& root) {
        root.AddComponent<Health>()->hp = 12;
        Node::Create("Rotor", &root);
    });
    Node* drone = TemplateLibrary::Instantiate("Units/Drone");
    ASSERT_NE(drone, nullptr);
    EXPECT_EQ(drone->Name(), "Drone(Clone)");
    EXPECT_EQ(drone->GetComponent<Health>()->hp, 12);
    EXPECT_NE(drone->Find("Rotor"), nullptr);

    // A template kept by a caller survives a new assets root; file templates are then read again.
    Asset("Props/Crate.json", R"({"name": "Old"})");
    auto old = TemplateLibrary::Load("Props/Crate");
    auto other = root_ / "other";
    std::filesystem::create_directories(other / "Props");
    std::ofstream(other / "Props/Crate.json") << R"({"name": "New"})";
    // Changing the root has to drop cached file templates, or the next load would still return
    // "Old".
    Resources::SetRoot(other);
    EXPECT_EQ(TemplateLibrary::Load("Props/Crate")->Name(), "New");
    // The caller's shared pointer keeps the old template alive after the library has let go of it.
    EXPECT_EQ(old->Name(), "Old");
    // The new root has no file for this path, so the template can only come from the registered
    // function.
    EXPECT_NE(TemplateLibrary::Load("Units/Drone"), nullptr);
}

}  // namespace
}  // namespace engine::testing
