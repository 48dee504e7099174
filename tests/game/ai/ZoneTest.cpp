// The area markers: their registries, sizes and template fields, the messages that feed a character's
// zone lists, and the view distance through dark, light and grass zones.

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Object.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/NodeReader.h"
#include "game/ai/DarkZone.h"
#include "game/ai/GrassZone.h"
#include "game/ai/LightZone.h"
#include "game/ai/Util.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/Layers.h"
#include "tests/game/actors/BattleFixture.h"

namespace game::test {
namespace {

// A marker of kind T: a trigger box of the size on the zones layer.
template <typename T>
T* Marker(glm::vec3 center, glm::vec3 size, glm::vec3 scale = glm::vec3(1.0f)) {
    engine::Node* node = engine::Node::Create(std::string(T::TypeName));
    node->SetLayer(Layers::Get().ZonesLayer);
    node->SetPosition(center);
    node->SetLocalScale(scale);
    auto* box = node->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(true);
    // The box must be on the node before the marker is: a marker that is enabled without one logs
    // an error and is not registered.
    return node->AddComponent<T>();
}

class ZoneTest : public BattleFixture {};

TEST_F(ZoneTest, EachKindListsItsEnabledMarkersOnceAndMapsTheirObjects) {
    DarkZone* first = Marker<DarkZone>(glm::vec3(0.0f), glm::vec3(2.0f));
    DarkZone* second = Marker<DarkZone>(glm::vec3(10.0f, 0.0f, 0.0f), glm::vec3(2.0f));
    LightZone* light = Marker<LightZone>(glm::vec3(0.0f), glm::vec3(1.0f));
    // No frame has run yet: a marker registers as soon as it is added, in the order of adding, and
    // each kind counts only its own.
    ASSERT_EQ(DarkZone::Count(), 2);
    EXPECT_EQ(DarkZone::Get(0), first);
    EXPECT_EQ(DarkZone::Get(1), second);
    EXPECT_EQ(DarkZone::Get(2), nullptr);
    EXPECT_EQ(DarkZone::Get(-1), nullptr);
    EXPECT_EQ(LightZone::Count(), 1);
    EXPECT_EQ(GrassZone::Count(), 0);

    // Enabled, disabled and enabled again: listed once, now after the other.
    first->SetEnabled(false);
    EXPECT_EQ(DarkZone::Count(), 1);
    EXPECT_EQ(DarkZone::Get(first->GetNode()), nullptr);
    first->SetEnabled(true);
    first->OnEnable();  // a second enable step changes nothing
    ASSERT_EQ(DarkZone::Count(), 2);
    // The list went from first, second to second alone and then to second, first, because enabling
    // adds at the end. The extra OnEnable must not add a third entry.
    EXPECT_EQ(DarkZone::Get(1), first);
    EXPECT_EQ(DarkZone::Get(first->GetNode()), first);

    // Objects without a marker of that kind map to nothing.
    EXPECT_EQ(DarkZone::Get(light->GetNode()), nullptr);
    EXPECT_EQ(LightZone::Get(first->GetNode()), nullptr);
    EXPECT_EQ(DarkZone::Get(static_cast<const engine::Node*>(nullptr)), nullptr);

    // Two markers of a kind on one object: the object keeps a marker while either is enabled.
    DarkZone* twin = first->GetNode()->AddComponent<DarkZone>();
    // Here the marker enabled last answers for the node; when it is disabled, the lookup falls
    // back to the other one that is still enabled. Dropping the node's entry outright would lose
    // first.
    EXPECT_EQ(DarkZone::Get(first->GetNode()), twin);
    twin->SetEnabled(false);
    EXPECT_EQ(DarkZone::Get(first->GetNode()), first);
    twin->SetEnabled(true);
    first->SetEnabled(false);
    EXPECT_EQ(DarkZone::Get(first->GetNode()), twin);
    first->SetEnabled(true);
    engine::Object::Destroy(twin);
    // Destruction is checked only after a frame, while switching a marker or its node off shows in
    // the count at once.
    Step();
    EXPECT_EQ(DarkZone::Get(first->GetNode()), first);
    ASSERT_EQ(DarkZone::Count(), 2);

    // Destroyed markers leave; so does a deactivated object's.
    second->GetNode()->SetActive(false);
    EXPECT_EQ(DarkZone::Count(), 1);
    engine::Object::Destroy(first->GetNode());
    engine::Object::Destroy(light->GetNode());
    Step();
    EXPECT_EQ(DarkZone::Count(), 0);
    EXPECT_EQ(LightZone::Count(), 0);
}

TEST_F(ZoneTest, SizesFollowTheBoxAndTheLocalScaleAndTheBottomItsWorldBounds) {
    GrassZone* grass = Marker<GrassZone>(glm::vec3(1.0f, 2.0f, 3.0f), glm::vec3(3.0f, 1.0f, 4.0f),
                                         glm::vec3(2.0f, 3.0f, 0.5f));
    // Each size is the box's size times the node's local scale on that axis: 3 * 2 = 6, 1 * 3 = 3
    // and 4 * 0.5 = 2.
    EXPECT_FLOAT_EQ(grass->Width(), 6.0f);
    EXPECT_FLOAT_EQ(grass->Height(), 3.0f);
    EXPECT_FLOAT_EQ(grass->Depth(), 2.0f);
    // The centre is at y 2 and the scaled box is 3 high, so its bottom is 2 - 1.5 = 0.5.
    EXPECT_NEAR(grass->Bottom(), 0.5f, 1e-4f);
}

TEST_F(ZoneTest, AMarkerWithoutABoxColliderIsAnErrorAndNoMarker) {
    engine::LogCapture log;
    engine::Node* node = engine::Node::Create("Bare Dark");
    DarkZone* zone = node->AddComponent<DarkZone>();
    EXPECT_TRUE(log.Contains("Bare Dark", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("DarkZone", engine::LogLevel::Error));
    EXPECT_EQ(DarkZone::Count(), 0);
    EXPECT_EQ(DarkZone::Get(node), nullptr);
    EXPECT_FLOAT_EQ(zone->Width(), 0.0f);
    // Switching it off and on runs the enable step again, which must refuse it again.
    zone->SetEnabled(false);
    zone->SetEnabled(true);
    EXPECT_EQ(DarkZone::Count(), 0);
}

TEST_F(ZoneTest, TemplateFieldsAreReadByNameAndBadValuesKeepTheDefaults) {
    GameplayComponentTypes::Register();
    // Three values are bad on purpose: the negative DefaultValue, the Type 7 and the text in
    // AlertValue. The good fields beside them show that one bad value does not spoil the rest.
    const nlohmann::json scene = {
        {"name", "Markers"},
        {"children",
         {{{"name", "Dark"},
           {"components",
            {{{"type", "BoxCollider"}, {"isTrigger", true}},
             {{"type", "DarkZone"}, {"Type", 1}, {"DefaultValue", -2}, {"AlertValue", 0.5}}}}},
          {{"name", "Grass"},
           {"components",
            {{{"type", "BoxCollider"}, {"isTrigger", true}},
             {{"type", "GrassZone"}, {"Type", 7}, {"DefaultValue", 2}, {"AlertValue", "far"}}}}},
          {{"name", "Light"},
           {"components", {{{"type", "BoxCollider"}}, {{"type", "LightZone"}, {"Type", 0}, {"Value", 25}}}}},
          {{"name", "Plain"}, {"components", {{{"type", "LightZone"}}}}}}}};
    engine::LogCapture log;
    std::unique_ptr<engine::Node> root = engine::NodeReader::Read(scene, "Scenes/ZoneFields");
    ASSERT_NE(root, nullptr);

    const DarkZone* dark = root->Find("Dark")->GetComponent<DarkZone>();
    ASSERT_NE(dark, nullptr);
    // 1 reads as multiplier and 0, in the light below, as constant. Both differ from their class's
    // default, so the values really came from the template.
    EXPECT_EQ(dark->Type, VisibilityType::multiplier);
    EXPECT_FLOAT_EQ(dark->DefaultValue, 4.0f);
    EXPECT_FLOAT_EQ(dark->AlertValue, 0.5f);
    EXPECT_TRUE(
        log.Contains("'DefaultValue' of 'DarkZone' in 'Scenes/ZoneFields'", engine::LogLevel::Warning));

    const GrassZone* grass = root->Find("Grass")->GetComponent<GrassZone>();
    ASSERT_NE(grass, nullptr);
    EXPECT_EQ(grass->Type, VisibilityType::constant);
    EXPECT_FLOAT_EQ(grass->DefaultValue, 2.0f);
    EXPECT_FLOAT_EQ(grass->AlertValue, 6.0f);
    EXPECT_TRUE(log.Contains("'Type' of 'GrassZone' in 'Scenes/ZoneFields'", engine::LogLevel::Warning));
    EXPECT_TRUE(log.Contains("AlertValue", engine::LogLevel::Warning));

    const LightZone* light = root->Find("Light")->GetComponent<LightZone>();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->Type, VisibilityType::constant);
    EXPECT_FLOAT_EQ(light->Value, 25.0f);
    const LightZone* plain = root->Find("Plain")->GetComponent<LightZone>();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Type, VisibilityType::multiplier);
    EXPECT_FLOAT_EQ(plain->Value, 1.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3u);
}

// --- the view distance ----------------------------------------------------------------------------------

struct ViewCase {
    const char* name;
    std::vector<int> dark, light, grass;  // indices into the zones made by the test
    bool alerted;
    float expected;
};

// The dark and light multipliers apply to the character's own 20, not to the value reached so far.
// The least of 20 and the dark zones comes first, then the most of that and the lights, then the
// least of that and the grass.
TEST_F(ZoneTest, DarkZonesTakeTheLeastLightZonesTheMostAndGrassTheLeastAgain) {
    // Dark: constant 4/10, multiplier 0.5/0.8; light: multiplier 1, constant 30, constant 2; grass:
    // constant 1/6. The character's own view distance is 20.
    std::vector<DarkZone*> dark{Marker<DarkZone>(glm::vec3(0.0f), glm::vec3(1.0f)),
                                Marker<DarkZone>(glm::vec3(0.0f), glm::vec3(1.0f))};
    // Calm this gives 0.5 * 20 = 10 and alerted 0.8 * 20 = 16, both above the constant 4 and 10 of
    // the first zone.
    dark[1]->Type = VisibilityType::multiplier;
    dark[1]->DefaultValue = 0.5f;
    dark[1]->AlertValue = 0.8f;
    std::vector<LightZone*> light{Marker<LightZone>(glm::vec3(0.0f), glm::vec3(1.0f)),
                                  Marker<LightZone>(glm::vec3(0.0f), glm::vec3(1.0f)),
                                  Marker<LightZone>(glm::vec3(0.0f), glm::vec3(1.0f))};
    light[1]->Type = VisibilityType::constant;
    light[1]->Value = 30.0f;
    light[2]->Type = VisibilityType::constant;
    light[2]->Value = 2.0f;
    GrassZone* grass = Marker<GrassZone>(glm::vec3(0.0f), glm::vec3(1.0f));

    // Two traces: "grass after light" goes from 20 down to 4 in the dark, up to 20 in the light
    // and down to 1 in the grass; "the brightest of two" goes from 20 to 10, as it is alerted, and
    // then to the greatest of 10, 2 and 30.
    const ViewCase cases[] = {
        {"nothing", {}, {}, {}, false, 20.0f},
        {"dark", {0}, {}, {}, false, 4.0f},
        {"dark alerted", {0}, {}, {}, true, 10.0f},
        {"dark multiplier", {1}, {}, {}, false, 10.0f},
        {"dark multiplier alerted", {1}, {}, {}, true, 16.0f},
        {"the darkest of two", {0, 1}, {}, {}, false, 4.0f},
        {"dark inside light", {0}, {0}, {}, false, 20.0f},
        {"dark inside a dim light", {0}, {2}, {}, false, 4.0f},
        {"a bright light raises past the own", {}, {1}, {}, false, 30.0f},
        {"the brightest of two", {0}, {2, 1}, {}, true, 30.0f},
        {"grass after light", {0}, {0}, {0}, false, 1.0f},
        {"grass alerted", {}, {}, {0}, true, 6.0f},
    };
    for (const ViewCase& c : cases) {
        std::vector<ComponentHandle<DarkZone>> d;
        std::vector<ComponentHandle<LightZone>> l;
        std::vector<ComponentHandle<GrassZone>> g;
        for (int i : c.dark) d.push_back(dark[static_cast<size_t>(i)]);
        for (int i : c.light) l.push_back(light[static_cast<size_t>(i)]);
        if (!c.grass.empty()) g.push_back(grass);
        EXPECT_FLOAT_EQ(Util::GetViewDistance(20.0f, d, l, g, c.alerted), c.expected) << c.name;
    }

    // A zone switched off, or destroyed meanwhile, counts for nothing.
    std::vector<ComponentHandle<DarkZone>> gone{dark[0]};
    dark[0]->SetEnabled(false);
    EXPECT_FLOAT_EQ(Util::GetViewDistance(20.0f, gone, {}, {}, false), 20.0f);
    dark[0]->SetEnabled(true);
    EXPECT_FLOAT_EQ(Util::GetViewDistance(20.0f, gone, {}, {}, false), 4.0f);
    engine::Object::Destroy(dark[0]->GetNode());
    Step();
    EXPECT_FLOAT_EQ(Util::GetViewDistance(20.0f, gone, {}, {}, false), 20.0f);
}

TEST_F(ZoneTest, TheViewDistanceAtAPositionTakesTheMarkersOverlappingIt) {
    // Along x the dark zone covers -5 to 5, the light 2 to 4 and the grass -4 to -2, so each of
    // the positions below meets a known set of markers.
    Marker<DarkZone>(glm::vec3(0.0f), glm::vec3(10.0f));
    Marker<LightZone>(glm::vec3(3.0f, 0.0f, 0.0f), glm::vec3(2.0f));
    GrassZone* grass = Marker<GrassZone>(glm::vec3(-3.0f, 0.0f, 0.0f), glm::vec3(2.0f));
    grass->DefaultValue = 2.0f;
    // The markers were placed without a frame running, so physics has to take over their positions
    // before it is asked for overlaps.
    engine::Physics::SyncTransforms();
    EXPECT_FLOAT_EQ(Util::GetViewDistance(glm::vec3(0.0f), 20.0f, false), 4.0f);
    // These lists hold what the last query by position found, so they must be read before the next
    // call; a query that finds nothing empties them.
    EXPECT_EQ(Util::DarkZones().size(), 1u);
    EXPECT_FLOAT_EQ(Util::GetViewDistance(glm::vec3(3.0f, 0.0f, 0.0f), 20.0f, false), 20.0f);
    EXPECT_EQ(Util::LightZones().size(), 1u);
    EXPECT_FLOAT_EQ(Util::GetViewDistance(glm::vec3(-3.0f, 0.0f, 0.0f), 20.0f, false), 2.0f);
    EXPECT_FLOAT_EQ(Util::GetViewDistance(glm::vec3(30.0f, 0.0f, 0.0f), 20.0f, true), 20.0f);
    EXPECT_TRUE(Util::DarkZones().empty());
    EXPECT_FLOAT_EQ(Util::GetViewDistance(glm::vec3(std::numeric_limits<float>::quiet_NaN()), 20.0f, false),
                    20.0f);
}

TEST_F(ZoneTest, ACharacterWalkingIntoADarkZoneInsideALightZoneKeepsItsFullSight) {
    // Along x the darkness covers 7 to 13 and the light 10 to 12: 8 is only in the dark, 11 is in
    // both and 30 is outside.
    Marker<DarkZone>(glm::vec3(10.0f, 1.0f, 0.0f), glm::vec3(6.0f, 2.0f, 6.0f));
    Marker<LightZone>(glm::vec3(11.0f, 1.0f, 0.0f), glm::vec3(2.0f, 2.0f, 2.0f));
    Actor* walker = Spawn();
    walker->GetNode()->GetComponent<engine::RigidBody>()->SetIsKinematic(true);
    Step();
    EXPECT_FLOAT_EQ(walker->GetViewDistance(20.0f, false), 20.0f);

    // Into the darkness, then into the light inside it, then out of both.
    walker->GetNode()->SetPosition(glm::vec3(8.0f, 0.0f, 0.0f));
    // Frames have to pass after each move, because the character's zone lists are fed by messages
    // and not by a query at the time of asking.
    Step(2);
    EXPECT_FLOAT_EQ(walker->GetViewDistance(20.0f, false), 4.0f);
    EXPECT_FLOAT_EQ(walker->GetViewDistance(20.0f, true), 10.0f);
    walker->GetNode()->SetPosition(glm::vec3(11.0f, 0.0f, 0.0f));
    Step(2);
    EXPECT_FLOAT_EQ(walker->GetViewDistance(20.0f, false), 20.0f);
    walker->GetNode()->SetPosition(glm::vec3(8.0f, 0.0f, 0.0f));
    Step(2);
    // Leaving the light must remove only the light: the dark zone is still listed and counts
    // again.
    EXPECT_FLOAT_EQ(walker->GetViewDistance(20.0f, false), 4.0f);
    walker->GetNode()->SetPosition(glm::vec3(30.0f, 0.0f, 0.0f));
    Step(2);
    EXPECT_FLOAT_EQ(walker->GetViewDistance(20.0f, false), 20.0f);
}

TEST_F(ZoneTest, ACharacterDespawnedInsideADarkZoneSeesFullyInItsNextLife) {
    Marker<DarkZone>(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(6.0f, 2.0f, 6.0f));
    Actor* walker = Spawn();
    walker->GetNode()->GetComponent<engine::RigidBody>()->SetIsKinematic(true);
    Step(2);
    // Makes sure that the dark zone is listed before the despawn; otherwise there would be nothing
    // to carry over.
    ASSERT_FLOAT_EQ(walker->GetViewDistance(20.0f, false), 4.0f);

    engine::Node* node = walker->GetNode();
    GamePoolManager::Instance().Despawn(node);
    Step(2);
    engine::Node* again = GamePoolManager::Instance().Spawn("Test/Soldier", glm::vec3(30.0f, 0.0f, 0.0f),
                                                            glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // The test proves something only if the pool gives the same node back. It comes back at x 30,
    // far outside the zone's -3 to 3, so a leftover entry would show as 4 instead of 20.
    ASSERT_EQ(again, node);
    again->GetComponent<engine::RigidBody>()->SetIsKinematic(true);
    Step(2);
    EXPECT_FLOAT_EQ(again->GetComponent<Actor>()->GetViewDistance(20.0f, false), 20.0f);
}

}  // namespace
}  // namespace game::test
