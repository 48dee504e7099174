// The shipped cover content: the cover test scene and the cover states of the character controllers,
// played by the shipped rifle soldier.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/game/BattleState.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/SceneLoader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/CloseToCover.h"
#include "game/ai/Cover.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/BaseGun.h"
#include "game/core/GamePoolManager.h"
#include "game/data/AIConfig.h"
#include "game/data/ActorInfo.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/ScratchApp.h"
#include "tests/game/data/FakeBattleWorld.h"
#include "tests/game/actors/PlainRecord.h"

namespace game::test {
namespace {

// Loads the shipped cover scene and drives rifle soldiers through it by wishes alone, then checks
// what the covers, the motor and the animator report. The battle world and battle manager are
// reached through global Current pointers, which have to be set before the scene loads and outlive
// the app. A test spawns a soldier at a marker or beside a cover, repeats its wishes before each
// app step, and reads the resulting state afterwards. A log capture runs alongside, so content
// that loads or plays with warnings can fail a test too.
constexpr const char* kSoldier = "Avatars/Enemy_Soldier_Rifle";

class MotorCoverContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameplayComponentTypes::Register();
        IBattleWorld::Current = &battle;
        BattleManager::Current = std::make_shared<BattleManager>();
        // Opened before the scene loads, so that warnings from loading are counted as well as
        // those from later frames.
        capture = std::make_unique<engine::LogCapture>();
        ASSERT_NE(engine::SceneLoader::LoadScene("Scenes/CoverTest"), nullptr);
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        game::test::SetBattleRunning(true);
        // The scene test takes no step of its own, so whatever the covers settle in a frame has to
        // be settled by this one.
        app.app->Step();
    }
    // The app goes down while both Current pointers are still set, so components torn down with it
    // can still reach them. The battle world is a member of this fixture, so its pointer must be
    // nulled before the fixture is destroyed.
    void TearDown() override {
        capture.reset();
        app.app.reset();
        BattleManager::Current.reset();
        IBattleWorld::Current = nullptr;
    }

    static engine::Node* Find(const std::string& path) {
        engine::Node* node = engine::SceneManager::Current()->FindNode(path);
        EXPECT_NE(node, nullptr) << path;
        return node;
    }
    // Null has two causes: a missing node, which Find has already reported with its path, and a
    // node without a Cover, which nothing reports here. Callers therefore assert on the result.
    static Cover* CoverAt(const std::string& path) {
        engine::Node* node = Find(path);
        return node ? node->GetComponent<Cover>() : nullptr;
    }

    /// The shipped rifle soldier at a point, facing yaw; with a gun in hand when armed.
    CharacterMotor* Soldier(glm::vec3 position, glm::quat rotation, bool armed = false) {
        engine::Node* node = BattleManager::Current->GameFxSpawner(kSoldier, position, rotation);
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        auto* motor = node->GetComponent<CharacterMotor>();
        // The test's wishes alone drive the motor: the soldier's cover seeker, with no cover of its own
        // choosing, would take it out of every cover the test puts it in.
        if (auto* seeker = node->GetComponent<CloseToCover>()) seeker->SetEnabled(false);
        // The gun hangs under the soldier's node and fills the right-hand slot before Init runs,
        // so the actor is initialised already armed.
        if (armed) {
            engine::Node* gun = engine::Node::Create("Rifle", node);
            gun->AddComponent<BaseGun>();
            motor->Weapon.RightItem = gun;
        }
        auto* actor = node->GetComponent<Actor>();
        actor->GroupId = 2;
        const AIConfig noAI;
        actor->Init(PlainRecord(), &noAI);
        return motor;
    }

    // The wishes run before the step, so anything a callback reads is the state left by the
    // previous step; the outcome of the last step is only visible after the call returns.
    void Frames(int count, const std::function<void()>& wishes) {
        for (int i = 0; i < count; ++i) {
            wishes();
            app.app->Step();
        }
    }

    static bool InState(const CharacterMotor* motor, const char* state) {
        return motor->Animator()->GetCurrentAnimatorStateInfo(0).IsName(state);
    }

    ScratchApp app;
    FakeBattleWorld battle;
    GameWorld* world = nullptr;
    std::unique_ptr<engine::LogCapture> capture;
};

