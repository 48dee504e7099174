/*
 * Turns a camera's public fields into a usable projection and converts points between world,
 * viewport and screen space. GetProjection refreshes the cached projection from the fields, and
 * the two world conversions and the ortho ray read it from there, so field changes take effect at
 * the next call. Screen conversions go through viewport space, and ScreenPointToRay builds on
 * them. Enabling and disabling maintain a shared list of cameras, which Main searches by tag.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/core/Mathf.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/template/FieldReader.h"

namespace engine {

namespace {

// Holds plain pointers and owns no camera: OnEnable adds them and OnDisable takes them out.
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

/// Takes a field's value into used when it is finite, held to low..high; otherwise used keeps its value.
void Use(float& used, float field, float low, float high, const Camera* camera, std::string_view name) {
    // A kept value was clamped when it was taken, but perhaps against limits that have since
    // moved, which is why GetProjection checks the far plane again.
    if (AssignFinite(used, field, camera, "Camera", name)) used = std::clamp(used, low, high);
}

/// The unit vector along v, measured on v scaled down by its largest component so that a far point does
/// not overflow the length; zero for a zero or non-finite v.
glm::vec3 Direction(glm::vec3 v) {
    if (!IsFinite(v)) return glm::vec3(0.0f);
    // For (3e30, 4e30, 0) the squares would overflow a float; divided by 4e30 it becomes (0.75, 1,
    // 0), which normalises to (0.6, 0.8, 0).
    const float scale = std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
    if (!(scale > 0.0f) || !std::isfinite(scale)) return glm::vec3(0.0f);
    return glm::normalize(v / scale);
}

}  // namespace

Camera::~Camera() {
    // Use passes this camera's address to the non-finite checks, and a later object may be given
    // the same address.
    ForgetNonFinite(this);
}

// Returns a reference to the cached projection, so a later call can change the values a caller
// still holds.
const Camera::Projection& Camera::GetProjection() const {
    constexpr float kFar = std::numeric_limits<float>::max();
    Use(used_.fieldOfView, fieldOfView, MinFieldOfView, MaxFieldOfView, this, "fieldOfView");
    // The near plane goes before the far one, whose lower limit is built from it. Stopping at half
    // the largest float keeps that lower limit below the upper one, as std::clamp requires. With
    // near at 2000 and far at 1000, far becomes 2000.01.
    Use(used_.nearClipPlane, nearClipPlane, MinNearClipPlane, kFar / 2.0f, this, "nearClipPlane");
    Use(used_.farClipPlane, farClipPlane, used_.nearClipPlane + MinClipRange, kFar, this, "farClipPlane");
    // A near plane that moved out past the kept far one takes the far one along.
    used_.farClipPlane = std::max(used_.farClipPlane, used_.nearClipPlane + MinClipRange);
    Use(used_.orthographicSize, orthographicSize, MinOrthographicSize, kFar, this, "orthographicSize");
    return used_;
}

Camera* Camera::Main() {
    for (Camera* camera : EnabledCameras()) {
        if (camera->GetNode()->CompareTag("MainCamera")) return camera;
    }
    return nullptr;
}

// This is the live list, not a copy: enabling or disabling a camera while looping over it
// invalidates the loop's iterators.
const std::vector<Camera*>& Camera::AllCameras() {
    return EnabledCameras();
}

void Camera::OnEnable() {
    EnabledCameras().push_back(this);
}

void Camera::OnDisable() {
    // The others keep their order, and a camera enabled again goes to the end, which can change
    // the one Main finds first.
    std::erase(EnabledCameras(), this);
}

void Camera::Load(const nlohmann::json& fields) {
    FieldReader::Read(fields, "fieldOfView", fieldOfView);
    FieldReader::Read(fields, "nearClipPlane", nearClipPlane);
    FieldReader::Read(fields, "farClipPlane", farClipPlane);
    FieldReader::Read(fields, "orthographic", orthographic);
    FieldReader::Read(fields, "orthographicSize", orthographicSize);
    FieldReader::Read(fields, "depth", depth);
    FieldReader::Read(fields, "cullingMask", cullingMask);
    FieldReader::Read(fields, "depthTextureMode", depthTextureMode);
    float aspect = 0.0f;
    // Goes through SetAspect so that a value from the template gets the same check as one set in
    // code.
    if (FieldReader::Read(fields, "aspect", aspect)) SetAspect(aspect);
    auto target = fields.find("targetTexture");
    if (target != fields.end() && target->is_object()) {
        // The screen's size and 24 depth bits are the starting values for the reads below. A
        // "targetTexture" that is not an object leaves the current target as it is.
        int width = Screen::Width();
        int height = Screen::Height();
        int depthBits = 24;
        FieldReader::Read(*target, "width", width);
        FieldReader::Read(*target, "height", height);
        FieldReader::Read(*target, "depth", depthBits);
        targetTexture = std::make_shared<RenderTexture>(width, height, depthBits);
    }
}

void Camera::SetAspect(float aspect) {
    // Zero stands for "none set" and makes Aspect use the target's size. NaN fails the comparison,
    // and infinity needs the separate test.
    aspect_ = aspect > 0.0f && std::isfinite(aspect) ? aspect : 0.0f;
}

int Camera::PixelWidth() const {
    return targetTexture ? targetTexture->Width() : Screen::Width();
}

int Camera::PixelHeight() const {
    return targetTexture ? targetTexture->Height() : Screen::Height();
}

float Camera::Aspect() const {
    if (aspect_ > 0.0f) return aspect_;
    // Converted before dividing, as integer division would turn 1920 by 1080 into 1 instead of
    // about 1.78.
    return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
}

glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world) const {
    const Node* node = GetNode();
    const Projection& projection = GetProjection();
    // Undoes the node's position and then its rotation, leaving the point in camera axes with z
    // along the view.
    glm::vec3 p = glm::inverse(node->Rotation()) * (world - node->Position());
    // In perspective this is the half height at distance 1, scaled by z below. At 60 degrees it is
    // about 0.577, so a point 5.77 up at z 10 gives 1 * 0.5 + 0.5 = 1, the top edge.
    float halfHeight =
        orthographic ? projection.orthographicSize : std::tan(projection.fieldOfView * 0.5f * Mathf::Deg2Rad);
    float scale = orthographic ? 1.0f : p.z;
    // Avoids dividing by zero for a point level with the camera; the returned z stays the true
    // one.
    if (!orthographic && std::abs(scale) < 1e-6f) scale = 1e-6f;
    float halfWidth = halfHeight * Aspect();
    return {p.x / (scale * halfWidth) * 0.5f + 0.5f, p.y / (scale * halfHeight) * 0.5f + 0.5f, p.z};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

// Runs WorldToViewportPoint backwards, with z choosing the depth: (0.5, 0.5, z) lands z units
// straight ahead.
glm::vec3 Camera::ViewportToWorldPoint(glm::vec3 viewport) const {
    const Node* node = GetNode();
    const Projection& projection = GetProjection();
    float halfHeight =
        orthographic ? projection.orthographicSize : std::tan(projection.fieldOfView * 0.5f * Mathf::Deg2Rad);
    float scale = orthographic ? 1.0f : viewport.z;
    float halfWidth = halfHeight * Aspect();
    glm::vec3 local((viewport.x - 0.5f) * 2.0f * halfWidth * scale,
                    (viewport.y - 0.5f) * 2.0f * halfHeight * scale, viewport.z);
    return node->Position() + node->Rotation() * local;
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

glm::vec3 Camera::ViewportToScreenPoint(glm::vec3 viewport) const {
    return {viewport.x * static_cast<float>(PixelWidth()), viewport.y * static_cast<float>(PixelHeight()),
            viewport.z};
}

glm::vec3 Camera::ScreenToViewportPoint(glm::vec3 screen) const {
    return {screen.x / static_cast<float>(PixelWidth()), screen.y / static_cast<float>(PixelHeight()),
            screen.z};
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
    const Node* node = GetNode();
    glm::vec3 start = node->Position();
    glm::vec3 direction;
    if (orthographic) {
        start = ScreenToWorldPoint({screen, GetProjection().nearClipPlane});
        direction = Direction(node->Forward());
    } else {
        // Any positive depth gives the same direction in perspective, since Direction normalises
        // the difference; 1 is enough.
        direction = Direction(ScreenToWorldPoint({screen, 1.0f}) - start);
    }
    if (IsFinite(start) && direction != glm::vec3(0.0f)) return Ray(start, direction);
    // Nowhere to cast from or along: a ray of zero direction casts nothing.
    return Ray(IsFinite(node->Position()) ? node->Position() : glm::vec3(0.0f), glm::vec3(0.0f));
}

}  // namespace engine
