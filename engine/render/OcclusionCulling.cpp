/*
 * Keeps one static list of camera handles that the methods reach through Cameras, which first
 * prunes the handles of destroyed cameras.
 */
#include "engine/render/OcclusionCulling.h"

#include <algorithm>

#include "engine/render/Camera.h"

namespace engine {

std::vector<Handle<Camera>>& OcclusionCulling::Cameras() {
    static std::vector<Handle<Camera>> cameras;
    // Pruning erases elements, so a further call to Cameras can invalidate iterators and
    // references to entries taken from an earlier one.
    std::erase_if(cameras, [](const Handle<Camera>& camera) { return !camera; });
    return cameras;
}

void OcclusionCulling::AddCamera(Camera* camera) {
    if (camera == nullptr || IsRegistered(camera)) return;
    Cameras().emplace_back(camera);
}

void OcclusionCulling::RemoveCamera(Camera* camera) {
    // A null camera matches nothing, since Cameras has already dropped empty handles.
    std::erase_if(Cameras(), [camera](const Handle<Camera>& entry) { return entry.Get() == camera; });
}

bool OcclusionCulling::IsRegistered(const Camera* camera) {
    const auto& cameras = Cameras();
    return camera != nullptr &&
           std::any_of(cameras.begin(), cameras.end(),
                       [camera](const Handle<Camera>& entry) { return entry.Get() == camera; });
}

int OcclusionCulling::CameraCount() {
    return static_cast<int>(Cameras().size());
}

void OcclusionCulling::Clear() {
    Cameras().clear();
}

}  // namespace engine
