// The battle scenes' interactive pieces: doors and one-shot triggers driven by the wave events, the
// elevator's two volumes, kill volumes, camera switchers, the first-area test hook, and the exploding
// chunks with their summons.

#include <gtest/gtest.h>

#include <filesystem>
#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Collision.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/data/GameDataManager.h"
#include "game/data/UnitInfo.h"
#include "game/menu/GameMenu.h"
#include "game/world/CameraSwitcher.h"
#include "game/world/Door.h"
#include "game/world/ElevatorController.h"
#include "game/world/ElevatorInTrigger.h"
#include "game/world/ElevatorOutTrigger.h"
#include "game/world/EnemySpawner.h"
#include "game/world/ObjectChunk.h"
#include "game/world/ObjectChunkExploder.h"
#include "game/world/Shrink.h"
#include "game/world/TestBattleArea.h"
#include "game/world/Trigger.h"
#include "tests/game/BattleState.h"
#include "tests/game/actors/BattleFixture.h"
#include "tests/game/actors/PlainRecord.h"

namespace game::test {
namespace {

// The id ties three places together: SetUp files a record under it, Exploder gives it to the
// chunks, and Summons picks the spawner's queue entries by it. A change in one place alone leaves
// the summon counts at zero.
constexpr int kSummonRecord = 900;

UnitInfo Unit(int id, UnitType type, int closeByTrigger = 0) {
    UnitInfo unit;
    unit.Id = id;
    unit.Type = type;
    unit.CloseByTrigger = closeByTrigger;
    return unit;
}

/// A clip player with empty clips of those names, each lasting length seconds.
engine::Animation* Clips(engine::Node* node, const std::vector<std::string>& names, float length = 0.5f) {
    auto* animation = node->AddComponent<engine::Animation>();
    for (const std::string& name : names) {
        std::string error;
        // Parse reports trouble through error, and the string is fresh in each round so that one
        // clip's message can't be blamed on the next. The check is an EXPECT because gtest's
        // ASSERT macros need a function that returns void.
        animation->AddClip(engine::AnimationClip::Parse({{"name", name}, {"length", length}}, name, error));
        EXPECT_TRUE(error.empty()) << error;
    }
    return animation;
}

class SceneMechanismsTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        GameplayComponentTypes::Register();
        // The actor table is static and would outlive this test, so it is copied here and put back
        // in TearDown. In between it holds the summon record alone, so a lookup of any other id in
        // it finds nothing.
        savedActors = GameDataManager::ActorInfos;
        auto infos = DataDic<ActorInfo>();
        auto summon = PlainRecord();
        summon->Id = kSummonRecord;
        summon->SpawnIgnoreNav = true;
        infos[kSummonRecord] = summon;
        GameDataManager::ActorInfos = infos;
        world->playStarted = true;
    }
    void TearDown() override {
        GameDataManager::ActorInfos = savedActors;
        BattleFixture::TearDown();
    }

    /// A node with a box collider (a trigger volume when asked) and a kinematic body when asked.
    static engine::Node* Box(const std::string& name, glm::vec3 position, bool trigger, bool body,
                             const std::string& tag = "Untagged") {
        engine::Node* node = engine::Node::Create(name);
        node->SetTag(tag);
        node->SetPosition(position);
        node->AddComponent<engine::BoxCollider>()->SetIsTrigger(trigger);
        if (body) node->AddComponent<engine::RigidBody>()->SetIsKinematic(true);
        return node;
    }
    /// The player's collider as the volumes see it.
    engine::Collider& PlayerCollider() {
        // The box is made on the first call and reused later, so enter and exit calls within a
        // test speak of one and the same collider. It carries the player's tag but no Actor, which
        // the kill volume test relies on.
        if (!player) player = Box("Player", glm::vec3(0.0f, 0.0f, -50.0f), false, true, Texts::TagPlayer);
        return *player->GetComponent<engine::Collider>();
    }
    /// A wave spawner whose queue collects the world's enemy summons.
    EnemySpawner* Spawner() {
        EnemySpawner* spawner = engine::Node::Create("Spawner")->AddComponent<EnemySpawner>();
        // The world must point at this spawner before a chunk summons, since the tests read the
        // result from its waitToSpawned list.
        world->enemySpawner = spawner;
        return spawner;
    }

