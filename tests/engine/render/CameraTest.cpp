/*
 * Checks the camera against hand-computed geometry: conversions between world, screen and
 * viewport, the aspect ratio, and the frustum box test. Two further tests cover the lists that
 * cameras stand in, namely the choice of the main camera and the occlusion registry. The geometry
 * tests rely on the fixture's portrait screen of 1080 by 1920 and on a new camera looking along +z
 * with a 60 degree vertical field of view. The registry is static, so its test empties it before
 * counting.
 */
#include <cmath>

#include "RenderTestSupport.h"
#include "engine/core/Quat.h"
#include "engine/render/GeometryUtility.h"
#include "engine/render/OcclusionCulling.h"
#include "engine/render/RenderTexture.h"

using engine::Bounds;
using engine::Camera;
using engine::GeometryUtility;
using rendertest::ExpectNear;
using rendertest::RenderTest;

namespace {

class CameraTest : public RenderTest {};

struct RoundTrip {
    const char* name;
    bool orthographic;
    glm::vec3 cameraEuler;
    glm::vec3 world;
};

}  // namespace

TEST_F(CameraTest, WorldToScreenAndBackRoundTripsOnThePortraitScreen) {
    const RoundTrip cases[] = {
        {"ahead", false, {0, 0, 0}, {0, 0, 10}},
        {"off centre", false, {0, 0, 0}, {2.5f, -4, 12}},
        {"turned camera", false, {20, 45, 0}, {6, -1, 9}},
        {"orthographic", true, {0, 0, 0}, {1.5f, 3, 7}},
        {"orthographic turned", true, {0, 90, 0}, {9, 2, 5}},
    };
    // The camera stands away from the origin, so a conversion that forgot its position would fail
    // even in the unturned cases.
    Camera* camera = MakeCamera({1, 2, -3});
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        camera->orthographic = c.orthographic;
        camera->GetNode()->SetEulerAngles(c.cameraEuler);
        // The z of the screen point is the depth in front of the camera. The way back needs it,
        // since x and y alone only fix a ray.
        glm::vec3 screen = camera->WorldToScreenPoint(c.world);
        ExpectNear(camera->ScreenToWorldPoint(screen), c.world);
        ExpectNear(camera->ViewportToWorldPoint(camera->WorldToViewportPoint(c.world)), c.world);
        // The ray through the screen point passes through the world point.
        engine::Ray ray = camera->ScreenPointToRay(glm::vec2(screen));
        glm::vec3 toWorld = c.world - ray.origin;
        // The dot product gives how far along the ray the world point lies, which holds for a
        // direction of unit length. The point of the ray at that distance equals the world point
        // only if the ray really passes through it.
        ExpectNear(ray.GetPoint(glm::dot(toWorld, ray.direction)), c.world);
    }
}

TEST_F(CameraTest, ThePortraitScreenMapsTheViewEdgesToItsPixels) {
    Camera* camera = MakeCamera();
    EXPECT_FLOAT_EQ(camera->Aspect(), 1080.0f / 1920.0f);
    // At depth 10 the view reaches 10 * tan(30°) = 5.77 up from the centre. Times the aspect of
    // 0.5625 that is 3.25 sideways, so these two points land on the top row, y = 1920, and the
    // left column, x = 0. Screen y therefore grows upwards.
    float halfHeight = 10.0f * std::tan(glm::radians(camera->fieldOfView * 0.5f));
    ExpectNear(camera->WorldToScreenPoint({0, 0, 10}), {540, 960, 10});
    ExpectNear(camera->WorldToScreenPoint({0, halfHeight, 10}), {540, 1920, 10});
    ExpectNear(camera->WorldToScreenPoint({-halfHeight * camera->Aspect(), 0, 10}), {0, 960, 10});
    // A render target gives its own size and a fixed aspect overrides it.
    camera->targetTexture = std::make_shared<engine::RenderTexture>(512, 256, 16);
    EXPECT_FLOAT_EQ(camera->Aspect(), 2.0f);
    ExpectNear(camera->WorldToScreenPoint({0, 0, 10}), {256, 128, 10});
    camera->SetAspect(1.0f);
    EXPECT_FLOAT_EQ(camera->Aspect(), 1.0f);
    camera->ResetAspect();
    // After the reset the aspect comes from the render target again, 512 / 256 = 2, and not from
    // the screen.
    EXPECT_FLOAT_EQ(camera->Aspect(), 2.0f);
}

