#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/AudioSource.h"
#include "engine/resource/Resources.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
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
        loop_.MakeCurrent();
        root_ = fs::temp_directory_path() / ("redoubt-game-audio-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        std::ofstream(root_ / "ResourceManifest.json") << R"({"clips": {
            "Sounds/click": {"length": 0.5}, "Sounds/hit.wav": {"length": 1}, "Music/menu": {"length": 4}}})";
        engine::Resources::SetRoot(root_);
        MenuSettings::Reset();
        SoundFxManager::battleSoundsEnabled = nullptr;
        SoundFxManager::IsFxOn = true;
    }
    void TearDown() override {
        MenuSettings::Reset();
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
    EXPECT_EQ(Children(audio->GetNode(), "SoundClip"), 20);
    EXPECT_EQ(audio->AudioDictionary["Sounds/click"], 20);
    audio->SoundPlay("Sounds/none", 1.0f, 1);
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
    for (int i = 2; i < 8; ++i) EXPECT_NE(fx->PlaySound(first.get()), nullptr) << i;
    EXPECT_EQ(fx->PlaySound(first.get()), nullptr);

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
    SoundFxManager::soundCentre = {0.0f, 0.0f};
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
    EXPECT_EQ(AudioManager::Count(), 0);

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

TEST_F(AudioServiceTest, OnlyOneMusicObjectSurvives) {
    for (const char* name : {"MusicA", "MusicB"}) {
        engine::Node* node = engine::Node::Create(name);
        node->SetTag("BGMusic");
        node->AddComponent<BGMusic>();
    }
    Steps(1);
    auto survivors = engine::SceneManager::Current()->FindNodesWithTag("BGMusic");
    ASSERT_EQ(survivors.size(), 1u);
    EXPECT_EQ(survivors[0]->Name(), "MusicA");
    EXPECT_EQ(survivors[0]->GetScene(), engine::SceneManager::Current()->PersistentScene());
    engine::Node* later = engine::Node::Create("MusicC");
    later->SetTag("BGMusic");
    later->AddComponent<BGMusic>();
    Steps(1);
    EXPECT_EQ(engine::SceneManager::Current()->FindNodesWithTag("BGMusic"), survivors);
}

}  // namespace
}  // namespace game