TEST_F(MotorCoverContentTest, TheSceneLoadsWithItsCoversNeighboursCornersAndPlayerPoints) {
    EXPECT_EQ(capture->Count(engine::LogLevel::Warning) + capture->Count(engine::LogLevel::Error), 0);
    for (int i = 0; i < 30; ++i) {
        // Pads to two digits: 7 gives Cover07 and 12 gives Cover12. Odd numbers are the tall
        // covers.
        const std::string name = (i < 10 ? "Cover0" : "Cover") + std::to_string(i);
        const Cover* cover = CoverAt("Covers/Field/" + name);
        ASSERT_NE(cover, nullptr);
        EXPECT_EQ(cover->IsTall(), i % 2 == 1) << name;
        EXPECT_NE(Find("Spawns/" + name), nullptr);
    }
    // A left cover joins its right one unless it turns out of the left neighbour's range (90 degrees).
    for (int turn : {-90, -45, 0, 30, 60, 90}) {
        SCOPED_TRACE(turn);
        const std::string pair = "Covers/Pairs/Angle" + std::to_string(turn);
        const Cover* right = CoverAt(pair + "/Right");
        const Cover* left = CoverAt(pair + "/Left");
        ASSERT_TRUE(right && left);
        // Compares two truths, so it also demands that no link exists at 90: a turn of 60 must
        // join, 90 must not, while -90 still joins. The links are stored on both covers, hence the
        // mirrored check.
        EXPECT_EQ(right->LeftAdjacent == left, turn != 90);
        EXPECT_EQ(left->RightAdjacent == right, turn != 90);
    }
    const Cover* low = CoverAt("Covers/Pairs/LowTall/Low");
    const Cover* tall = CoverAt("Covers/Pairs/LowTall/Tall");
    ASSERT_TRUE(low && tall);
    // Covers of different height still join as neighbours.
    EXPECT_EQ(low->LeftAdjacent, tall);
    EXPECT_FALSE(low->IsTall());
    EXPECT_TRUE(tall->IsTall());
    struct Corner {
        const char* name;
        bool left, right;
    };
    for (const Corner& c : {Corner{"Open", true, true}, Corner{"ClosedLeft", false, true},
                            Corner{"ClosedRight", true, false}, Corner{"Closed", false, false}}) {
        const Cover* cover = CoverAt(std::string("Covers/Corners/") + c.name);
        ASSERT_NE(cover, nullptr);
        EXPECT_EQ(cover->OpenLeft, c.left) << c.name;
        EXPECT_EQ(cover->OpenRight, c.right) << c.name;
    }
    for (const char* name : {"101", "102", "103"}) {
        EXPECT_NE(Find(std::string("CoverPoints/") + name), nullptr);
        EXPECT_NE(Find(std::string("ViewerPoints/") + name), nullptr) << "a viewer of the same name";
    }
}

TEST_F(MotorCoverContentTest, SoldiersAtTheFieldsMarkersTakeLowAndTallCoverAndPlayItsStates) {
    // Kept in marker order, so the index gives the kind of cover: soldier 0 is at a low one,
    // soldier 1 at a tall one.
    std::vector<CharacterMotor*> soldiers;
    for (int i = 0; i < 30; ++i) {
        engine::Node* marker = Find((i < 10 ? "Spawns/Cover0" : "Spawns/Cover") + std::to_string(i));
        ASSERT_NE(marker, nullptr);
        soldiers.push_back(Soldier(marker->Position(), marker->Rotation()));
    }
    Frames(40, [&] {
        for (CharacterMotor* motor : soldiers) {
            motor->InputTakeCover();
            motor->InputImmediateCoverSearch();
        }
    });
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        CharacterMotor* motor = soldiers[static_cast<size_t>(i)];
        ASSERT_TRUE(motor->IsInCover());
        EXPECT_EQ(motor->IsInTallCover(), i % 2 == 1);
        EXPECT_TRUE(InState(motor, i % 2 ? "TallCover" : "LowCover"));
        EXPECT_TRUE(motor->IsGrounded());
    }
    // Walking along the cover plays the cover walk and keeps the cover; walking back leaves it.
    CharacterMotor* low = soldiers[0];
    CharacterMotor* tall = soldiers[1];
    bool lowWalk = false, tallWalk = false;
    Frames(40, [&] {
        low->InputMovement(CharacterMovement(glm::vec3(1.0f, 0.0f, 0.0f), 1.0f));
        tall->InputMovement(CharacterMovement(glm::vec3(1.0f, 0.0f, 0.0f), 1.0f));
        // Latched over the frames, because the walk state need only show in one of them. No
        // take-cover wish is sent here, so the cover has to hold by itself.
        lowWalk |= InState(low, "LowCoverMove");
        tallWalk |= InState(tall, "TallCoverMove");
    });
    EXPECT_TRUE(lowWalk);
    EXPECT_TRUE(tallWalk);
    EXPECT_TRUE(low->IsInCover());
    EXPECT_TRUE(tall->IsInCover());
    Frames(40, [&] { low->InputMovement(CharacterMovement(glm::vec3(0.0f, 0.0f, -1.0f), 1.0f)); });
    EXPECT_FALSE(low->IsInCover());
    // Still beside the low cover it left, it may walk crouched.
    EXPECT_TRUE(InState(low, "Walk") || InState(low, "Run") || InState(low, "CrouchWalk"));
    // Checked again at the end, to include the spawning, the cover states and the walking.
    EXPECT_EQ(capture->Count(engine::LogLevel::Warning) + capture->Count(engine::LogLevel::Error), 0);
}

