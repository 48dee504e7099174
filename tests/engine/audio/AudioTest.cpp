/*
 * Exercises audio sources by stepping a 60 Hz frame loop an exact number of times and reading back
 * play state, time, volume and lifetime. Each test starts from a fresh assets root on disk, loads
 * clips by manifest path, starts playback and then asserts on both sides of the frame where
 * something should change. Expected times follow from frames / 60, multiplied by the time scale
 * unless a source ignores it. The clip lengths, 0.5 s and 2 s, fix the boundaries at 30 and 120
 * frames at pitch 1.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/resource/Resources.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/template/ComponentRegistry.h"

using engine::AudioClip;
using engine::AudioListener;
using engine::AudioSource;
using engine::LogCapture;
using engine::LogLevel;
using engine::Node;

namespace {

namespace fs = std::filesystem;

/// A current frame loop at 60 frames a second and an assets root whose manifest declares two clips.
class AudioTest : public ::testing::Test {
protected:
    // Runs before each test. The loop is made current before any node or source exists, and the
    // manifest is on disk before the resource system is given the root.
    void SetUp() override {
        loop.MakeCurrent();
        // Process id plus test name keeps test processes running side by side out of each other's
        // directories.
        root_ = fs::temp_directory_path() / ("redoubt-audio-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an interrupted run may have left under the same name; removing a path
        // that does not exist is not an error.
        fs::remove_all(root_);
        fs::create_directories(root_);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before SetRoot is called.
        std::ofstream(root_ / "ResourceManifest.json")
            << R"({"clips": {"Audio/coin": {"length": 0.5}, "Audio/music": {"length": 2}}})";
        engine::Resources::SetRoot(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Advances n frames of 1/60 s each, so Steps(30) is half a second at time scale 1.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) loop.Step();
    }
    /// A source on a new node, not playing on awake.
    AudioSource* NewSource() {
        auto* source = Node::Create("speaker")->AddComponent<AudioSource>();
        // Turned off so that a test's frame count begins at its own Play or PlayOneShot call.
        source->SetPlayOnAwake(false);
        return source;
    }

    engine::FrameLoop loop;
    fs::path root_;
};

}  // namespace

TEST_F(AudioTest, ClipsLoadFromTheManifestOnceAndMissingOnesAreNone) {
    engine::AudioClipPtr coin = AudioClip::Load("Audio/coin");
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->Name(), "coin");
    EXPECT_EQ(coin->Path(), "Audio/coin");
    EXPECT_FLOAT_EQ(coin->Length(), 0.5f);
    EXPECT_EQ(AudioClip::Load("Audio/coin"), coin);  // shared
    LogCapture log;
    EXPECT_FALSE(AudioClip::Load("Audio/none"));
    // A missing clip is an ordinary result, so no error is logged. The count is read before the
    // next load, which leaves open what a refused path may log.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_FALSE(AudioClip::Load("../Audio/coin"));  // leaves the root: refused by the loader
}

// The last frame is length / pitch * 60: 0.5 / 2 * 60 = 15 at double pitch and 0.5 / 0.5 * 60 = 60
// at half pitch. Checking one frame before and then on that frame pins the end exactly.
TEST_F(AudioTest, OneShotEndsAfterItsLengthDividedByItsPitch) {
    struct Case {
        float pitch;
        int lastFrame;  // 0.5 s clip at 60 frames a second
    };
    for (Case c : {Case{1.0f, 30}, Case{2.0f, 15}, Case{0.5f, 60}}) {
        AudioSource* source = NewSource();
        source->SetPitch(c.pitch);
        // The source has no clip of its own, so IsPlaying is true here because of the one-shot
        // alone.
        source->PlayOneShot(AudioClip::Load("Audio/coin"));
        Steps(c.lastFrame - 1);
        EXPECT_TRUE(source->IsPlaying()) << c.pitch;
        Steps(1);
        EXPECT_FALSE(source->IsPlaying()) << c.pitch;
        EXPECT_EQ(source->OneShotCount(), 0);
    }
}

TEST_F(AudioTest, LoopingSourceStaysPlayingAndWrapsItsTime) {
    AudioSource* music = NewSource();
    music->SetClip(AudioClip::Load("Audio/coin"));
    music->SetLoop(true);
    music->Play();
    Steps(40);  // 0.667 s of a 0.5 s clip
    EXPECT_TRUE(music->IsPlaying());
    // 40 / 60 - 0.5 = 1/6 s: the overshoot is carried into the next round, where a plain reset to
    // zero would lose it.
    EXPECT_NEAR(music->Time(), 1.0f / 6.0f, 1e-4f);

    // The same clip without looping ends on frame 30, and its time goes back to zero, not to the
    // clip's length.
    AudioSource* once = NewSource();
    once->SetClip(AudioClip::Load("Audio/coin"));
    once->Play();
    Steps(29);
    EXPECT_TRUE(once->IsPlaying());
    Steps(1);
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_FLOAT_EQ(once->Time(), 0.0f);
}

// Time runs for 12 frames (0.2 s), stands still for 60 paused ones, then runs for 6 more (0.3 s).
TEST_F(AudioTest, PauseHoldsTheTimeAndStopRewinds) {
    AudioSource* source = NewSource();
    source->SetClip(AudioClip::Load("Audio/music"));
    source->Play();
    source->PlayOneShot(AudioClip::Load("Audio/coin"));
    Steps(12);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());
    Steps(60);
    EXPECT_NEAR(source->Time(), 0.2f, 1e-4f);
    // The 0.5 s one-shot would have ended during the 60 paused frames, so its survival shows that
    // Pause holds one-shots as well.
    EXPECT_EQ(source->OneShotCount(), 1);
    source->UnPause();
    Steps(6);
    EXPECT_NEAR(source->Time(), 0.3f, 1e-4f);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    // The one-shot has used only 18 of its 30 frames, so it is Stop that removes it, not its
    // natural end.
    EXPECT_EQ(source->OneShotCount(), 0);
    EXPECT_FLOAT_EQ(source->Time(), 0.0f);
}

TEST_F(AudioTest, AtTimeScaleZeroOnlySourcesThatIgnoreItKeepGoing) {
    AudioSource* game = NewSource();
    AudioSource* menu = NewSource();
    menu->SetIgnoreTimeScale(true);
    for (AudioSource* source : {game, menu}) {
        source->SetClip(AudioClip::Load("Audio/music"));
        source->Play();
    }
    loop.SetTimeScale(0.0f);
    Steps(30);
    EXPECT_FLOAT_EQ(game->Time(), 0.0f);
    EXPECT_NEAR(menu->Time(), 0.5f, 1e-4f);
    // A source frozen by the time scale still counts as playing, unlike a paused one.
    EXPECT_TRUE(game->IsPlaying());
    loop.SetTimeScale(0.5f);
    Steps(30);
    // Continues from 0: 30 frames at half speed give 30 / 60 * 0.5 = 0.25 s.
    EXPECT_NEAR(game->Time(), 0.25f, 1e-4f);
}

// The listener's volume multiplies the source's own: 0.8 * 0.5 = 0.4. While the listener is
// paused, time stands still and the effective volume is 0, and playback then resumes from the same
// time.
TEST_F(AudioTest, ListenerPausesAndScalesEverySource) {
    AudioSource* source = NewSource();
    source->SetClip(AudioClip::Load("Audio/music"));
    source->SetVolume(0.8f);
    source->Play();
    AudioListener::SetVolume(0.5f);
    EXPECT_FLOAT_EQ(source->EffectiveVolume(), 0.4f);
    AudioListener::SetPaused(true);
    Steps(30);
    EXPECT_FLOAT_EQ(source->Time(), 0.0f);
    EXPECT_FLOAT_EQ(source->EffectiveVolume(), 0.0f);
    AudioListener::SetPaused(false);
    Steps(30);
    EXPECT_NEAR(source->Time(), 0.5f, 1e-4f);
    source->SetMute(true);
    EXPECT_FLOAT_EQ(source->EffectiveVolume(), 0.0f);
    EXPECT_TRUE(source->IsPlaying());  // a muted source goes on
}

TEST_F(AudioTest, ClipAtAPointPlaysFromAThreeDimensionalSourceThatGoesWhenDone) {
    AudioSource* source = AudioSource::PlayClipAtPoint(AudioClip::Load("Audio/coin"), {3, 0, 4}, 0.7f);
    ASSERT_TRUE(source);
    // The node is destroyed when the clip ends, after which the raw source pointer must not be
    // used. The handle can still be tested, since it turns false once its node is gone.
    engine::Handle<Node> node = source->GetNode();
    EXPECT_EQ(node->Name(), "One shot audio");
    EXPECT_EQ(node->Position(), glm::vec3(3, 0, 4));
    EXPECT_FLOAT_EQ(source->SpatialBlend(), 1.0f);
    EXPECT_FLOAT_EQ(source->Volume(), 0.7f);
    EXPECT_FALSE(source->Loop());
    Steps(29);
    EXPECT_TRUE(node);
    Steps(1);
    EXPECT_FALSE(node);
    // Without a clip no source is made.
    EXPECT_EQ(AudioSource::PlayClipAtPoint(nullptr, {}, 1.0f), nullptr);
}

// Each row calls a setter and its getter through member pointers. Negative and NaN values warn,
// while values above the maximum are cut back silently. NaN becomes 0 for volume but 1 for pitch.
TEST_F(AudioTest, BadLevelsAreClampedWithAWarning) {
    AudioSource* source = NewSource();
    struct Case {
        void (AudioSource::*set)(float);
        float (AudioSource::*get)() const;
        float given;
        float kept;
        bool warned;
    };
    const Case cases[] = {
        {&AudioSource::SetVolume, &AudioSource::Volume, -0.5f, 0.0f, true},
        {&AudioSource::SetVolume, &AudioSource::Volume, NAN, 0.0f, true},
        {&AudioSource::SetVolume, &AudioSource::Volume, 1.5f, 1.0f, false},
        {&AudioSource::SetPitch, &AudioSource::Pitch, NAN, 1.0f, true},
        {&AudioSource::SetPitch, &AudioSource::Pitch, -2.0f, 0.0f, true},
        {&AudioSource::SetPitch, &AudioSource::Pitch, 7.0f, 3.0f, false},
        {&AudioSource::SetSpatialBlend, &AudioSource::SpatialBlend, 2.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        // A new capture for each row, so warnings from earlier rows are not counted.
        LogCapture log;
        (source->*c.set)(c.given);
        EXPECT_FLOAT_EQ((source->*c.get)(), c.kept) << c.given;
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warned ? 1 : 0) << c.given;
    }
    LogCapture log;
    AudioListener::SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.0f);
    EXPECT_TRUE(log.Contains("Audio listener volume -1 is negative; 0 is used", LogLevel::Warning));
}

TEST_F(AudioTest, TemplateSourcePlaysOnAwakeAndStopsWithItsNode) {
    // Registration comes first, so that the type name in the JSON can be resolved.
    AudioSource::RegisterComponentTypes();
    Node* node = Node::Create("music");
    auto fields = nlohmann::json::parse(R"({"type": "AudioSource", "clip": "Audio/music", "volume": 0.25,
        "loop": true, "spatialBlend": 0.5, "bypassEffects": true, "bypassListenerEffects": true,
        "bypassReverbZones": true, "ignoreTimeScale": true})");
    // The cast gives null if the component was not made or has another type, and the assertion
    // below stops the test before it is used.
    auto* source = dynamic_cast<AudioSource*>(engine::ComponentRegistry::AddFromJson(*node, fields, "test"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Clip(), AudioClip::Load("Audio/music"));
    EXPECT_FLOAT_EQ(source->Volume(), 0.25f);
    EXPECT_TRUE(source->Loop() && source->BypassEffects() && source->BypassListenerEffects() &&
                source->BypassReverbZones() && source->IgnoreTimeScale());
    EXPECT_FLOAT_EQ(source->SpatialBlend(), 0.5f);
    EXPECT_TRUE(source->IsPlaying());  // play on awake
    Steps(6);
    node->SetActive(false);
    EXPECT_FALSE(source->IsPlaying());
    // Six frames had brought the time to 0.1 s, so zero here shows that deactivating the node
    // rewinds as well as stops.
    EXPECT_FLOAT_EQ(source->Time(), 0.0f);
    LogCapture log;
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(log.Contains("Audio source on music cannot play: it is not active and enabled"));
    node->SetActive(true);  // plays on awake again
    EXPECT_TRUE(source->IsPlaying());
    // The node is destroyed while its source is playing. Nothing is asserted afterwards; the steps
    // only have to run without touching the destroyed source.
    engine::Object::Destroy(node);
    Steps(1);
    Steps(1);  // the mixer no longer holds the destroyed source
}
