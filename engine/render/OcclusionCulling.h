#pragma once

#include <vector>

#include "engine/scene/Handle.h"

namespace engine {

class Camera;

/// The static occlusion-culling registry: the cameras whose view the baked occlusion data culls. A camera
/// is added when it comes on and removed when it goes; a destroyed camera drops out by itself. Headless
/// nothing is occluded; the window build culls for the registered cameras.
class OcclusionCulling {
public:
    /// Registers a camera (once; a null camera is ignored).
    static void AddCamera(Camera* camera);
    /// Unregisters a camera (ignored when it is not registered).
    static void RemoveCamera(Camera* camera);
    /// True while the camera is registered.
    static bool IsRegistered(const Camera* camera);
    /// How many registered cameras still exist.
    static int CameraCount();
    /// Forgets every camera.
    static void Clear();

private:
    static std::vector<Handle<Camera>>& Cameras();
};

}  // namespace engine