    // Optional, so that a table that was unset before the test goes back as unset and not as an
    // empty one.
    std::optional<DataDic<ActorInfo>> savedActors;
    engine::Node* player = nullptr;
};

// --- doors and triggers ------------------------------------------------------------------------------

TEST_F(SceneMechanismsTest, DoorsOpenOnTheirOwnIdAndCloseOnTheTriggerThatClosesThem) {
    // Returns the door together with its clip player, because the tests judge a door by the clip
    // that is playing.
    auto door = [](const std::string& name) {
        engine::Node* node = engine::Node::Create(name);
        engine::Animation* clips = Clips(node, {"OpenDoor", "CloseDoor"});
        return std::make_pair(node->AddComponent<Door>(), clips);
    };
    auto [seven, sevenClips] = door("Door7");
    auto [eight, eightClips] = door("Door8");
    auto [bare, bareClips] = door("Bare");  // never given its unit record
    // The ids cross on purpose: 8 is both the closing trigger of door 7 and the own id of door 8.
    // Code that mixed up the two fields, or the two events, would start a clip on the wrong door.
    seven->Init(Unit(7, UnitType::Door, 8));
    eight->Init(Unit(8, UnitType::Door, 3));

    EventDispatcher::TriggerEvent(Texts::EventOpenDoor, 7);
    EXPECT_TRUE(sevenClips->IsPlaying("OpenDoor"));
    EXPECT_FALSE(eightClips->IsPlaying());

    // Trigger 8 closes the door whose closing trigger is 8 (door 7), not door 8.
    EventDispatcher::TriggerEvent(Texts::EventOnTrigger, 8);
    EXPECT_TRUE(sevenClips->IsPlaying("CloseDoor"));
    EXPECT_FALSE(eightClips->IsPlaying());

    // An id of 0 would match a door that took its absent record for one full of zeros. The other
    // two doors use only nonzero ids, so neither of them reacts.
    EventDispatcher::TriggerEvent(Texts::EventOpenDoor, 0);
    EventDispatcher::TriggerEvent(Texts::EventOnTrigger, 0);
    EXPECT_FALSE(bareClips->IsPlaying()) << "a door without its record ignores the events";

    // A destroyed door has left both events.
    engine::Object::Destroy(seven->GetNode());
    // The step lets the destruction finish before the next event goes out. That event carries 8,
    // so it also shows that the remaining door still listens after the other one has left.
    Step();
    EventDispatcher::TriggerEvent(Texts::EventOpenDoor, 8);
    EXPECT_TRUE(eightClips->IsPlaying("OpenDoor"));
}

TEST_F(SceneMechanismsTest, ATriggerSetOffByThePlayerRaisesItsIdOnceAndIsGone) {
    std::vector<int> raised;
    EventToken token;
    // The listener writes to raised by reference, so it may only be called while this test's
    // locals are alive.
    EventDispatcher::AddEventListener<int>(Texts::EventOnTrigger, token,
                                           [&raised](int id) { raised.push_back(id); });
    engine::Node* volume = Box("Trigger", glm::vec3(0.0f), true, false);
    // The trigger destroys its own node, so the test holds a handle, which reads as null once the
    // node is gone, where a raw pointer would dangle.
    engine::Handle<engine::Node> volumeHandle = volume;
    Trigger* trigger = volume->AddComponent<Trigger>();
    engine::Node* crate = Box("Crate", glm::vec3(0.0f, 0.0f, -10.0f), false, true);
    engine::Node* hero = Box("Player", glm::vec3(0.0f, 0.0f, -20.0f), false, true, Texts::TagPlayer);
    Step();

    // Before its record the player does nothing; anything but the player never does.
    hero->SetPosition(glm::vec3(0.0f));
    // This visit happens before Init, and the player is then moved out again. If he stayed inside,
    // the later move to the origin would be no new entry and could not set the trigger off.
    Step(2);
    hero->SetPosition(glm::vec3(0.0f, 0.0f, -20.0f));
    Step(2);
    EXPECT_TRUE(raised.empty());
    trigger->Init(Unit(12, UnitType::Trigger));
    crate->SetPosition(glm::vec3(0.0f));
    Step(2);
    EXPECT_TRUE(raised.empty());
    ASSERT_NE(volumeHandle.Get(), nullptr);

    hero->SetPosition(glm::vec3(0.0f));
    Step(2);
    EXPECT_EQ(raised, std::vector<int>{12});
    EXPECT_EQ(volumeHandle.Get(), nullptr) << "the trigger ends itself";
    // Leaving and coming back would add a second 12 to the list if anything of the volume were
    // still at work.
    hero->SetPosition(glm::vec3(0.0f, 0.0f, -20.0f));
    Step(2);
    hero->SetPosition(glm::vec3(0.0f));
    Step(2);
    EXPECT_EQ(raised, std::vector<int>{12});
}

