/*
 * Reads the mask's one setting; no clipping is done here.
 */
#include "engine/ui/Mask.h"

#include "engine/template/FieldReader.h"

namespace engine {

void Mask::Load(const nlohmann::json& fields) {
    FieldReader::Read(fields, "showMaskGraphic", showMaskGraphic);
}

}  // namespace engine
