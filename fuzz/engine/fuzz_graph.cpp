// A behaviour-tree or state-machine file read from arbitrary bytes: validated, described, loaded by
// name, run by a runner for a few frames (with an event), then stopped. Loading may fail with an error
// line; it must never crash, hang or leak.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/ai/GraphLibrary.h"
#include "engine/ai/GraphOwner.h"
#include "engine/ai/Task.h"
#include "engine/ai/TaskRegistry.h"
#include "engine/app/App.h"
#include "engine/core/JsonInput.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "fuzz/FuzzSupport.h"

namespace {

/// An action with a setting and a parameter of every kind the loader reads.
class FuzzAction : public engine::ActionTask {
public:
    void Fields(engine::TaskFields& fields) override {
        fields.Setting("frames", frames, 0, 100);
        fields.Setting("succeed", succeed);
        fields.Setting("label", label);
        fields.Setting("offset", offset);
        fields.Param("speed", speed);
        fields.Param("count", count);
        fields.Param("target", target);
    }
    void OnStart() override { ticks = 0; }
    void OnUpdate() override {
        count.SetValue(count.Value() + 1);
        if (++ticks > frames) EndAction(succeed);
    }

    int frames = 0;
    int ticks = 0;
    bool succeed = true;
    std::string label;
    glm::vec3 offset{0.0f};
    engine::BBParameter<float> speed;
    engine::BBParameter<int> count;
    engine::BBParameter<engine::Node*> target;
};

/// A condition on a linked flag.
class FuzzCondition : public engine::ConditionTask {
public:
    void Fields(engine::TaskFields& fields) override { fields.Param("value", value); }
    bool OnCheck() override { return value.Value(); }

    engine::BBParameter<bool> value;
};

std::unique_ptr<engine::App> app;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    app = fuzz::ScratchApp("Graphs");
    engine::TaskRegistry::Register<FuzzAction>("FuzzAction");
    engine::TaskRegistry::Register<FuzzCondition>("FuzzCondition");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteFile(engine::Resources::Root() / "Graphs" / "Fuzz.json", fuzz::AsText(data, size));
    engine::Resources::ClearCache();
    engine::GraphLibrary::Clear();

    std::string error;
    if (auto parsed = engine::JsonInput::Parse<nlohmann::json>(fuzz::AsText(data, size), error)) {
        engine::GraphLibrary::Validate(*parsed, "Fuzz");
        engine::GraphLibrary::Describe(*parsed);
    }
    engine::Node* node = engine::Node::Create("runner");
    auto* owner = node->AddComponent<engine::GraphOwner>();
    if (owner->SetGraph("Fuzz")) {
        owner->StartBehaviour();
        for (int i = 0; i < 4; ++i) {
            if (i == 2) owner->SendEvent("OnHit");
            app->Step();
        }
        owner->StopBehaviour();
    }
    engine::Object::Destroy(node);
    app->Step();
    return 0;
}