TEST_F(SceneMechanismsTest, TheShippedDoorAndBarricadeLoadCleanlyAndTheDoorWorksWherePlaced) {
    engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
    // The capture has to exist before LoadObstacles runs, because the counts below are about what
    // loading logs.
    engine::LogCapture log;
    UnitInfo door = Unit(4, UnitType::Door, 9);
    door.ObstaclePath = "Units/Door_01";
    door.CloseByAreaClear = true;
    UnitInfo barricade = Unit(2, UnitType::Default);
    barricade.ObstaclePath = "Units/Barricade_01";
    world->LoadObstacles({door, barricade});
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    // Two units go in, but one entry comes out: the door is listed in AreaObstacles and the
    // barricade is not. That is why the barricade is looked up by its node name further down.
    ASSERT_EQ(world->AreaObstacles.size(), 1u);
    engine::Node* placed = world->AreaObstacles[0].Get();
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(placed->GetComponent<Door>(), nullptr);
    auto* clips = placed->GetComponent<engine::Animation>();
    ASSERT_NE(clips, nullptr);
    EXPECT_FALSE(clips->IsPlaying()) << "a door stands closed until its wave is cleared";

    EventDispatcher::TriggerEvent(Texts::EventOpenDoor, 4);
    EXPECT_TRUE(clips->IsPlaying("OpenDoor"));
    // The steps give the opening clip time to move the leaf. The check reads the leaf's local x,
    // so it holds wherever the door itself was placed.
    Step(70);
    EXPECT_GT(placed->Find("Leaf")->LocalPosition().x, 2.0f) << "the leaf slid aside";
    EventDispatcher::TriggerEvent(Texts::EventOnTrigger, 9);
    EXPECT_TRUE(clips->IsPlaying("CloseDoor"));

    // An instantiated template carries "(Clone)" after its name, so a search for the bare name
    // would not find it.
    engine::Node* block = engine::SceneManager::Current()->FindNode("Barricade_01(Clone)");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Layer(), 0);
    auto* solid = block->GetComponent<engine::BoxCollider>();
    ASSERT_NE(solid, nullptr);
    EXPECT_FALSE(solid->IsTrigger());
}

// --- the first-area test hook ------------------------------------------------------------------------

TEST_F(SceneMechanismsTest, TheAreaHookSplitsTheTextAtItsFirstFOrClearsTheOverride) {
    struct Case {
        const char* text;
        bool assigned;
        const char* area;
        const char* zones;
    };
    // In "ab12f3" the text is raised to capitals and cut before the F, giving "AB12" and "F3". In
    // "A2F1F2" only the first F cuts, so "F1F2" stays whole. "F3" has nothing before its F and
    // "AB12" has no F at all, so both clear the override, as does the empty text.
    const Case cases[] = {
        {"ab12f3", true, "AB12", "F3"},
        {"A2F1F2", true, "A2", "F1F2"},
        {"F3", false, "", ""},
        {"AB12", false, "", ""},
        {"", false, "", ""},
    };
    TestBattleArea* hook = engine::Node::Create("Hook")->AddComponent<TestBattleArea>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The flag starts as the opposite of what is expected, so a hook that left it alone would
        // fail in every case. The "old" texts do the same for the two parts.
        world->AssignFirstArea = !c.assigned;
        world->AssignAreaA = "old";
        world->AssignAreaF = "old";
        // The method is reached by its name as text, so renaming it would still compile and only
        // show up when this test runs.
        hook->GetNode()->SendMessage("OnBattleAreaChanged", std::string(c.text));
        EXPECT_EQ(world->AssignFirstArea, c.assigned);
        if (c.assigned) {
            EXPECT_EQ(world->AssignAreaA, c.area);
            EXPECT_EQ(world->AssignAreaF, c.zones);
        }
    }
}