TEST_F(MotorCoverContentTest, AnArmedSoldierStepsOutAtAnOpenTallCornerWithTheCoverOffsetMove) {
    const Cover* cover = CoverAt("Covers/Corners/Open");
    ASSERT_NE(cover, nullptr);
    // Starts from a point 1.2 left of the cover's middle and takes the cover's closest position to
    // it; the height is then replaced by 0.
    const glm::vec3 at =
        cover->ClosestPointTo(cover->GetNode()->Position() + cover->Left() * 1.2f, 0.0f, 0.35f);
    CharacterMotor* motor = Soldier(glm::vec3(at.x, 0.0f, at.z), cover->GetNode()->Rotation(), true);
    Frames(10, [&] {
        motor->InputTakeCover();
        motor->InputImmediateCoverSearch();
    });
    ASSERT_EQ(motor->Cover(), cover);
    bool played = false;
    // Worked out once, before the step out, so the target stays put while the soldier moves. With
    // 4 to the left and 10 ahead it lies about 22 degrees left of the cover's forward.
    const glm::vec3 aim = motor->GetNode()->Position() + cover->Left() * 4.0f + cover->Forward() * 10.0f +
                          glm::vec3(0.0f, 1.5f, 0.0f);
    Frames(90, [&] {
        motor->SetBodyTarget(aim);
        motor->SetAimTarget(aim);
        motor->InputAim();
        played |= InState(motor, "MoveCoverOffset");
    });
    EXPECT_TRUE(played);
    EXPECT_EQ(motor->SideOffsetState(), CoverOffsetState::Using);
    // Negative along the cover's right means the soldier stands to the left of the left corner.
    EXPECT_LT(glm::dot(motor->GetNode()->Position() - cover->LeftCorner(0.0f), cover->Right()), 0.0f)
        << "past the left corner";
    // Frames without wishes: the aim is no longer renewed and ends, while the cover must be kept.
    Frames(60, [] {});
    EXPECT_EQ(motor->SideOffsetState(), CoverOffsetState::None) << "stepped back once the aim ended";
    EXPECT_EQ(motor->Cover(), cover);
}

TEST_F(MotorCoverContentTest, ThePlayerTeleportsBetweenItsCoverPoints) {
    // The world's cover points as its zone set-up gives them: each belongs to the cover in front of it.
    const char* points[] = {"101", "102", "103"};
    const char* covers[] = {"Open", "ClosedLeft", "ClosedRight"};
    world->PlayerCovers.clear();
    for (int i = 0; i < 3; ++i) {
        engine::Node* point = Find(std::string("CoverPoints/") + points[i]);
        world->PlayerCovers.push_back(point);
        // The list gives a point its index, and the dictionary leads from that point's instance id
        // to its cover; both must be filled for the same points.
        world->PlayerCoversDict[point->InstanceId()] = CoverAt(std::string("Covers/Corners/") + covers[i]);
    }
    CharacterMotor* motor = Soldier(glm::vec3(0.0f, 0.0f, -10.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    world->CurrentPlayer = motor->Actor();
    // Going back to 0 at the end covers a return to a point already used, straight from another
    // cover.
    for (int i : {0, 1, 2, 0}) {
        SCOPED_TRACE(points[i]);
        Cover* cover = world->GetPlayerCover(i);
        ASSERT_NE(cover, nullptr);
        motor->Actor()->CurrentCoverIndex = i;
        motor->InputTeleportCover(cover);
        // The left corner wins when both are open: Open and ClosedRight use the left one,
        // ClosedLeft the right one.
        const glm::vec3 corner = cover->OpenLeft ? cover->LeftCornerPosition : cover->RightCornerPosition;
        // Measured before any step, so the teleport itself must place the soldier; the idle frames
        // after it then show that the cover holds.
        EXPECT_NEAR(glm::distance(motor->GetNode()->Position(), corner), 0.0f, 1e-3f);
        Frames(30, [] {});
        EXPECT_EQ(motor->Cover(), cover);
    }
}

}  // namespace
}  // namespace game::test
