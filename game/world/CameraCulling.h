#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class Renderer;
}

namespace game {

/// Scenery whose renderers the battle world culls around the battle camera: when it is made and whenever
/// it is enabled it enters every renderer of its object and the objects below it in the world's near table
/// (`GameWorld::Renderers`: culled by distance and view) or, with `IsCullDistance` off, in the far table
/// (`FarRenderers`: culled by angle only), under the renderer's instance id; disabled or destroyed, it takes
/// them out again. Nothing happens while scenery culling is switched off (`StaticDatas::IsCameraCull`).
///
/// Template fields: "IsCullDistance" (true).
class CameraCulling : public engine::ComponentOf<CameraCulling> {
public:
    /// True: the near table; false: the far table.
    bool IsCullDistance = true;
    /// The renderers found under it when it was made.
    std::vector<engine::Handle<engine::Renderer>> curtRenderers;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Register();
    /// The instance ids of curtRenderers, kept to leave the table after a renderer is gone.
    std::vector<int> _ids;
};

}  // namespace game
