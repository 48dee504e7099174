/*
 * Stores the box, area and collider switch of a navmesh source, from setters or template fields.
 */
#include "engine/nav/NavMeshSource.h"

#include <algorithm>

#include "engine/core/Finite.h"
#include "engine/nav/NavMesh.h"
#include "engine/template/FieldReader.h"

namespace engine {

NavMeshSource::~NavMeshSource() {
    ForgetNonFinite(this);
}

void NavMeshSource::SetCenter(glm::vec3 center) {
    AssignFinite(center_, center, this, "NavMeshSource", "center");
}

void NavMeshSource::SetSize(glm::vec3 size) {
    AssignFinite(size_, size, this, "NavMeshSource", "size");
}

void NavMeshSource::SetArea(int area) {
    // Keeps the area a valid index below AreaCount: 20 becomes 15 and -3 becomes 0.
    area_ = std::clamp(area, 0, NavMesh::AreaCount - 1);
}

void NavMeshSource::Load(const nlohmann::json& fields) {
    FieldReader::Read(fields, "center", center_);
    FieldReader::Read(fields, "size", size_);
    FieldReader::Read(fields, "useColliders", useColliders_);
    // Read into a local first, so an out-of-range template value reaches area_ only through the
    // clamp in SetArea.
    int area = area_;
    if (FieldReader::Read(fields, "area", area)) SetArea(area);
}

}  // namespace engine
