#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class Material;
class Mesh;
}  // namespace engine

namespace game {

/// A gun's laser beam: a tube of 32 points around the beam's axis (its +Z), as long as `Length`, drawn by
/// the mesh renderer on its object. The gun places it every frame from its muzzle to what its shot ray
/// hits (`Setup`) and sets `Alpha` to 1 while its holder zooms and 0 otherwise; the beam's intensity
/// follows at 3 per second up and 8 per second down and is the material colour's alpha. The beam has a
/// mesh of its own, rebuilt (without allocating) whenever its length changes. Purely visual.
///
/// Known limits: with `Alpha` 0 the renderer goes off at once, so the fade-out is not seen.
///
/// Template fields: "MaxLength" (float > 0, default 4: the longest beam), "Alpha" (0..1, default 1),
/// "Length" (float >= 0, default 4).
class Laser : public engine::ComponentOf<Laser> {
public:
    static constexpr int Points = 32;
    static constexpr int Indices = (Points - 1) * 6;

    float MaxLength = 4.0f;
    float Alpha = 1.0f;
    float Length = 4.0f;

    Laser() = default;
    Laser(const Laser& other);
    Laser& operator=(const Laser&) = delete;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void Update() override;

    /// Places the beam at origin, turned towards target, as long as their distance (at most MaxLength).
    void Setup(glm::vec3 origin, glm::vec3 target);

    float Intensity() const { return _intensity; }
    /// The beam's own mesh (none before it is created).
    const std::shared_ptr<engine::Mesh>& BeamMesh() const { return _mesh; }

private:
    void rebuild();

    std::shared_ptr<engine::Mesh> _mesh;
    engine::Handle<engine::MeshRenderer> _renderer;
    engine::Material* _material = nullptr;
    float _builtLength = -1.0f;
    float _intensity = 0.0f;
    std::array<glm::vec3, 2 * Points> _vertices{};
    std::array<glm::vec2, 2 * Points> _uvs{};
    std::array<glm::vec4, 2 * Points> _colors{};
    std::array<int, Indices> _triangles{};
};

}  // namespace game
