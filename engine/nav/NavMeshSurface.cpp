/*
 * Keeps one built navmesh for a scene node and makes it the active one while the component is
 * enabled. Awake builds it, OnEnable activates it and hooks its update into the current frame
 * loop, OnDisable undoes both, and OnDestroy frees it. A later Build on an enabled surface swaps
 * the mesh under the same hook.
 */
#include "engine/nav/NavMeshSurface.h"

#include "engine/core/Log.h"
#include "engine/nav/detail/NavWorld.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"

namespace engine {

NavMeshSurface::NavMeshSurface() = default;

NavMeshSurface::~NavMeshSurface() {
    // The stored loop is used only if it is still the current one. After OnDisable the pointer is
    // null and nothing is left to remove.
    if (hookLoop_ && hookLoop_ == FrameLoop::Current()) hookLoop_->RemoveHook(hook_);
    ForgetNonFinite(&settings_);  // the build's warnings about the settings
}

// The hook and its loop stay at their defaults, so destroying the copy cannot remove the
// original's hook.
NavMeshSurface::NavMeshSurface(const NavMeshSurface& other)
    : ComponentOf(other), settings_(other.settings_) {}

bool NavMeshSurface::Build() {
    Scene* scene = GetNode() ? GetNode()->GetScene() : nullptr;
    if (!scene) {
        Log::Error("NavMesh build: {0} is not in a scene", Name());
        return false;
    }
    // The new mesh replaces the old one only once it is whole: a rebuild that fails leaves the agents on
    // the mesh they were walking.
    auto world = std::make_unique<NavWorld>(settings_);
    if (!world->Build(NavWorld::CollectSources(*scene, settings_.useColliders))) return false;
    // Frees the old world, whose destructor takes its agents out of the crowd, so Activate can
    // then add them to the new one.
    world_ = std::move(world);
    if (IsActiveAndEnabled()) world_->Activate();
    return true;
}

bool NavMeshSurface::IsBuilt() const {
    return world_ != nullptr;
}

int NavMeshSurface::TileCount() const {
    return world_ ? world_->TileCount() : 0;
}

int NavMeshSurface::TilesRebuilt() const {
    return world_ ? world_->TilesRebuilt() : 0;
}

void NavMeshSurface::Load(const nlohmann::json& fields) {
    FieldReader::Read(fields, "agentRadius", settings_.agentRadius);
    FieldReader::Read(fields, "agentHeight", settings_.agentHeight);
    FieldReader::Read(fields, "agentMaxClimb", settings_.agentMaxClimb);
    FieldReader::Read(fields, "agentMaxSlope", settings_.agentMaxSlope);
    FieldReader::Read(fields, "cellSize", settings_.cellSize);
    FieldReader::Read(fields, "cellHeight", settings_.cellHeight);
    FieldReader::Read(fields, "tileSize", settings_.tileSize);
    FieldReader::Read(fields, "maxAgents", settings_.maxAgents);
    FieldReader::Read(fields, "maxObstacles", settings_.maxObstacles);
    FieldReader::Read(fields, "useColliders", settings_.useColliders);
}

void NavMeshSurface::Awake() {
    Build();
}

void NavMeshSurface::OnEnable() {
    if (world_) world_->Activate();
    hookLoop_ = FrameLoop::Current();
    if (hookLoop_) {
        // The hook tests world_ on each call because a failed build leaves it null and a rebuild
        // replaces it.
        hook_ = hookLoop_->AddPollHook([this] {
            if (world_) world_->Update(hookLoop_->DeltaTime());
        });
    }
}

void NavMeshSurface::OnDisable() {
    if (hookLoop_) hookLoop_->RemoveHook(hook_);
    hookLoop_ = nullptr;
    if (world_) world_->Deactivate();
}

void NavMeshSurface::OnDestroy() {
    world_.reset();
}

}  // namespace engine
