/*
 * Loads animation data the way a game would, from files under an assets root, and checks what
 * comes out. The fixture makes a temporary root and points Resources at it; the tests write JSON
 * files there before anything asks for them. One test reads a node template that names a
 * controller, a clip and a bone, then plays two copies of it side by side. The other checks the
 * errors for a controller that is absent or malformed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "AnimTestSupport.h"
#include "engine/anim/AnimModule.h"
#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Object.h"
#include "engine/template/NodeReader.h"

using animtest::AnimTest;
using engine::Animation;
using engine::Animator;
using engine::HumanBodyBones;
using engine::Node;

namespace {

/// An assets root of its own in the temporary folder, for the life of the test.
class AnimLoadTest : public AnimTest {
protected:
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's files. Both subfolders are made here because writing a file does not create its
    // folder.
    AnimLoadTest()
        : root_(std::filesystem::temp_directory_path() / ("redoubt-anim-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(root_ / "Controllers");
        std::filesystem::create_directories(root_ / "Anim");
        engine::Resources::SetRoot(root_);
        engine::AnimModule::RegisterComponents();
    }
    // The root is reset first, so Resources does not point at a folder that is being deleted.
    ~AnimLoadTest() override {
        engine::Resources::SetRoot({});
        std::filesystem::remove_all(root_);
    }
    // The stream is a temporary that closes at the end of the statement, so the whole text is on
    // disk before the next line runs.
    void Write(const std::string& path, const std::string& text) { std::ofstream(root_ / path) << text; }

    std::filesystem::path root_;
};

}  // namespace

TEST_F(AnimLoadTest, TemplatesNameTheirControllerClipsAndBonesAndCopiesPlayOnTheirOwn) {
    Write("Controllers/Soldier.json",
          R"({"parameters": [{"name": "Nod", "type": "Trigger"}], "layers": [{"name": "Base",
        "states": [{"name": "Idle", "transitions": [{"to": "Nod", "conditions": [{"parameter": "Nod"}]}]},
                   {"name": "Nod", "pose": {"Head": {"rotation": [30, 0, 0]}}}]}]})");
    // The clip names no wrap mode and is expected to play once: the scale goes from 1 to 3 in 0.1
    // s and stays at 3.
    Write("Anim/Pop.json", R"({"length": 0.1, "curves": [{"property": "localScale.y",
        "keys": [{"time": 0, "value": 1}, {"time": 0.1, "value": 3}]}]})");
    // Assets are named by path without ".json". The bone map ties Head to the node path
    // "Body/Skull", so the pose for Head in the controller turns the Skull node.
    auto prototype = engine::NodeReader::Read(nlohmann::json::parse(R"({"name": "Soldier",
        "components": [{"type": "Animator", "controller": "Controllers/Soldier", "bones": {"Head": "Body/Skull"}},
                       {"type": "Animation", "clip": "Anim/Pop"}],
        "children": [{"name": "Body", "children": [{"name": "Skull"}]}]})"),
                                              "Soldier");
    ASSERT_TRUE(prototype);
    Node* first = engine::Object::Instantiate(*prototype);
    Node* second = engine::Object::Instantiate(*prototype);
    auto* animator = first->GetComponent<Animator>();
    ASSERT_TRUE(animator && animator->Controller());
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Head), first->Find("Body/Skull"));
    animator->SetTrigger("Nod");
    // Ten frames at 60 a second are about 0.167 s, longer than the 0.1 s clip, so the clip on the
    // second copy has ended by the checks below.
    Steps(10);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Nod"));
    EXPECT_NEAR(engine::Quat::ToEuler(first->Find("Body/Skull")->LocalRotation()).x, 30.0f, 1e-3f);
    EXPECT_TRUE(second->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // Both copies come from one prototype, yet the trigger set on the first must leave the second
    // in Idle with its skull unturned.
    EXPECT_EQ(second->Find("Body/Skull")->LocalRotation(), engine::Quat::Identity());
    EXPECT_FLOAT_EQ(second->LocalScale().y, 3.0f);  // the default clip played by itself, once
    EXPECT_FALSE(second->GetComponent<Animation>()->IsPlaying());
}

TEST_F(AnimLoadTest, AMissingOrBrokenControllerIsAnErrorNamingTheFile) {
    // The file is valid JSON with a text where the speed should be a number, so reading succeeds
    // and the error has to come from the controller's own checks.
    Write("Controllers/Broken.json",
          R"({"layers": [{"name": "Base", "states": [{"name": "A", "speed": "fast"}]}]})");
    engine::LogCapture capture;
    EXPECT_FALSE(engine::AnimatorController::Load("Controllers/Missing"));
    EXPECT_FALSE(engine::AnimatorController::Load("Controllers/Broken"));
    EXPECT_TRUE(capture.Contains("Animator controller 'Controllers/Missing' not found or not readable"));
    EXPECT_TRUE(
        capture.Contains("Animator controller 'Controllers/Broken' does not load: layers[0].states[0].speed: "
                         "not a number a float holds"));
}