// --- the elevator ------------------------------------------------------------------------------------

TEST_F(SceneMechanismsTest, TheElevatorKnowsWhereThePlayerCameFrom) {
    engine::Node* cab = engine::Node::Create("Elevator");
    engine::Animation* doors = Clips(cab, {"Elevator_Doors_Open", "Elevator_Doors_Close"});
    auto* elevator = cab->AddComponent<ElevatorController>();
    // The two volumes get no colliders here. The test calls their enter, stay and exit methods by
    // hand, which fixes the order of the calls exactly.
    auto* in = engine::Node::Create("In", cab)->AddComponent<ElevatorInTrigger>();
    auto* out = engine::Node::Create("Out", cab)->AddComponent<ElevatorOutTrigger>();
    in->Controller = elevator;
    out->Controller = elevator;
    Step();
    engine::Collider& hero = PlayerCollider();
    engine::Collider& crate =
        *Box("Crate", glm::vec3(0.0f, 0.0f, -30.0f), false, true)->GetComponent<engine::Collider>();

    // Found in the cab first: the doors open; then out through the landing: both flags cleared.
    out->OnTriggerEnter(crate);
    in->OnTriggerEnter(crate);
    EXPECT_FALSE(elevator->isFromOut || elevator->isFromIn) << "only the player counts";
    // With neither flag set, entering the cab counts as having been there already: isFromIn is set
    // and the doors open. While it is set, entering the landing does not set isFromOut, and
    // leaving the landing then clears both.
    in->OnTriggerEnter(hero);
    EXPECT_TRUE(elevator->isFromIn);
    EXPECT_TRUE(doors->IsPlaying("Elevator_Doors_Open"));
    in->OnTriggerExit(hero);
    out->OnTriggerEnter(hero);
    EXPECT_FALSE(elevator->isFromOut) << "coming from the cab is not coming from the landing";
    out->OnTriggerExit(hero);
    EXPECT_FALSE(elevator->isFromOut);
    EXPECT_FALSE(elevator->isFromIn);

    // From the landing into the cab: a ride, the doors close and then open again.
    doors->Stop();
    out->OnTriggerStay(hero);  // found on the landing without having been seen entering it
    EXPECT_TRUE(elevator->isFromOut);
    EXPECT_TRUE(out->isStay);
    // The same call takes the other path now, because isFromOut is set: it starts a ride, clears
    // that flag and closes the doors. Unlike the first entry it leaves isFromIn false, so the stay
    // call that follows meets two cleared flags and must still not count as a new arrival.
    in->OnTriggerEnter(hero);
    EXPECT_FALSE(elevator->isFromOut);
    EXPECT_FALSE(elevator->isFromIn);
    EXPECT_TRUE(doors->IsPlaying("Elevator_Doors_Close"));
    EXPECT_FALSE(doors->IsPlaying("Elevator_Doors_Open"));
    in->OnTriggerStay(hero);  // already inside: no second ride
    Step(40);                 // past the 0.5 s closing clip
    EXPECT_TRUE(doors->IsPlaying("Elevator_Doors_Open"));
    EXPECT_FALSE(doors->IsPlaying("Elevator_Doors_Close"));
}

// --- kill volumes and camera switchers ---------------------------------------------------------------

TEST_F(SceneMechanismsTest, AKillVolumeKillsAnyCharacterOnTheCharacterLayer) {
    const int characterLayer = Layers::Get().CharacterLayer;
    Actor* hero = Spawn(0, true);
    Actor* mate = Spawn(0);
    Actor* enemy = Spawn(2);
    Actor* offLayer = Spawn(2);
    // The enemy and offLayer are spawned alike and differ only in their layer, so the layer alone
    // explains why one dies and the other lives.
    for (Actor* actor : {hero, mate, enemy}) actor->GetNode()->SetLayer(characterLayer);
    offLayer->GetNode()->SetLayer(0);
    // No step runs in this test, so the volume's place plays no part. What happens comes from the
    // calls made by hand.
    Shrink* shrink = Box("Shrink", glm::vec3(0.0f, -40.0f, 0.0f), true, false)->AddComponent<Shrink>();

    shrink->OnTriggerEnter(*hero->GetNode()->GetComponent<engine::Collider>());
    // Only the collider and the node are filled in, and the rest of the collision keeps its
    // defaults. This covers the solid contact path, while the other actors go through the trigger
    // path.
    engine::Collision touch;
    touch.collider = mate->GetNode()->GetComponent<engine::Collider>();
    touch.node = mate->GetNode();
    shrink->OnCollisionEnter(touch);
    shrink->OnTriggerEnter(*enemy->GetNode()->GetComponent<engine::Collider>());
    shrink->OnTriggerEnter(*offLayer->GetNode()->GetComponent<engine::Collider>());
    shrink->OnTriggerEnter(PlayerCollider());  // tagged, but no character
    EXPECT_FALSE(hero->IsAlive()) << "the player dies like any enemy";
    EXPECT_FALSE(mate->IsAlive());
    EXPECT_FALSE(enemy->IsAlive());
    EXPECT_TRUE(offLayer->IsAlive());
}

