#pragma once

#include <array>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/physics/RaycastHit.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"

namespace engine {
class Template;
}

namespace game {

/// A self-contained laser sight (enemy sights): a line along the object's forward that scrolls its
/// texture, pulses its width, drifts both at random, and with `CheckRayCast` stops at the nearest
/// obstacle that is not an actor of group `GroupId`, showing the `pointer` dot there. Purely visual.
///
/// Known limits: at most 32 ray hits are looked at (the nearest ones).
///
/// Template fields: "MaxDistance" (float > 0, default 50), "scrollSpeed" (0.5), "pulseSpeed" (1.5),
/// "HasNoise" (bool: animate "_NoiseTex"), "noiseSize" (1), "UseCustomWidth" (bool, default true),
/// "maxWidth" (0.5), "minWidth" (0.2: lowest width factor, 0..1), "CheckRayCast" (bool), "pointer"
/// (template of the dot), "GroupId" (int: the group whose actors the line passes through), "aniDir" (1).
class LaserScope : public engine::ComponentOf<LaserScope> {
public:
    static constexpr int MaxHits = 32;

    float MaxDistance = 50.0f;
    float scrollSpeed = 0.5f;
    float pulseSpeed = 1.5f;
    bool HasNoise = false;
    float noiseSize = 1.0f;
    bool UseCustomWidth = true;
    float maxWidth = 0.5f;
    float minWidth = 0.2f;
    bool CheckRayCast = false;
    std::shared_ptr<const engine::Template> pointer;
    int GroupId = 0;
    engine::Handle<engine::LineRenderer> lRenderer;
    float aniDir = 1.0f;
    engine::Handle<engine::Renderer> renderer;
    engine::Handle<engine::Node> pointerInst;

    LaserScope() = default;
    LaserScope(const LaserScope& other);
    LaserScope& operator=(const LaserScope&) = delete;

    void Load(const nlohmann::json& fields);
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Routine drift();
    void setLength(float d);

    std::array<engine::RaycastHit, MaxHits> _hits{};
};

}  // namespace game
