// Animator controllers and animation clips read from arbitrary bytes: a file may be refused with a reason;
// reading must never crash, and what loads must play a few frames (transitions, events, poses, IK) safely.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/JsonInput.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto json = engine::JsonInput::Parse<nlohmann::json>(fuzz::AsText(data, size), error);
    if (!json) return 0;
    auto controller = engine::AnimatorController::Parse(*json, "Fuzz", error);
    auto clip = engine::AnimationClip::Parse(*json, "Fuzz", error);
    if (!controller && !clip) return 0;
    engine::FrameLoop loop;
    loop.MakeCurrent();
    engine::Node* node = engine::Node::Create("Actor");
    engine::Node::Create("Hips", node);
    engine::Node::Create("Arm", node);
    if (controller) {
        auto* animator = node->AddComponent<engine::Animator>();
        animator->SetController(controller);
        for (const auto& parameter : controller->Parameters()) {
            animator->SetFloat(parameter.name, 1.0f);
            animator->SetBool(parameter.name, true);
        }
        for (const auto& layer : controller->Layers()) {
            if (!layer.states.empty()) animator->CrossFade(layer.states.back().name, 0.5f);
        }
    }
    if (clip) {
        auto* animation = node->AddComponent<engine::Animation>();
        animation->AddClip(clip);
        animation->Play();
    }
    for (int i = 0; i < 5; ++i) loop.Step();
    return 0;
}
