/*
 * Checks component fields that refer to something else: a node, a component on a node, a sprite or
 * another template. Node and component references are written as paths from a root's name and may
 * point to nodes that come later in the file, so they are checked once the whole template or scene
 * is built. Instantiating a template must point them at the copy's own nodes, while the referenced
 * template stays shared. A reference that cannot be resolved stays empty and leaves a warning.
 */
#include <optional>
#include <string>

#include "TemplateFixture.h"
#include "engine/core/Log.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Scene.h"
#include "engine/template/SceneLoader.h"

namespace engine::testing {
namespace {

/// A component with a reference field of every kind.
class Turret : public ComponentOf<Turret> {
public:
    Handle<Node> barrel;
    Handle<Health> health;
    std::optional<Sprite> icon;
    std::shared_ptr<const Template> shell;

    // Runs while the tree is being built. A handle may name a node further down the file, so do
    // not use barrel or health here; they can be relied on once the build has finished.
    void Load(const nlohmann::json& fields) {
        FieldReader::Read(fields, "barrel", barrel);
        FieldReader::Read(fields, "health", health);
        FieldReader::Read(fields, "icon", icon);
        FieldReader::Read(fields, "shell", shell);
    }
};

class ReferenceFieldsTest : public TemplateFixture {
protected:
    void SetUp() override {
        TemplateFixture::SetUp();
        // The type must be registered before a template naming it loads, or the component is
        // reported as unknown and left out.
        ComponentRegistry::Register<Turret>("Turret");
        // The manifest entry alone gives the sprite its size; no image file is written.
        Asset("ResourceManifest.json", R"({"sprites": {"UI/Turret": {"width": 8, "height": 8}}})");
        Asset("Props/Shell.json", R"({"components": [ {"type": "Health", "hp": 1} ]})");
        // The references name nodes that come after the component in the file.
        Asset("Props/Turret.json", R"({
            "components": [ {"type": "Turret", "barrel": "Turret/Body/Barrel", "health": "Turret/Body",
                             "icon": "UI/Turret", "shell": "Props/Shell"} ],
            "children": [ {"name": "Body", "components": [ {"type": "Health"} ],
                           "children": [ {"name": "Barrel", "active": false} ]} ]})");
    }
};

TEST_F(ReferenceFieldsTest, TemplateReferencesResolveInTheTreeAndCopiesPointAtTheirOwnNodes) {
    LogCapture capture;
    auto turret = TemplateLibrary::Load("Props/Turret");
    ASSERT_TRUE(turret);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0u);
    Node& prototype = turret->Prototype();
    auto* fields = prototype.GetComponent<Turret>();
    Node* body = prototype.GetChild(0);
    // The file gives its root no name, so the root is called "Turret" after the file, and the path
    // "Turret/Body/Barrel" starts there. Barrel is inactive and is still found.
    EXPECT_EQ(fields->barrel.Get(), body->GetChild(0));
    // The field holds a node path, and the handle's type picks the Health component on that node.
    EXPECT_EQ(fields->health.Get(), body->GetComponent<Health>());
    ASSERT_TRUE(fields->icon);
    EXPECT_EQ(fields->icon->width, 8);
    // Comparing pointers works because the library caches a loaded template and hands out the same
    // one again.
    EXPECT_EQ(fields->shell, TemplateLibrary::Load("Props/Shell"));

    Node* copy = turret->Instantiate();
    auto* copied = copy->GetComponent<Turret>();
    Node* copyBody = copy->GetChild(0);
    // Copying the handles unchanged would leave them pointing into the prototype.
    EXPECT_EQ(copied->barrel.Get(), copyBody->GetChild(0));
    EXPECT_EQ(copied->health.Get(), copyBody->GetComponent<Health>());
    // A template reference is shared between copies, unlike the node references above.
    EXPECT_EQ(copied->shell, fields->shell);
    EXPECT_EQ(fields->barrel.Get(), body->GetChild(0)) << "the prototype keeps its own references";
}