TEST_F(SceneMechanismsTest, ACameraSwitcherTurnsTheCameraToItsYawForThePlayerOnceAndSwitchesOff) {
    engine::Node* rig = engine::TemplateLibrary::Instantiate("ScenePrefabs/SceneCamera");
    ASSERT_NE(rig, nullptr);
    world->CurrentCamera = rig->GetComponent<ThirdPersonCamera>();
    ASSERT_NE(world->CurrentCamera.Get(), nullptr);
    // A start of 10 differs from the switcher's 135, so both outcomes can be told apart: untouched
    // for the mate, turned for the player.
    world->CurrentCamera->HorizontalTarget = 10.0f;
    Actor* hero = Spawn(0, true);
    Actor* mate = Spawn(0);
    engine::Node* volume = Box("Switcher", glm::vec3(0.0f, -60.0f, 0.0f), true, false);
    volume->SetRotation(engine::Quat::Euler(glm::vec3(0.0f, 135.0f, 0.0f)));
    CameraSwitcher* switcher = volume->AddComponent<CameraSwitcher>();

    switcher->OnTriggerEnter(*mate->GetNode()->GetComponent<engine::Collider>());
    EXPECT_FLOAT_EQ(world->CurrentCamera->HorizontalTarget, 10.0f);
    EXPECT_TRUE(switcher->Enabled());
    switcher->OnTriggerEnter(*hero->GetNode()->GetComponent<engine::Collider>());
    // The yaw was stored as a quaternion and is turned back into degrees, so it is compared with a
    // tolerance, whereas the untouched 10 above is compared as it was set.
    EXPECT_NEAR(world->CurrentCamera->HorizontalTarget, 135.0f, 1e-3f);
    EXPECT_FALSE(switcher->Enabled());
}

// --- exploding chunks --------------------------------------------------------------------------------

/// An exploder at the origin with chunks (sphere, dynamic body) at the offsets, owned by the actor.
ObjectChunkExploder* Exploder(Actor* owner, const std::vector<glm::vec3>& offsets, float summonTime) {
    engine::Node* root = engine::Node::Create("Statue");
    for (size_t i = 0; i < offsets.size(); ++i) {
        engine::Node* piece = engine::Node::Create("Chunk" + std::to_string(i), root);
        // The root stands at the origin, so these local offsets are world positions too.
        piece->SetLocalPosition(offsets[i]);
        piece->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
        piece->AddComponent<engine::RigidBody>();
        ObjectChunk* chunk = piece->AddComponent<ObjectChunk>();
        chunk->SummonTime = summonTime;
        chunk->SummonActorId = kSummonRecord;
    }
    // The exploder comes after its chunks. The tests read ListObjectChunks right after this
    // function returns, without a step and without filling it themselves, so the pieces have to be
    // there when the component is added.
    auto* exploder = root->AddComponent<ObjectChunkExploder>();
    // The owner is set on the exploder only. The chunks receive it when Explode throws them, which
    // the first explosion test checks.
    exploder->Owner = owner;
    return exploder;
}

/// The queue entries of the summon record.
std::vector<EnemySpawnQueueInfo> Summons(const EnemySpawner& spawner) {
    std::vector<EnemySpawnQueueInfo> found;
    for (const auto& entry : spawner.waitToSpawned)
        if (entry.ActorName == kSummonRecord) found.push_back(entry);
    return found;
}

