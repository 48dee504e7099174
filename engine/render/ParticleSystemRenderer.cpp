/*
 * Loads the box side from template fields, after the settings that all renderers share.
 */
#include "engine/render/ParticleSystemRenderer.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"

namespace engine {

void ParticleSystemRenderer::Load(const nlohmann::json& fields) {
    LoadRenderer(fields);
    FieldReader::Read(fields, "boundsSize", boundsSize);
}

}  // namespace engine