TEST_F(ReferenceFieldsTest, UnresolvedReferencesStayEmptyWithAWarningNamingTemplateAndField) {
    // Each field fails in its own way: no node "Nope", a Barrel without a Health, a sprite the
    // manifest lacks, and a template that refers to itself while it is still loading.
    Asset("Props/Broken.json", R"({"name": "Gun",
        "components": [ {"type": "Turret", "barrel": "Gun/Nope", "health": "Gun/Barrel",
                         "icon": "UI/Missing", "shell": "Props/Broken"} ],
        "children": [ {"name": "Barrel"} ]})");
    LogCapture capture;
    auto broken = TemplateLibrary::Load("Props/Broken");
    ASSERT_TRUE(broken) << "a template that names itself still loads, without that reference";
    auto* fields = broken->Prototype().GetComponent<Turret>();
    EXPECT_FALSE(fields->barrel);
    EXPECT_FALSE(fields->health);
    EXPECT_FALSE(fields->icon);
    EXPECT_FALSE(fields->shell);
    for (const char* field : {"'barrel'", "'health'", "'icon'", "'shell'"}) {
        bool named = false;
        for (const auto& line : capture.Lines()) {
            // One single line has to carry the level, the field, the component type and the
            // template path; spread over several lines they would not count.
            named |= line.level == LogLevel::Warning && line.text.find(field) != std::string::npos &&
                     line.text.find("'Turret'") != std::string::npos &&
                     line.text.find("'Props/Broken'") != std::string::npos;
        }
        EXPECT_TRUE(named) << field;
    }
    EXPECT_TRUE(capture.Contains("refers to itself", LogLevel::Error));
}

TEST_F(ReferenceFieldsTest, SceneReferencesReachOtherRootsBuiltInLaterFrames) {
    Asset("Scenes/Yard.json", R"({"nodes": [
        {"name": "Camera", "components": [ {"type": "Turret", "barrel": "Player/Gun", "health": "Player"} ]},
        {"name": "Spare"},
        {"name": "Player", "components": [ {"type": "Health"} ], "children": [ {"name": "Gun"} ]}]})");
    // With a budget of one node, Camera is built in an earlier frame than Player, so its
    // references cannot be resolved when they are read.
    SceneLoader::SetNodesPerFrame(1);
    auto load = SceneLoader::LoadSceneAsync("Yard");
    for (int i = 0; i < 10 && !load->IsDone(); ++i) loop_->Step();
    // The budget is static. It is restored before the assertions, because a failed ASSERT leaves
    // the test at once.
    SceneLoader::SetNodesPerFrame(64);
    ASSERT_TRUE(load->IsDone());
    ASSERT_FALSE(load->HasError());
    const auto& roots = load->GetScene()->RootNodes();
    ASSERT_EQ(roots.size(), 3u);
    auto* fields = roots[0]->GetComponent<Turret>();
    EXPECT_EQ(fields->barrel.Get(), roots[2]->GetChild(0));
    EXPECT_EQ(fields->health.Get(), roots[2]->GetComponent<Health>());
}

TEST_F(ReferenceFieldsTest, AReferenceReadOutsideABuildIsRefusedWithAWarning) {
    Turret turret;
    LogCapture capture;
    // Outside a template or scene build there is no tree to search for the path, so the read
    // returns false.
    EXPECT_FALSE(FieldReader::Read(nlohmann::json{{"barrel", "Turret/Body"}}, "barrel", turret.barrel));
    EXPECT_TRUE(capture.Contains("'barrel'", LogLevel::Warning));
    // An empty path is a valid way to say "no reference": the read succeeds and the handle stays
    // empty.
    EXPECT_TRUE(FieldReader::Read(nlohmann::json{{"barrel", ""}}, "barrel", turret.barrel));
    EXPECT_FALSE(turret.barrel);
}

}  // namespace
}  // namespace engine::testing