TEST_F(SceneMechanismsTest, ExplodingTwiceThrowsTheChunksOnceAndEachSummonsForTheOwnerWhenItsTimeIsUp) {
    EnemySpawner* spawner = Spawner();
    Actor* boss = Spawn(2);
    // With the blast at height 29, the first chunk is 1 unit straight above it and the second
    // about 2.24 units away (2 across, 1 up). Both summon after half a second.
    ObjectChunkExploder* exploder = Exploder(boss, {{0.0f, 30.0f, 0.0f}, {2.0f, 30.0f, 0.0f}}, 0.5f);
    exploder->ExplosionForce = 600.0f;  // a step's worth of lift well above gravity's
    ASSERT_EQ(exploder->ListObjectChunks.size(), 2u);
    std::vector<engine::Handle<engine::Node>> pieces;
    std::vector<glm::vec3> before;
    for (const auto& chunk : exploder->ListObjectChunks) {
        // The chunks destroy themselves when their time is up, so they are kept as handles that
        // can be asked for null afterwards.
        pieces.emplace_back(chunk->GetNode());
        before.push_back(chunk->GetNode()->Position());
    }

    exploder->Explode(0.0f, 29.0f, 0.0f);
    std::vector<glm::vec3> thrown;
    for (size_t i = 0; i < pieces.size(); ++i) {
        engine::Node* piece = pieces[i].Get();
        EXPECT_EQ(piece->Parent(), nullptr) << "a thrown chunk leaves the object";
        // Throwing may shift a chunk at once, by no more than 1 unit from where it hung. The small
        // addition allows for rounding.
        EXPECT_LE(glm::length(piece->Position() - before[i]), 1.0f + 1e-4f);
        EXPECT_EQ(piece->GetComponent<ObjectChunk>()->Owner.Get(), boss);
        thrown.push_back(piece->Position());
    }
    // No step lies between the two calls, so nothing but a second throw could move the chunks, and
    // the positions can be compared exactly.
    exploder->Explode(0.0f, 29.0f, 0.0f);
    for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i]->Position(), thrown[i]);
    EXPECT_TRUE(exploder->m_bExploded);

    // The blast's push becomes velocity only when physics steps, so the velocity is read after one
    // step.
    Step();
    const float upward = pieces[0]->GetComponent<engine::RigidBody>()->Velocity().y;
    EXPECT_GT(upward, 0.0f) << "the blast below lifts the chunk";
    Step(25);  // 26 frames: before the half second
    EXPECT_TRUE(Summons(*spawner).empty());
    // That makes 36 frames in all. For the summons to be absent at 26 frames and present at 36, a
    // frame has to last between about 13.9 and 19.2 ms. Changing the step length means recounting
    // these numbers.
    Step(10);
    EXPECT_EQ(pieces[0].Get(), nullptr);
    EXPECT_EQ(pieces[1].Get(), nullptr);
    ASSERT_EQ(Summons(*spawner).size(), 2u) << "one summon a chunk, queued as enemies of the owner's group";
}

