// The small scene scripts of the battle and menu scenes: floors shown while the player is on them, the
// scene organiser, scrolling textures, constant-velocity bodies, the full-screen sprite, fans, and their
// fields as templates and the shipped battle scene give them.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <glm/geometric.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/template/NodeReader.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/EventDispatcher.h"
#include "game/menu/GameMenu.h"
#include "game/world/AirConFan.h"
#include "game/world/BattleManager.h"
#include "game/world/Floor.h"
#include "game/world/GameWorld.h"
#include "game/world/Group.h"
#include "game/world/NoOfBalls.h"
#include "game/world/ScrollUV.h"
#include "game/world/SetRigidbodyVelocity.h"
#include "game/world/SpriteFull.h"
#include "game/world/Visual.h"
#include "tests/game/BattleState.h"
#include "tests/game/ScratchApp.h"

namespace game::test {
namespace {

// Each test gets a fresh app through the app member, while the asset root and the component types
// are set in statics. SetUp registers the types by name, so that templates and scenes can create
// the scripts under test.
class SceneScriptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
        GameplayComponentTypes::Register();
    }
    void TearDown() override {
        // The time scale is static and outlives the app. A test that ended while paused would
        // leave it at 0, and RunTo in the next test would then never reach its time.
        engine::Time::SetTimeScale(1.0f);
        // The app goes before the templates, the hub and the dispatcher, so its nodes are gone by
        // the time those are emptied.
        app.app.reset();
        engine::TemplateLibrary::Clear();
        BattleManager::Current.reset();
        IBattleWorld::Current = nullptr;
        EventDispatcher::Cleanup();
    }
    // Frames are driven by hand; nothing in these tests advances between calls to Step or RunTo.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) app.app->Step();
    }
    // Checks the time before each frame, so it stops at or just past gameTime and overshoots by
    // less than one frame. It needs a time scale above 0 to end, and callers that compare exact
    // values read GameTime again afterwards.
    void RunTo(float gameTime) {
        while (engine::Time::GameTime() < gameTime) Step();
    }

    ScratchApp app;
};

// --- Floor ----------------------------------------------------------------------------------------------

class FloorTest : public SceneScriptsTest {
protected:
    // The base goes first because it registers the component types. The player is a bare node with
    // an Actor, put into the world by hand, so no tables or character templates are needed to move
    // it about.
    void SetUp() override {
        SceneScriptsTest::SetUp();
        // The returned menu is kept because its state decides whether floors react: the test
        // switches it between Ready and Playing.
        menu = SetBattleRunning(true);
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        engine::Node* body = engine::Node::Create("Player");
        player = body->AddComponent<Actor>();
        world->CurrentPlayer = player;
        Step();
    }
    /// A floor over the box of 10 x 4 x 10 around (0, 2, 0) with a shown and a hidden child.
    Floor* MakeFloor(bool withBox = true) {
        engine::Node* node = engine::Node::Create("Floor_2");
        node->SetActive(false);  // woken once its children are in place, as a scene wakes it
        if (withBox) {
            auto* box = node->AddComponent<engine::BoxCollider>();
            // Centred at height 2 with height 4, the box spans y from 0 to 4 and x and z from -5
            // to 5. The positions used in the test are chosen against these bounds.
            box->SetSize(glm::vec3(10.0f, 4.0f, 10.0f));
            box->SetCenter(glm::vec3(0.0f, 2.0f, 0.0f));
            box->SetIsTrigger(true);
        }
        Floor* floor = node->AddComponent<Floor>();
        // The shown and hidden members point at the children of the floor made last, so a second
        // call in one test would replace them.
        shown = engine::Node::Create("Walls", node);
        hidden = engine::Node::Create("Debris", node);
        // Debris is switched off before the floor wakes, because the floor collects the children
        // that are active at that moment.
        hidden->SetActive(false);
        node->SetActive(true);
        return floor;
    }
    // The move alone changes nothing; the frame after it lets the floor look at the new position.
    void StandAt(glm::vec3 position) {
        player->GetNode()->SetPosition(position);
        Step();
    }

