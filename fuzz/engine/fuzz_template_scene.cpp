// A template or a scene file read from arbitrary bytes and built: the same bytes are loaded as a template
// (and instantiated) and as an additive scene (loaded, stepped, unloaded). Loading may fail with an error
// line; it must never crash, hang or leak.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/app/App.h"
#include "engine/core/AnimationCurve.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/FieldReader.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/TemplateLibrary.h"
#include "fuzz/FuzzSupport.h"

namespace {

/// A component with one configured field of every kind the field reader knows.
class FuzzProbe : public engine::ComponentOf<FuzzProbe> {
public:
    void Load(const nlohmann::json& fields) {
        engine::FieldReader::Read(fields, "count", count);
        engine::FieldReader::Read(fields, "speed", speed);
        engine::FieldReader::Read(fields, "flag", flag);
        engine::FieldReader::Read(fields, "label", label);
        engine::FieldReader::Read(fields, "offset", offset);
        engine::FieldReader::Read(fields, "size", size);
        engine::FieldReader::Read(fields, "color", color);
        engine::FieldReader::Read(fields, "turn", turn);
        engine::FieldReader::Read(fields, "curve", curve);
    }

    int count = 0;
    float speed = 0.0f;
    bool flag = false;
    std::string label;
    glm::vec3 offset{0.0f};
    glm::vec2 size{0.0f};
    glm::vec4 color{0.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    engine::AnimationCurve curve;
};

std::unique_ptr<engine::App> app;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    app = fuzz::ScratchApp("Scenes");
    engine::ComponentRegistry::Register<FuzzProbe>("FuzzProbe");
    engine::SceneLoader::SetNodesPerFrame(1 << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path root = engine::Resources::Root();
    fuzz::WriteFile(root / "Fuzz.json", fuzz::AsText(data, size));
    fuzz::WriteFile(root / "Scenes" / "Fuzz.json", fuzz::AsText(data, size));
    engine::Resources::ClearCache();
    engine::TemplateLibrary::Clear();

    if (engine::Node* copy = engine::TemplateLibrary::Instantiate("Fuzz")) engine::Object::Destroy(copy);
    engine::Scene* scene = engine::SceneLoader::LoadScene("Scenes/Fuzz", true);
    app->Step();
    if (scene) engine::SceneLoader::UnloadScene(scene);
    app->Step();
    app->Step();
    return 0;
}