TEST_F(SceneMechanismsTest, AChunkIsDestroyedAtOnceOnlyByCollidersOnLayerTwoAndUp) {
    struct Case {
        int layer;
        bool destroyedOnContact;
    };
    const Case cases[] = {{0, false}, {1, false}, {2, true}, {Layers::Get().GroundLayer, true}};
    // A mask of 0 contains no layer, so the cases below would say nothing about the rule.
    ASSERT_NE(Layers::Get().SceneLayerMasks, 0);
    EnemySpawner* spawner = Spawner();
    Actor* boss = Spawn(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        // The cases share one spawner, so an entry left from the case before would spoil the count
        // of one.
        spawner->waitToSpawned.clear();
        engine::Node* floor = Box("Floor", glm::vec3(0.0f, -101.0f, 0.0f), false, false);
        // The floor's top is at -101 + 0.5 = -100.5, 3 units below the chunk's centre, and a throw
        // shifts that by up to 1. At worst the sphere of radius 0.25 falls 3.75 units, which takes
        // about 0.87 s at 9.81 m/s². The 20 unit width keeps a sideways shift from missing the
        // floor.
        floor->GetComponent<engine::BoxCollider>()->SetSize(glm::vec3(20.0f, 1.0f, 20.0f));
        floor->SetLayer(c.layer);
        // Dropped from 2 to 4 units above the floor's top, the blast out of reach.
        ObjectChunkExploder* exploder = Exploder(boss, {{0.0f, -97.5f, 0.0f}}, 1.5f);
        engine::Handle<engine::Node> piece = exploder->ListObjectChunks[0]->GetNode();
        exploder->Explode(0.0f, -300.0f, 0.0f);
        // This ends before the chunk's 1.5 s are up, so a chunk that is gone by now was destroyed
        // by the contact and not by its timer.
        Step(60);  // contact within 0.9 s
        if (c.destroyedOnContact) {
            EXPECT_EQ(piece.Get(), nullptr);
            ASSERT_EQ(Summons(*spawner).size(), 1u);
            // The chunk starts at -97.5 and a throw lowers it to -98.5 at most, so a height under
            // -99 can't be its starting place. Resting on the floor its centre is near -100.25.
            EXPECT_LT(Summons(*spawner)[0].Position.y, -99.0f) << "summoned where the chunk struck";
        } else {
            ASSERT_NE(piece.Get(), nullptr);
            EXPECT_TRUE(Summons(*spawner).empty());
            Step(40);  // past its 1.5 s
            EXPECT_EQ(piece.Get(), nullptr);
            EXPECT_EQ(Summons(*spawner).size(), 1u);
        }
        // Floor and exploder go before the next case, which puts a floor on another layer in the
        // same spot. Two floors there would blur which layer the chunk touched.
        engine::Object::Destroy(floor);
        engine::Object::Destroy(exploder->GetNode());
        Step();
    }
}

TEST_F(SceneMechanismsTest, ChunksDestroyedWhileTheBattleIsTornDownOrTheirSceneUnloadsSummonNothing) {
    // Summons is the control case: the same destruction in a running battle does queue an entry.
    // Without it, the zeros of the other three endings could come from a setup that never summons.
    enum class Ending { Summons, BattleLeft, WorldTornDown, SceneUnloaded };
    const Ending endings[] = {Ending::Summons, Ending::BattleLeft, Ending::WorldTornDown,
                              Ending::SceneUnloaded};
    EnemySpawner* spawner = Spawner();
    Actor* boss = Spawn(2);
    engine::SceneManager& scenes = *engine::SceneManager::Current();
    engine::Scene* home = scenes.ActiveScene();
    for (Ending ending : endings) {
        SCOPED_TRACE(static_cast<int>(ending));
        // Two of the endings switch one of these off, so both are switched on again before each
        // case.
        SetBattleRunning(true);
        world->playStarted = true;
        spawner->waitToSpawned.clear();
        engine::Scene* level = scenes.CreateScene("Level" + std::to_string(static_cast<int>(ending)));
        // New nodes go into the active scene, so the level is made active just while the exploder
        // is built. The thrown chunk has no parent any more, yet it still belongs to the level and
        // goes when that is unloaded.
        scenes.SetActiveScene(level);
        // Ten seconds are far beyond the two steps of a case, so the timer can't be what summons.
        ObjectChunkExploder* exploder = Exploder(boss, {{0.0f, 50.0f, 0.0f}}, 10.0f);
        scenes.SetActiveScene(home);
        exploder->Explode(0.0f, 0.0f, 0.0f);
        engine::Handle<engine::Node> piece = exploder->ListObjectChunks[0]->GetNode();
        engine::LogCapture log;
        switch (ending) {
            case Ending::Summons:
                engine::Object::Destroy(piece.Get());
                break;
            case Ending::BattleLeft:
                SetBattleRunning(false);
                engine::Object::Destroy(piece.Get());
                break;
            case Ending::WorldTornDown:
                world->playStarted = false;  // the first thing the world's teardown does
                engine::Object::Destroy(piece.Get());
                break;
            // Nothing is destroyed here: the chunk is still alive when UnloadScene below takes it
            // away with its scene.
            case Ending::SceneUnloaded:
                break;
        }
        // The step carries out the destruction asked for above while the level is still loaded, so
        // that the first three endings are not mistaken for an unload.
        Step();
        ASSERT_TRUE(scenes.UnloadScene(level));
        Step();
        EXPECT_EQ(piece.Get(), nullptr);
        EXPECT_EQ(Summons(*spawner).size(), ending == Ending::Summons ? 1u : 0u);
        EXPECT_FALSE(log.Contains("SpawnActor"));
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    }
}

}  // namespace
}  // namespace game::test
