/*
 * Picks which part of a texture sheet a material shows by setting the offset and scale of its main
 * texture. `Load` makes the tile counts usable as divisors, `Awake` caches the material,
 * `OnEnable` sets the first view and `Update` moves the offset when rolling. Without a material
 * the last two do nothing.
 */
#include "game/combat/RandomMaterialUV.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"

namespace game {

namespace {

constexpr const char* kMainTex = "_MainTex";

// Corrects the count in place, since later code divides by it and takes remainders with it.
void AtLeastOne(int& tiles, const char* field) {
    if (tiles >= 1) return;
    engine::Log::Warning("RandomMaterialUV in '{}': \"{}\" {} is below 1, read as 1",
                         engine::FieldReader::CurrentSource(), field, tiles);
    tiles = 1;
}

}  // namespace

void RandomMaterialUV::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "tileX", tileX);
    FieldReader::Read(fields, "tileY", tileY);
    FieldReader::Read(fields, "AssignOffsetAndSize", AssignOffsetAndSize);
    FieldReader::Read(fields, "Offset", Offset);
    FieldReader::Read(fields, "Scale", Scale);
    FieldReader::Read(fields, "Roll", Roll);
    FieldReader::Read(fields, "fps", fps);
    AtLeastOne(tileX, "tileX");
    AtLeastOne(tileY, "tileY");
}

void RandomMaterialUV::Awake() {
    engine::Renderer* renderer = GetNode()->GetComponent<engine::Renderer>();
    _material = renderer ? renderer->GetMaterial() : nullptr;
}

void RandomMaterialUV::OnEnable() {
    if (!_material) return;
    if (AssignOffsetAndSize) {
        _material->SetTextureOffset(kMainTex, Offset);
        _material->SetTextureScale(kMainTex, Scale);
        return;
    }
    // A 4 x 2 sheet has tiles of 0.25 x 0.5, so column 3, row 1 starts at (0.75, 0.5).
    const glm::vec2 size(1.0f / static_cast<float>(tileX), 1.0f / static_cast<float>(tileY));
    const int column = engine::Random::Range(0, tileX);
    const int row = engine::Random::Range(0, tileY);
    _material->SetTextureOffset(
        kMainTex, glm::vec2(size.x * static_cast<float>(column), size.y * static_cast<float>(row)));
    _material->SetTextureScale(kMainTex, size);
}

void RandomMaterialUV::Update() {
    // Rolling changes only the offset; the scale stays as `OnEnable` left it.
    if (!Roll || !_material) return;
    // Widened before multiplying, so large tile counts do not overflow an int.
    const long long tiles = static_cast<long long>(tileX) * tileY;
    const double frame = std::floor(static_cast<double>(engine::Time::GameTime()) * fps);
    // A frame count out of range (a huge or non-finite rate) shows the first tile.
    const long long n =
        std::isfinite(frame) && std::fabs(frame) < 9e15 ? static_cast<long long>(frame) % tiles : 0;
    // A remainder takes the sign of the frame, so a negative `fps` needs wrapping: with 8 tiles,
    // frame -1 becomes tile 7.
    const long long index = n < 0 ? n + tiles : n;
    const glm::vec2 size(1.0f / static_cast<float>(tileX), 1.0f / static_cast<float>(tileY));
    // Tiles run along a row first: on a 4 x 2 sheet, index 5 is column 1, row 1, at offset (0.25,
    // 0.5).
    _material->SetTextureOffset(kMainTex, glm::vec2(size.x * static_cast<float>(index % tileX),
                                                    size.y * static_cast<float>(index / tileX)));
}

}  // namespace game