    GameMenu* menu = nullptr;
    GameWorld* world = nullptr;
    Actor* player = nullptr;
    engine::Node* shown = nullptr;
    engine::Node* hidden = nullptr;
};

// One floor is taken through its cases in order: player inside, beside it, back inside but out of
// play, in play again, on the storey above, and then with the zone completed. Each step starts
// from the state the one before it left, so the order matters.
TEST_F(FloorTest, AFloorHidesItsChildrenWhileThePlayerIsOffItUntilTheZoneIsCompleted) {
    player->GetNode()->SetPosition(glm::vec3(1.0f, 0.5f, 1.0f));
    Floor* floor = MakeFloor();
    // Walls counts and Debris does not, which makes one of two.
    ASSERT_EQ(floor->childs.size(), 1u) << "only the children active at its creation";
    Step(3);
    EXPECT_TRUE(floor->visible);
    EXPECT_TRUE(shown->ActiveSelf());

    // At x = 20 the player is well past the box's edge at 5.
    StandAt(glm::vec3(20.0f, 0.5f, 0.0f));
    EXPECT_FALSE(floor->visible);
    EXPECT_FALSE(shown->ActiveSelf());

    // Out of play nothing changes.
    menu->state = GameState::Ready;
    // This point is inside the box, so only the Ready state can keep the walls hidden.
    StandAt(glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(shown->ActiveSelf());
    // The player has not moved since; the change of state alone brings the floor back within one
    // frame.
    menu->state = GameState::Playing;
    Step();
    EXPECT_TRUE(floor->visible);
    EXPECT_TRUE(shown->ActiveSelf());
    EXPECT_FALSE(hidden->ActiveSelf()) << "a child hidden at the start is not the floor's";

    // Above the box's top at 4 although centred over it, so height counts as well as the ground
    // position.
    StandAt(glm::vec3(0.0f, 6.5f, 0.0f));  // the storey above
    EXPECT_FALSE(shown->ActiveSelf());
    // The player still stands at 6.5, outside the box, so the walls can come back only through the
    // completed zone.
    world->IsZoneCompleted = true;
    Step();
    EXPECT_TRUE(floor->visible);
    EXPECT_TRUE(shown->ActiveSelf()) << "wherever the player is";
    StandAt(glm::vec3(30.0f, 0.0f, 0.0f));
    EXPECT_TRUE(shown->ActiveSelf());
}

// The visible flag starts out true, so the false seen after one frame is the floor's own decision
// rather than an initial value.
TEST_F(FloorTest, AFloorWithoutABoxCountsThePlayerAsOutside) {
    Floor* floor = MakeFloor(false);
    Step();
    EXPECT_FALSE(floor->visible);
    EXPECT_FALSE(shown->ActiveSelf());
}

// --- ScrollUV, velocity, fan ------------------------------------------------------------------------------

TEST_F(SceneScriptsTest, ATextureScrollsWithGameTimeAndStopsWhilePaused) {
    engine::Node* node = engine::Node::Create("Belt");
    auto* renderer = node->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(engine::Material::LoadShared("Props/Materials/Scenery_Ground"));
    // Its renderer field stays unset, and the texture moves all the same: the script then uses the
    // renderer on its own node.
    auto* scroll = node->AddComponent<ScrollUV>();
    // With the vertical speed at 0 and the horizontal one left at its default of 0.5, only x may
    // change.
    scroll->scrollSpeed_Y = 0.0f;
    RunTo(10.0f);
    const auto offset = [&] { return renderer->GetMaterial()->GetTextureOffset("_MainTex"); };
    // The time actually reached is read back, since RunTo may end a little past 10.
    const float now = engine::Time::GameTime();
    EXPECT_NEAR(offset().x, 0.5f * now, 1e-5f);
    // At 10 seconds the offset is 0.5 x 10 = 5. The tolerance is what the texture scrolls in one
    // frame of 1/30 second, which covers the overshoot of RunTo.
    EXPECT_NEAR(offset().x, 5.0f, 0.5f * (1.0f / 30.0f));
    EXPECT_EQ(offset().y, 0.0f);

    engine::Time::SetTimeScale(0.0f);
    // Sixty frames still run, but game time stands still. An offset that grew per frame instead of
    // with game time would fail here.
    Step(60);
    EXPECT_NEAR(offset().x, 0.5f * now, 1e-5f) << "frozen while paused";
    engine::Time::SetTimeScale(1.0f);
    Step(30);
    EXPECT_GT(offset().x, 0.5f * now);
}

// Two independent scripts share one run of a second: the crate is checked for its velocity and its
// path, the fan for its axis and its angle.
TEST_F(SceneScriptsTest, ABodyKeepsItsVelocityAndAFanTurnsAboutItsForwardAxis) {
    engine::Node* crate = engine::Node::Create("Crate");
    crate->AddComponent<engine::BoxCollider>();
    auto* body = crate->AddComponent<engine::RigidBody>();
    // The field is called Force but acts as a velocity: the body is expected to move at 3 units
    // per second along z.
    crate->AddComponent<SetRigidbodyVelocity>()->Force = glm::vec3(0.0f, 0.0f, 3.0f);

    engine::Node* fan = engine::Node::Create("Fan");
    // Turned by 90 degrees, the fan's forward axis no longer lies along the world's z axis, so a
    // turn about the world axis would show up in the check of Forward.
    fan->SetRotation(engine::Quat::Euler(0.0f, 90.0f, 0.0f));
    fan->AddComponent<AirConFan>()->speed = 90.0f;
    const glm::vec3 axis = fan->Forward();
    const glm::vec3 up = fan->Up();

    RunTo(1.0f);
    // Uses the time really reached, so one frame of overshoot is not counted as an error in the
    // angle.
    const float turned = 90.0f * engine::Time::GameTime();
    EXPECT_LT(glm::length(body->Velocity() - glm::vec3(0.0f, 0.0f, 3.0f)), 0.2f)
        << "gravity gives it one step's fall at most";
    // At 3 units per second the crate covers about 3 units in the second; 2.5 leaves room for a
    // late start.
    EXPECT_GT(crate->Position().z, 2.5f);
    EXPECT_LT(glm::length(fan->Forward() - axis), 1e-4f) << "its own axis stays";
    // The angle between the old and new up vectors is the turn about forward. acos gives 0 to 180
    // degrees without a sign, which is enough for a turn of about 90. The clamp keeps a dot
    // product rounded just above 1 from giving NaN.
    EXPECT_NEAR(glm::degrees(std::acos(glm::clamp(glm::dot(fan->Up(), up), -1.0f, 1.0f))), turned, 2.0f);
}

// --- SpriteFull -------------------------------------------------------------------------------------------

TEST_F(SceneScriptsTest, AFullScreenSpriteFillsThePerspectiveAndTheOrthographicView) {
    engine::Node* view = engine::Node::Create("Main Camera");
    view->SetTag("MainCamera");
    view->SetPosition(glm::vec3(2.0f, 3.0f, -4.0f));
    // Tilted on purpose, so that the reset of the rotation checked below can be seen.
    view->SetRotation(engine::Quat::Euler(20.0f, 30.0f, 0.0f));
    auto* camera = view->AddComponent<engine::Camera>();
    camera->fieldOfView = 60.0f;
    camera->SetAspect(0.5f);

    engine::Node* node = engine::Node::Create("Backdrop");
    auto* sprite = node->AddComponent<engine::SpriteRenderer>();
    engine::Sprite picture;
    // 200 pixels make 2 units, so the picture has 100 pixels to a unit.
    picture.width = 200;  // 2 x 1 units
    picture.height = 100;
    sprite->sprite = picture;
    sprite->SetSharedMaterial(engine::Material::LoadShared("Props/Materials/Scenery_Concrete"));
    auto* full = node->AddComponent<SpriteFull>();
    Step(2);

    ASSERT_NE(sprite->GetMaterial(), nullptr);
    EXPECT_EQ(sprite->GetMaterial()->RenderQueue(), SpriteFull::RenderQueue);
    EXPECT_LT(glm::length(view->EulerAngles()), 1e-3f) << "the camera's rotation is reset";
    // The height seen at the default distance of 1 with a field of view of 60 degrees: twice the
    // tangent of half the angle.
    const float height = 2.0f * std::tan(glm::radians(30.0f));  // about 1.155
    EXPECT_NEAR(node->LocalScale().y, height / 1.0f, 1e-4f);
    // The visible width is the height times the aspect of 0.5, about 0.577; divided by the
    // picture's 2 units this gives a scale of about 0.289.
    EXPECT_NEAR(node->LocalScale().x, height * 0.5f / 2.0f, 1e-4f);
    EXPECT_EQ(node->LocalScale().z, 0.0f);
    // x and y are taken from the camera, while z is the distance itself, 1, and not the camera's
    // -4 plus 1.
    EXPECT_LT(glm::length(node->LocalPosition() - glm::vec3(2.0f, 3.0f, 1.0f)), 1e-4f);

    // The same sprite is used again, so the next frame must pick up the changed distance and
    // projection.
    full->distance = 3.0f;
    camera->orthographic = true;
    camera->orthographicSize = 4.0f;
    Step();
    // An orthographic size is half the height: 2 x 4 = 8 units for a picture 1 unit high.
    EXPECT_NEAR(node->LocalScale().y, 8.0f, 1e-4f);
    // Here the width comes from a fixed 1080 by 1920 shape and not from the camera's aspect: 8 /
    // 1920 x 1080 = 4.5, and over 2 units a scale of 2.25. The aspect of 0.5 would have given 2.
    EXPECT_NEAR(node->LocalScale().x, 8.0f / 1920.0f * 1080.0f / 2.0f, 1e-4f);
    EXPECT_NEAR(node->LocalPosition().z, 3.0f, 1e-5f);
}

// --- Group and the fields -------------------------------------------------------------------------------

TEST_F(SceneScriptsTest, TheOrganiserMovesTheNatureUnderItsRootAndLogsEveryName) {
    engine::Node* scene = engine::Node::Create("Scene");
    // Trees and a rock are mixed with a house, so both the choice and the order can be checked.
    // Treehouse matches "Tree" as well, since part of a name is enough.
    for (const char* name : {"Tree_01", "House", "Rock_big", "Tree_02", "Treehouse"})
        engine::Node::Create(name, scene);
    engine::Node* nature = engine::Node::Create("Nature");
    engine::LogCapture log;
    Group* group = engine::Node::Create("Organiser")->AddComponent<Group>();
    group->SceneRoot = scene;
    group->natureRoot = nature;
    group->natureNames = {"Tree", "Rock"};
    Step();
    ASSERT_EQ(nature->ChildCount(), 4);
    // The moved nodes keep the order they had in the scene: Rock_big stays between the two trees,
    // although "Rock" comes last in natureNames.
    EXPECT_EQ(nature->GetChild(0)->Name(), "Tree_01");
    EXPECT_EQ(nature->GetChild(1)->Name(), "Rock_big");
    EXPECT_EQ(nature->GetChild(3)->Name(), "Treehouse");
    ASSERT_EQ(scene->ChildCount(), 1);
    EXPECT_EQ(scene->GetChild(0)->Name(), "House");
    // House is logged too, although it stays where it was.
    for (const char* name : {"Tree_01", "House", "Rock_big", "Tree_02", "Treehouse"})
        EXPECT_TRUE(log.Contains(name, engine::LogLevel::Debug)) << name;

    // Without both roots it leaves the scene alone.
    engine::Node* other = engine::Node::Create("Other");
    engine::Node::Create("Tree_03", other);
    Group* half = engine::Node::Create("Half")->AddComponent<Group>();
    // Only SceneRoot is set here; Tree_03 matches the name list, so the unset natureRoot alone
    // keeps it in place.
    half->SceneRoot = other;
    half->natureNames = {"Tree"};
    Step();
    EXPECT_EQ(other->ChildCount(), 1);
}

// The values written for the scroll speeds, the sprite's distance, the ball count and the floor's
// visibility differ from the defaults checked at the end, so a field the reader skipped would
// show.
TEST_F(SceneScriptsTest, TemplatesGiveEveryScriptItsFieldsByName) {
    // References are written as paths that begin with the root's own name. They point at children
    // that come later in the text than the components naming them, so they can only be resolved
    // once the whole tree exists.
    const nlohmann::json tree = nlohmann::json::parse(R"({
        "name": "Props",
        "components": [
            {"type": "Floor", "visible": false},
            {"type": "BoxCollider"},
            {"type": "ScrollUV", "scrollSpeed_X": 0.25, "scrollSpeed_Y": -1, "renderer": "Props/Screen"},
            {"type": "SetRigidbodyVelocity", "Force": [1, 2, 3]},
            {"type": "SpriteFull", "distance": 2.5},
            {"type": "AirConFan", "speed": 120},
            {"type": "Visual", "DontChangeThis": 4},
            {"type": "NoOfBalls", "noOfBalls": 7},
            {"type": "Group", "natureRoot": "Props/Nature", "SceneRoot": "Props", "natureNames": ["Tree"]}
        ],
        "children": [
            {"name": "Screen", "components": [{"type": "MeshRenderer"}]},
            {"name": "Nature"}
        ]
    })");
    engine::LogCapture log;
    // The caller owns the tree, and no frame is run, so the fields are seen just as the reader
    // left them.
    std::unique_ptr<engine::Node> root = engine::NodeReader::Read(tree, "test");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0u);
    EXPECT_FALSE(root->GetComponent<Floor>()->visible);
    auto* scroll = root->GetComponent<ScrollUV>();
    EXPECT_FLOAT_EQ(scroll->scrollSpeed_X, 0.25f);
    EXPECT_FLOAT_EQ(scroll->scrollSpeed_Y, -1.0f);
    EXPECT_EQ(scroll->renderer.Get(), root->GetChild(0)->GetComponent<engine::MeshRenderer>());
    EXPECT_EQ(root->GetComponent<SetRigidbodyVelocity>()->Force, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(root->GetComponent<SpriteFull>()->distance, 2.5f);
    EXPECT_FLOAT_EQ(root->GetComponent<AirConFan>()->speed, 120.0f);
    // DontChangeThis comes out as the marker's height of 4; the other two sides are 15.
    EXPECT_EQ(root->GetComponent<Visual>()->MarkerSize(), glm::vec3(15.0f, 4.0f, 15.0f));
    EXPECT_EQ(root->GetComponent<NoOfBalls>()->noOfBalls, 7);
    auto* group = root->GetComponent<Group>();
    EXPECT_EQ(group->natureRoot.Get(), root->GetChild(1));
    EXPECT_EQ(group->SceneRoot.Get(), root.get());
    EXPECT_EQ(group->natureNames, std::vector<std::string>{"Tree"});

    // The defaults.
    EXPECT_FLOAT_EQ(ScrollUV().scrollSpeed_X, 0.5f);
    // A component can be made without a node, which is enough to read its initial values.
    EXPECT_FLOAT_EQ(ScrollUV().scrollSpeed_Y, 0.5f);
    EXPECT_FLOAT_EQ(SpriteFull().distance, 1.0f);
    EXPECT_EQ(NoOfBalls().noOfBalls, 5);
    EXPECT_TRUE(Floor().visible);
}

// Checks the data of a shipped scene and not just the scripts: a floor with its box and children,
// and a scroller with a renderer that has a material.
TEST_F(SceneScriptsTest, TheLabSceneCarriesAFloorAndAScrollingTexture) {
    engine::LogCapture log;
    engine::Scene* lab = engine::SceneLoader::LoadScene("Battle_Lab", true);
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0u);
    // One frame lets the scripts start before their references are read.
    Step();
    Floor* floor = nullptr;
    ScrollUV* scroll = nullptr;
    // The two scripts may hang under different roots, so each search goes on until its own first
    // match and then keeps it.
    for (engine::Node* root : lab->RootNodes()) {
        if (!floor) floor = root->GetComponentInChildren<Floor>(true);
        if (!scroll) scroll = root->GetComponentInChildren<ScrollUV>(true);
    }
    ASSERT_NE(floor, nullptr);
    EXPECT_NE(floor->_collider.Get(), nullptr);
    EXPECT_FALSE(floor->childs.empty());
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(scroll->renderer.Get(), nullptr);
    EXPECT_NE(scroll->renderer->GetMaterial(), nullptr);
}

}  // namespace
}  // namespace game::test
