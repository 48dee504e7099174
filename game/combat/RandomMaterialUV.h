#pragma once

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace engine {
class Material;
}

namespace game {

/// Shows one tile of a texture sheet on its renderer's own material ("_MainTex"): on enable either the
/// template's offset and scale, or a random tile of a `tileX` x `tileY` sheet; with `Roll` each frame the
/// tile of frame n = whole(game time x `fps`) mod (`tileX` x `tileY`), column n mod `tileX`, row
/// whole(n / `tileX`). Without a renderer nothing happens.
///
/// Template fields: "tileX" (columns, int >= 1, default 24), "tileY" (rows, int >= 1, default 1),
/// "AssignOffsetAndSize" (bool: use "Offset" and "Scale", 2-vectors), "Roll" (bool: play the sheet),
/// "fps" (tiles per second, default 10). A tile count below 1 is read as 1 with a warning.
class RandomMaterialUV : public engine::ComponentOf<RandomMaterialUV> {
public:
    int tileX = 24;
    int tileY = 1;
    bool AssignOffsetAndSize = false;
    glm::vec2 Offset{0.0f};
    glm::vec2 Scale{1.0f};
    bool Roll = false;
    float fps = 10.0f;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    engine::Material* _material = nullptr;
};

}  // namespace game
