/*
 * Stores an obstacle's shape and carving settings and registers it with NavWorld while it is
 * enabled. The setters change fields only and never call the world, which as a friend class reads
 * them and keeps its record of the current cut in the same object.
 */
#include "engine/nav/NavMeshObstacle.h"

#include "engine/nav/detail/NavWorld.h"
#include "engine/template/FieldReader.h"

namespace engine {

// The record of the cut is left at its defaults, so IsCarved() is false for the copy until it gets
// a cut of its own, and the original's cut is never taken for the copy's.
NavMeshObstacle::NavMeshObstacle(const NavMeshObstacle& other)
    : ComponentOf(other),
      shape_(other.shape_),
      center_(other.center_),
      size_(other.size_),
      radius_(other.radius_),
      height_(other.height_),
      moveThreshold_(other.moveThreshold_),
      carving_(other.carving_) {}

// Repeats the unregistering of OnDisable, so that no pointer to a destroyed obstacle stays in the
// world.
NavMeshObstacle::~NavMeshObstacle() {
    NavWorld::Unregister(*this);
    ForgetNonFinite(this);
}

namespace {
constexpr std::string_view kOwner = "NavMeshObstacle";
}  // namespace

void NavMeshObstacle::SetCenter(glm::vec3 center) {
    AssignFinite(center_, center, this, kOwner, "center");
}

void NavMeshObstacle::SetSize(glm::vec3 size) {
    AssignFinite(size_, size, this, kOwner, "size");
}

void NavMeshObstacle::SetRadius(float radius) {
    AssignFinite(radius_, radius, this, kOwner, "radius");
}

void NavMeshObstacle::SetHeight(float height) {
    AssignFinite(height_, height, this, kOwner, "height");
}

void NavMeshObstacle::SetMoveThreshold(float threshold) {
    AssignFinite(moveThreshold_, threshold, this, kOwner, "moveThreshold");
}

void NavMeshObstacle::Load(const nlohmann::json& fields) {
    int shape = static_cast<int>(shape_);
    // Only 1 selects the capsule; 0, 7 or any other number gives a box, so shape_ never holds a
    // value outside the enum.
    if (FieldReader::Read(fields, "shape", shape)) shape_ = shape == 1 ? Shape::Capsule : Shape::Box;
    FieldReader::Read(fields, "center", center_);
    FieldReader::Read(fields, "size", size_);
    FieldReader::Read(fields, "radius", radius_);
    FieldReader::Read(fields, "height", height_);
    FieldReader::Read(fields, "carving", carving_);
    FieldReader::Read(fields, "moveThreshold", moveThreshold_);
}

void NavMeshObstacle::OnEnable() {
    NavWorld::Register(*this);
}

void NavMeshObstacle::OnDisable() {
    NavWorld::Unregister(*this);
}

}  // namespace engine
