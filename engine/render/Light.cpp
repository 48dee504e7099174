/*
 * Loads a light's settings from template fields, checking the two enum values before they are
 * stored.
 */
#include "engine/render/Light.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/template/FieldReader.h"

namespace engine {

void Light::Load(const nlohmann::json& fields) {
    // Read as an int first so that only 0 to 2 is ever cast to the enum. A "lightType" of 3 is
    // logged and the light keeps the type it had; "shadows" below works the same way.
    int kind = static_cast<int>(type);
    if (FieldReader::Read(fields, "lightType", kind)) {
        if (kind >= 0 && kind <= 2) {
            type = static_cast<LightType>(kind);
        } else {
            Log::Warning("Light: type {} is outside 0..2", kind);
        }
    }
    int shadowKind = static_cast<int>(shadows);
    if (FieldReader::Read(fields, "shadows", shadowKind)) {
        if (shadowKind >= 0 && shadowKind <= 2) {
            shadows = static_cast<LightShadows>(shadowKind);
        } else {
            Log::Warning("Light: shadows {} is outside 0..2", shadowKind);
        }
    }
    FieldReader::Read(fields, "color", color);
    FieldReader::Read(fields, "intensity", intensity);
    FieldReader::Read(fields, "range", range);
    FieldReader::Read(fields, "spotAngle", spotAngle);
    FieldReader::Read(fields, "cullingMask", cullingMask);
}

}  // namespace engine
