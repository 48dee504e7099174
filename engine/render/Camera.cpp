#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Mathf.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/template/FieldReader.h"

namespace engine {

namespace {

std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

}  // namespace

Camera* Camera::Main() {
    for (Camera* camera : EnabledCameras()) {
        if (camera->GetNode()->CompareTag("MainCamera")) return camera;
    }
    return nullptr;
}

const std::vector<Camera*>& Camera::AllCameras() {
    return EnabledCameras();
}

void Camera::OnEnable() {
    EnabledCameras().push_back(this);
}

void Camera::OnDisable() {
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
    if (FieldReader::Read(fields, "aspect", aspect)) SetAspect(aspect);
    auto target = fields.find("targetTexture");
    if (target != fields.end() && target->is_object()) {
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
    return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
}

glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world) const {
    const Node* node = GetNode();
    glm::vec3 p = glm::inverse(node->Rotation()) * (world - node->Position());
    float halfHeight = orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    float scale = orthographic ? 1.0f : p.z;
    if (!orthographic && std::abs(scale) < 1e-6f) scale = 1e-6f;
    float halfWidth = halfHeight * Aspect();
    return {p.x / (scale * halfWidth) * 0.5f + 0.5f, p.y / (scale * halfHeight) * 0.5f + 0.5f, p.z};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ViewportToWorldPoint(glm::vec3 viewport) const {
    const Node* node = GetNode();
    float halfHeight = orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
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
    if (orthographic) {
        glm::vec3 start = ScreenToWorldPoint({screen, nearClipPlane});
        return Ray(start, GetNode()->Forward());
    }
    glm::vec3 start = GetNode()->Position();
    glm::vec3 through = ScreenToWorldPoint({screen, 1.0f});
    return Ray(start, through - start);
}

}  // namespace engine