TEST_F(CameraTest, FrustumBoxTestKeepsWhatTheCameraCanSee) {
    struct Case {
        const char* name;
        Bounds box;
        bool inside;
    };
    Camera* camera = MakeCamera();
    // The far plane must be set before the planes are calculated below, as they are taken from the
    // camera once.
    camera->farClipPlane = 100.0f;
    // Half the view's width at depth 20 is 20 * tan(30°) * 0.5625 = 6.5. A box of extent 1 centred
    // 2 further out ends at 7.5 and is outside, while one centred 0.5 further out reaches in to 6.
    float halfWidth = 20.0f * std::tan(glm::radians(30.0f)) * camera->Aspect();
    const Case cases[] = {
        {"ahead", {{0, 0, 20}, {1, 1, 1}}, true},
        {"behind", {{0, 0, -5}, {1, 1, 1}}, false},
        {"before the near plane", {{0, 0, 0.1f}, {0.1f, 0.1f, 0.1f}}, false},
        {"beyond the far plane", {{0, 0, 102}, {1, 1, 1}}, false},
        {"straddling the far plane", {{0, 0, 100.5f}, {1, 1, 1}}, true},
        {"left of the view", {{-halfWidth - 2, 0, 20}, {1, 1, 1}}, false},
        {"straddling the left edge", {{-halfWidth - 0.5f, 0, 20}, {1, 1, 1}}, true},
        {"above the view", {{0, 15, 20}, {1, 1, 1}}, false},
        {"around the camera", {{0, 0, 0}, {50, 50, 50}}, true},
    };
    engine::FrustumPlanes planes = GeometryUtility::CalculateFrustumPlanes(*camera);
    for (const Case& c : cases) {
        EXPECT_EQ(GeometryUtility::TestPlanesAABB(planes, c.box), c.inside) << c.name;
    }
    // Every plane's normal points into the view.
    for (const engine::Plane& plane : planes) EXPECT_GT(plane.GetDistanceToPoint({0, 0, 50}), 0.0f);
}

TEST_F(CameraTest, MainCameraIsTheEnabledOneTaggedMainCamera) {
    engine::Node* other = engine::Node::Create("Other");
    Camera* side = other->AddComponent<Camera>();
    // A camera that is enabled but lacks the tag is not picked as a fallback.
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* main = MakeCamera();
    EXPECT_EQ(Camera::Main(), main);
    main->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    // The disabled camera leaves the list of all cameras too, not just the main role.
    EXPECT_EQ(Camera::AllCameras().size(), 1u);
    EXPECT_EQ(Camera::AllCameras()[0], side);
}

TEST_F(CameraTest, OcclusionRegistryHoldsCamerasUntilRemovedOrDestroyed) {
    engine::OcclusionCulling::Clear();
    Camera* first = MakeCamera();
    Camera* second = MakeCamera();
    engine::OcclusionCulling::AddCamera(first);
    // Adding the same camera twice registers it once, so the count is 2 and a single removal is
    // enough.
    engine::OcclusionCulling::AddCamera(first);
    engine::OcclusionCulling::AddCamera(second);
    EXPECT_EQ(engine::OcclusionCulling::CameraCount(), 2);
    engine::OcclusionCulling::RemoveCamera(first);
    EXPECT_FALSE(engine::OcclusionCulling::IsRegistered(first));
    EXPECT_TRUE(engine::OcclusionCulling::IsRegistered(second));
    engine::Object::Destroy(second->GetNode());
    // The count is read after a frame has run, by which time the destroyed camera has left the
    // registry without a RemoveCamera call.
    Steps(1);
    EXPECT_EQ(engine::OcclusionCulling::CameraCount(), 0);
}
