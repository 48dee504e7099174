/*
 * Builds and fades a tube mesh that shows a laser beam. Awake must run first, as it creates the
 * mesh, its fixed triangles and the material reference. Setup then only moves the node and stores
 * a length; the next Update eases the intensity and rebuilds the points if that length differs
 * from the built one.
 */
#include "game/combat/Laser.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"

namespace game {

namespace {
const std::string kColor = "_Color";
}  // namespace

// The mesh and the material belong to one beam: a copy makes its own at creation.
Laser::Laser(const Laser& other)
    : engine::ComponentOf<Laser>(other),
      MaxLength(other.MaxLength),
      Alpha(other.Alpha),
      Length(other.Length) {}

void Laser::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "MaxLength", MaxLength);
    engine::FieldReader::Read(fields, "Alpha", Alpha);
    engine::FieldReader::Read(fields, "Length", Length);
    // The negated comparison also rejects NaN. MaxLength is a divisor in rebuild, so it can't be
    // 0.
    if (!(MaxLength > 0.0f)) {
        engine::Log::Warning("Laser field 'MaxLength' must be above 0; 4 is kept");
        MaxLength = 4.0f;
    }
    if (!(Alpha >= 0.0f && Alpha <= 1.0f)) {
        engine::Log::Warning("Laser field 'Alpha' must be within 0..1; 1 is kept");
        Alpha = 1.0f;
    }
    // A negative length could equal the -1 that marks an unbuilt mesh.
    if (!(Length >= 0.0f)) {
        engine::Log::Warning("Laser field 'Length' must be 0 or more; 4 is kept");
        Length = 4.0f;
    }
}

void Laser::Awake() {
    engine::MeshRenderer* renderer = GetComponent<engine::MeshRenderer>();
    _renderer = renderer;
    _mesh = std::make_shared<engine::Mesh>(GetNode()->Name());
    // Every point and index the tube will ever hold, so a rebuild only overwrites them.
    for (int i = 0; i < Points - 1; ++i) {
        // Even vertices lie on the near ring and odd ones on the far ring. For i = 0 the triangles
        // are 0, 1, 2 and 1, 3, 2; the last quad, i = 30, ends at vertex 63.
        const int a = 2 * i;
        const int b = 2 * (i + 1);
        int* quad = &_triangles[static_cast<size_t>(6 * i)];
        quad[0] = a;
        quad[1] = a + 1;
        quad[2] = b;
        quad[3] = a + 1;
        quad[4] = b + 1;
        quad[5] = b;
    }
    _colors.fill(glm::vec4(0.0f));
    if (renderer) {
        renderer->SetSharedMesh(_mesh);
        _material = renderer->GetMaterial();
    }
    // No valid length equals -1, so the first Update builds the mesh.
    _builtLength = -1.0f;
}

void Laser::Setup(glm::vec3 origin, glm::vec3 target) {
    engine::Node* node = GetNode();
    node->SetPosition(origin);
    const glm::vec3 way = target - origin;
    // A target at the origin gives no direction, so the node keeps its rotation.
    if (glm::dot(way, way) > 0.0f) node->SetRotation(engine::Quat::LookRotation(way, node->Up()));
    Length = std::min(glm::length(way), MaxLength);
}

void Laser::rebuild() {
    _builtLength = Length;
    const float scale = GetNode()->LossyScale().z;
    // Cancels the node's scale along the beam: length 4 at scale 2 puts the tip at local 2, which
    // is 4 in the world. A zero scale can't be divided by.
    const float tip = scale != 0.0f ? Length / scale : Length;
    // Shows a share of the texture instead of squeezing it: a length of 2 with MaxLength 4 ends at
    // 0.5.
    const float v = Length / MaxLength;
    constexpr float kTwoPi = 6.2831853071795864769f;
    for (int i = 0; i < Points; ++i) {
        // Dividing by Points - 1 brings the last point round to the first one's angle, which
        // closes the tube.
        const float angle = static_cast<float>(i) / static_cast<float>(Points - 1) * kTwoPi;
        const float s = std::sin(angle);
        const float c = std::cos(angle);
        _vertices[static_cast<size_t>(2 * i)] = {s, c, 0.0f};
        _vertices[static_cast<size_t>(2 * i + 1)] = {s, c, tip};
        _uvs[static_cast<size_t>(2 * i)] = {0.5f * s + 0.5f, 0.0f};
        _uvs[static_cast<size_t>(2 * i + 1)] = {0.5f * s + 0.5f, v};
    }
    _mesh->CopyVertices(_vertices);
    _mesh->CopyUVs(0, _uvs);
    _mesh->CopyColors(_colors);
    _mesh->CopyTriangles(_triangles);
}

void Laser::Update() {
    const float dt = engine::Time::DeltaTime();
    // Clamping at Alpha prevents overshoot. With a frame of 0.1 s, a rise from 0 to 1 first
    // reaches 0.3, and a fall from 1 to 0 first reaches 0.2.
    if (_intensity < Alpha)
        _intensity = std::clamp(_intensity + 3.0f * dt, 0.0f, Alpha);
    else if (_intensity > Alpha)
        _intensity = std::clamp(_intensity - 8.0f * dt, Alpha, 1.0f);

    if (engine::MeshRenderer* renderer = _renderer.Get()) {
        // Without a material there is no alpha to fade, so the beam simply switches at one half.
        const bool enabled = _material ? Alpha > 0.0f : Alpha > 0.5f;
        if (renderer->Enabled() != enabled) renderer->SetEnabled(enabled);
        if (enabled && _material) {
            // Reads the colour back first, so that only its alpha changes.
            glm::vec4 color = _material->GetColor(kColor);
            color.a = _intensity;
            _material->SetColor(kColor, color);
        }
    }
    if (_mesh && Length != _builtLength) rebuild();
}

}  // namespace game
