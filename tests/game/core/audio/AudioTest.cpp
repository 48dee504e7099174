/*
 * Tests the sound services on a frame loop stepped by hand: repeated clips and music, effect
 * channels, distance loudness, pooled world sounds and the single music object. Clip lengths come
 * from a manifest written to a temporary folder, so timing can be checked by counting frames
 * without real audio files. A typical test plays a clip, steps past its length, then looks at the
 * counters and the child nodes. Switches and settings are static, so the fixture restores them
 * between tests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioSource.h"
#include "engine/resource/Resources.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "game/core/MenuSettings.h"
#include "game/core/audio/AudioController.h"
#include "game/core/audio/AudioManager.h"
#include "game/core/audio/BGMusic.h"
#include "game/core/audio/SoundFxManager.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// A 60 fps frame loop and an assets root declaring a half-second click, an effect and a music clip.
class AudioServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first: the nodes, scenes and time used by the tests belong to the current
        // loop.
        loop_.MakeCurrent();
        // Process id and test name keep tests running at the same time out of each other's
        // folders.
        root_ = fs::temp_directory_path() / ("redoubt-game-audio-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        // The unnamed stream is closed at the end of this statement, so the manifest is complete
        // on disk before SetRoot is given the folder.
        std::ofstream(root_ / "ResourceManifest.json") << R"({"clips": {
            "Sounds/click": {"length": 0.5}, "Sounds/hit.wav": {"length": 1}, "Music/menu": {"length": 4},
            "Sounds/tick": {"length": 0}, "Sounds/shot": {"length": 0.3}}})";
        engine::Resources::SetRoot(root_);
        MenuSettings::Reset();
        // Both switches are static and are changed by the effect test, which does not put them
        // back; they start afresh here.
        SoundFxManager::battleSoundsEnabled = nullptr;
        SoundFxManager::IsFxOn = true;
    }
    void TearDown() override {
        MenuSettings::Reset();
        // The pause test leaves the scale at zero, which would freeze game time for the tests
        // after it.
        engine::Time::SetTimeScale(1.0f);
        fs::remove_all(root_);
    }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) loop_.Step();
    }
    template <typename T>
    T* Make(const char* name) {
        return engine::Node::Create(name)->AddComponent<T>();
    }
    static int Children(engine::Node* node, const std::string& name) {
        int count = 0;
        for (int i = 0; i < node->ChildCount(); ++i) count += node->GetChild(i)->Name() == name;
        return count;
    }

    engine::FrameLoop loop_;
    fs::path root_;
};

TEST_F(AudioServiceTest, RepeatsPlayOneClipLengthApartAndCountUntilTheirEnd) {
    auto* audio = Make<AudioController>("Audio");
    ASSERT_EQ(AudioController::Instance(), audio);
    // Three plays of a 0.5 second clip end near frames 30, 60 and 90. The timeline samples about
    // 15 frames away from each end, so being off by a frame does not matter. The repeats share one
    // sound object, which is gone once the last has ended.
    audio->SoundPlay("Sounds/click", 1.0f, 3);
    // (frames into the run, plays in progress, sound objects alive)
    const std::vector<std::tuple<int, int, int>> timeline = {
        {0, 3, 1}, {15, 3, 1}, {45, 2, 1}, {75, 1, 1}, {105, 0, 0}};
    int frame = 0;
    for (auto [at, inProgress, objects] : timeline) {
        Steps(at - frame);
        frame = at;
        EXPECT_EQ(audio->AudioDictionary["Sounds/click"], inProgress) << "frame " << at;
        EXPECT_EQ(Children(audio->GetNode(), "SoundClip"), objects) << "frame " << at;
    }
}

TEST_F(AudioServiceTest, PlaysOfOnePathAreCappedAndTheVoiceSwitchSilencesThem) {
    auto* audio = Make<AudioController>("Audio");
    for (int i = 0; i < 21; ++i) audio->SoundPlay("Sounds/click", 1.0f, 1);
    // The twenty-first play of the same path in progress is dropped: it adds neither an object nor
    // a count.
    EXPECT_EQ(Children(audio->GetNode(), "SoundClip"), 20);
    EXPECT_EQ(audio->AudioDictionary["Sounds/click"], 20);
    audio->SoundPlay("Sounds/none", 1.0f, 1);
    // A path missing from the manifest must leave the count at zero, or failed plays would use up
    // the cap of 20.
    EXPECT_EQ(audio->AudioDictionary["Sounds/none"], 0);

    Steps(31);
    EXPECT_EQ(audio->AudioDictionary["Sounds/click"], 0);
    MenuSettings::enableVoice = [] { return false; };
    audio->SoundPlay("Sounds/click", 1.0f, 3);
    EXPECT_EQ(audio->AudioDictionary["Sounds/click"], 0);
    Steps(1);
    EXPECT_EQ(Children(audio->GetNode(), "SoundClip"), 0);
}

TEST_F(AudioServiceTest, SoundsPlayedWhilePausedFinishAndReleaseTheirObjects) {
    auto* audio = Make<AudioController>("Audio");
    // Game time now stands still, so the two half-second plays can only finish if they are timed
    // by unscaled time. They need 60 frames, and 71 are stepped in all.
    engine::Time::SetTimeScale(0.0f);
    audio->SoundPlay("Sounds/click", 1.0f, 2);
    Steps(1);
    ASSERT_EQ(Children(audio->GetNode(), "SoundClip"), 1);
    EXPECT_TRUE(audio->GetNode()->GetChild(0)->GetComponent<engine::AudioSource>()->IsPlaying());
    Steps(70);
    EXPECT_EQ(Children(audio->GetNode(), "SoundClip"), 0);
    EXPECT_EQ(audio->AudioDictionary["Sounds/click"], 0);
}

TEST_F(AudioServiceTest, OneMusicSourceAtATimeAndAnUnknownPathOnlyStopsIt) {
    auto* audio = Make<AudioController>("Audio");
    audio->BGMPlay("Music/menu", 1.0f);
    // Replaces the first music rather than joining it: one "LoopSound" is left, with the volume of
    // this second call.
    audio->BGMPlay("Music/menu", 0.5f);
    Steps(1);
    ASSERT_TRUE(audio->BGMAudioSource);
    EXPECT_EQ(Children(audio->GetNode(), "LoopSound"), 1);
    EXPECT_TRUE(audio->BGMAudioSource->Loop());
    EXPECT_FLOAT_EQ(audio->BGMAudioSource->Volume(), 0.5f);
    audio->BGMPause();
    EXPECT_TRUE(audio->BGMAudioSource->IsPaused());
    audio->BGMReplay();
    EXPECT_TRUE(audio->BGMAudioSource->IsPlaying());

    audio->BGMPlay("Music/none", 1.0f);
    Steps(1);
    // The member tests false once its source is destroyed, which is why the volume call below
    // finds nothing to change.
    EXPECT_FALSE(audio->BGMAudioSource);
    EXPECT_EQ(audio->GetNode()->ChildCount(), 0);
    audio->BGMSetVolume(1.0f);  // no source: nothing to do

    // A second controller gives way to the first.
    Make<AudioController>("Audio2");
    Steps(1);
    EXPECT_EQ(AudioController::Instance(), audio);
    EXPECT_EQ(engine::SceneManager::Current()->FindNode("Audio2"), nullptr);
}

TEST_F(AudioServiceTest, EffectChannelsDropTheNinthSoundAndHonourTheSwitches) {
    auto* fx = Make<SoundFxManager>("Fx");
    ASSERT_EQ(fx->channels.size(), 8u);
    auto first = fx->PlaySound("Sounds/hit");  // ".wav" appended: the manifest's "Sounds/hit.wav"
    ASSERT_TRUE(first && first->clip);
    EXPECT_EQ(first->clipName, "Sounds/hit.wav");
    EXPECT_EQ(fx->PlaySound("Sounds/hit"), first);  // cached
    // The two plays by name took two of the eight channels and this loop fills the other six, so
    // the next play finds none free and returns null.
    for (int i = 2; i < 8; ++i) EXPECT_NE(fx->PlaySound(first.get()), nullptr) << i;
    EXPECT_EQ(fx->PlaySound(first.get()), nullptr);

    // Frees one channel, so the null that follows is due to the switch and not to full channels.
    // The later play by pointer uses this same free channel.
    EXPECT_TRUE(fx->StopSound(first.get()));
    SoundFxManager::IsFxOn = false;
    EXPECT_EQ(fx->PlaySound(first.get()), nullptr);
    SoundFxManager::IsFxOn = true;
    SoundFxManager::battleSoundsEnabled = [] { return false; };
    EXPECT_EQ(fx->PlaySound("Sounds/hit"), nullptr);
    EXPECT_NE(fx->PlaySound(first.get()), nullptr);  // only sounds by name follow the battle's switch
    EXPECT_EQ(fx->PlaySound(std::string()), nullptr);
}

TEST(SoundDistanceTest, LoudnessFallsWithGroundDistance) {
    // A point on the ground: its second number is compared with a sound's z, not with its height
    // y.
    SoundFxManager::soundCentre = {0.0f, 0.0f};
    // A height of 50 changes nothing for the second case, which is 6 units away on the ground. The
    // fourth is 20 away (144 + 256 = 400) and already silent, and the last shows that loudness
    // does not drop below zero.
    const std::vector<std::pair<glm::vec3, float>> cases = {
        {{0, 0, 0}, 1.0f}, {{6, 50, 0}, 1.0f}, {{0, 0, 10}, 0.75f}, {{12, 0, 16}, 0.0f}, {{0, 0, -30}, 0.0f}};
    for (auto [origin, expected] : cases)
        EXPECT_NEAR(SoundFxManager::GetSoundDistanceMultiplier(origin), expected, 1e-6f) << origin.z;
}

TEST_F(AudioServiceTest, WorldSoundSourcesAreReusedAndCleanedUp) {
    Make<AudioManager>("AudioManager");
    engine::AudioClipPtr hit = engine::AudioClip::Load("Sounds/hit.wav");
    AudioManager::PlayClipAtPoint(hit, {1, 2, 3}, 0.8f);
    AudioManager::PlayClipAtPoint(hit, {4, 5, 6}, 0.8f);
    engine::Node* root = AudioManager::audioRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->ChildCount(), 2);
    EXPECT_EQ(root->GetChild(1)->Position(), glm::vec3(4, 5, 6));
    EXPECT_FLOAT_EQ(root->GetChild(0)->GetComponent<engine::AudioSource>()->SpatialBlend(), 1.0f);
    // Count() is the number of idle sources waiting for reuse, not of all sources, so it is zero
    // while both play.
    EXPECT_EQ(AudioManager::Count(), 0);

    // Just over the one second of the clip: both sources go back to the pool, and their nodes are
    // kept but deactivated.
    Steps(62);
    EXPECT_EQ(AudioManager::Count(), 2);
    EXPECT_FALSE(root->GetChild(0)->ActiveSelf());
    AudioManager::PlayClipAtPoint(hit, {0, 0, 0}, 1.0f);
    EXPECT_EQ(root->ChildCount(), 2);  // an idle source was taken again
    EXPECT_EQ(AudioManager::Count(), 1);

    AudioManager::CleanupAudioSources();
    Steps(1);
    EXPECT_EQ(AudioManager::Count(), 0);
    EXPECT_EQ(root->ChildCount(), 0);  // the playing one too: it would never be reused or destroyed
}

// Waits game seconds in a routine and notes the frame it went on in: what a played source's return
// is held to.
class SecondsWait : public engine::ComponentOf<SecondsWait> {
public:
    // Stays -1 while the wait runs; the test below loops on that.
    int64_t endedIn = -1;
    void Begin(float seconds) { StartRoutine(Run(seconds)); }

private:
    engine::Routine Run(float seconds) {
        co_await engine::WaitSeconds(seconds);
        endedIn = engine::Time::FrameCount();
    }
};

TEST_F(AudioServiceTest, AWorldSoundsSourceReturnsInTheFrameAWaitOfItsClipsLengthEnds) {
    Make<AudioManager>("AudioManager");
    Steps(3);
    for (const char* path : {"Sounds/tick", "Sounds/shot", "Sounds/click", "Sounds/hit.wav", "Music/menu"}) {
        SCOPED_TRACE(path);
        engine::AudioClipPtr clip = engine::AudioClip::Load(path);
        ASSERT_NE(clip, nullptr);
        // Zero on the first pass and one afterwards, since every pass reuses the source made by
        // the first.
        const int idle = AudioManager::Count();
        AudioManager::PlayClipAtPoint(clip, {0, 0, 0}, 1.0f);
        auto* wait = Make<SecondsWait>("Wait");
        wait->Begin(clip->Length());
        // The pool holds a single source throughout this test, so the first one found is the one
        // now playing.
        engine::AudioSource* source =
            AudioManager::audioRoot()->GetComponentInChildren<engine::AudioSource>();
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(source->IsPlaying());
        EXPECT_EQ(AudioManager::Count(), idle - (idle > 0 ? 1 : 0));
        // The longest clip, four seconds, takes about 240 frames; the limit of 300 keeps a wait
        // that never ends from hanging the test.
        for (int frame = 0; frame < 300 && wait->endedIn < 0; ++frame) {
            // Checked before each step, so the source has to stay active up to the very frame in
            // which the wait ends; returning one frame early fails here.
            EXPECT_TRUE(source->GetNode()->ActiveSelf()) << "back before its clip has played";
            EXPECT_EQ(AudioManager::PlayingCount(), 1);
            Steps(1);
        }
        ASSERT_GE(wait->endedIn, 0);
        EXPECT_EQ(AudioManager::PlayingCount(), 0) << "back in the frame the wait ends";
        EXPECT_FALSE(source->GetNode()->ActiveSelf());
        EXPECT_FALSE(source->IsPlaying());
        // The first pass goes from no idle source to one; later passes get back the one they took.
        EXPECT_EQ(AudioManager::Count(), std::max(idle, 1));
        engine::Object::Destroy(wait->GetNode());
    }
}

// Plays a clip of no length from its Update once.
class PlayOnUpdate : public engine::ComponentOf<PlayOnUpdate> {
public:
    engine::AudioClipPtr clip;
    void Update() override {
        if (clip) AudioManager::PlayClipAtPoint(clip, {0, 0, 0}, 1.0f);
        // Cleared after use so that the next Update does not start the sound again.
        clip = nullptr;
    }
};

TEST_F(AudioServiceTest, ASoundStartedEarlierInAFrameThanTheManagersTurnIsBackOnlyTheNextFrame) {
    auto* player = Make<PlayOnUpdate>("Player");  // updated before the manager
    Make<AudioManager>("AudioManager");
    Steps(1);
    player->clip = engine::AudioClip::Load("Sounds/tick");
    Steps(1);
    // Even a clip of length zero lasts past the manager's turn in the frame that started it, so it
    // still counts as playing here and is returned by the next step.
    EXPECT_EQ(AudioManager::PlayingCount(), 1);
    Steps(1);
    EXPECT_EQ(AudioManager::PlayingCount(), 0);
    EXPECT_EQ(AudioManager::Count(), 1);
}

TEST_F(AudioServiceTest, ManySoundsOfAFrameEachReturnAfterTheirOwnClipOldestFirst) {
    Make<AudioManager>("AudioManager");
    Steps(1);
    engine::AudioClipPtr shortClip = engine::AudioClip::Load("Sounds/click");
    engine::AudioClipPtr longClip = engine::AudioClip::Load("Sounds/hit.wav");
    // Even numbers get the half-second clip and odd ones the one-second clip, 50 of each, so child
    // i tells which clip it played.
    for (int i = 0; i < 100; ++i)
        AudioManager::PlayClipAtPoint(i % 2 ? longClip : shortClip, {static_cast<float>(i), 0, 0}, 1.0f);
    engine::Node* root = AudioManager::audioRoot();
    ASSERT_EQ(root->ChildCount(), 100);
    EXPECT_EQ(AudioManager::PlayingCount(), 100);

    // 35 frames are about 0.58 seconds. The 30 more below make 65, past the long clips' 60.
    Steps(35);  // past half a second: the short clips have played
    EXPECT_EQ(AudioManager::Count(), 50);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(root->GetChild(i)->ActiveSelf(), i % 2 == 1) << "source " << i;
    Steps(30);
    EXPECT_EQ(AudioManager::Count(), 100);
    EXPECT_EQ(AudioManager::PlayingCount(), 0);

    // Sources are handed out again in the order they came back: the short ones first, as they started.
    AudioManager::PlayClipAtPoint(shortClip, {-1, 0, 0}, 1.0f);
    AudioManager::PlayClipAtPoint(shortClip, {-2, 0, 0}, 1.0f);
    // Children 0 and 2 were the first two short clips started, hence the first two returned and
    // the first two taken again.
    EXPECT_EQ(root->GetChild(0)->Position(), glm::vec3(-1, 0, 0));
    EXPECT_EQ(root->GetChild(2)->Position(), glm::vec3(-2, 0, 0));
    // With the two plays above this makes 100, which uses up the pool exactly without creating a
    // source.
    for (int i = 0; i < 98; ++i) AudioManager::PlayClipAtPoint(longClip, {0, 0, 0}, 1.0f);
    EXPECT_EQ(root->ChildCount(), 100) << "the pool covers a frame as large as the last";
    EXPECT_EQ(AudioManager::Count(), 0);
}

TEST_F(AudioServiceTest, ASourceDestroyedFromOutsideIsDroppedPlayingOrIdle) {
    Make<AudioManager>("AudioManager");
    Steps(1);
    engine::AudioClipPtr clip = engine::AudioClip::Load("Sounds/click");
    for (int i = 0; i < 3; ++i) AudioManager::PlayClipAtPoint(clip, {0, 0, 0}, 1.0f);
    engine::Node* root = AudioManager::audioRoot();
    // The manager still has this source listed as playing. It must drop the entry without
    // returning it to the pool, which leaves two idle sources from three plays.
    engine::Object::Destroy(root->GetChild(1));  // while it plays
    Steps(40);
    EXPECT_EQ(AudioManager::PlayingCount(), 0);
    EXPECT_EQ(AudioManager::Count(), 2);
    ASSERT_EQ(root->ChildCount(), 2);

    // Now the idle list holds a destroyed source. The next plays have to skip it, reuse the one
    // that is left and create two.
    engine::Object::Destroy(root->GetChild(0));  // while it is idle
    Steps(1);
    for (int i = 0; i < 3; ++i) AudioManager::PlayClipAtPoint(clip, {0, 0, 0}, 1.0f);
    EXPECT_EQ(root->ChildCount(), 3) << "the one idle source left and two new ones";
    EXPECT_EQ(AudioManager::Count(), 0);
    EXPECT_EQ(AudioManager::PlayingCount(), 3);
    for (int i = 0; i < root->ChildCount(); ++i) EXPECT_TRUE(root->GetChild(i)->ActiveSelf());
    Steps(40);
    EXPECT_EQ(AudioManager::Count(), 3);
}

TEST_F(AudioServiceTest, OnlyOneMusicObjectSurvives) {
    for (const char* name : {"MusicA", "MusicB"}) {
        engine::Node* node = engine::Node::Create(name);
        // Set before the component is added, so that whatever it runs on being added already sees
        // the tag.
        node->SetTag("BGMusic");
        node->AddComponent<BGMusic>();
    }
    Steps(1);
    auto survivors = engine::SceneManager::Current()->FindNodesWithTag("BGMusic");
    ASSERT_EQ(survivors.size(), 1u);
    EXPECT_EQ(survivors[0]->Name(), "MusicA");
    // The survivor is moved to the persistent scene, so it is not tied to the scene it was created
    // in.
    EXPECT_EQ(survivors[0]->GetScene(), engine::SceneManager::Current()->PersistentScene());
    engine::Node* later = engine::Node::Create("MusicC");
    later->SetTag("BGMusic");
    later->AddComponent<BGMusic>();
    Steps(1);
    // Compares the nodes themselves, so the latecomer must give way and the first music object
    // must be the one that stays.
    EXPECT_EQ(engine::SceneManager::Current()->FindNodesWithTag("BGMusic"), survivors);
}

}  // namespace
}  // namespace game
