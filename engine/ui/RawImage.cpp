/*
 * Holds either a picture path or a shared render target, and takes its preferred and native sizes
 * from the render target alone.
 */
#include "engine/ui/RawImage.h"

#include "engine/render/RenderTexture.h"
#include "engine/template/FieldReader.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void RawImage::SetTexture(std::string path) {
    // The whole value is replaced, so a path and a render target are never set together by these
    // two overloads.
    texture_ = TextureValue{std::move(path), nullptr};
    LayoutChanged();
}

void RawImage::SetTexture(std::shared_ptr<RenderTexture> target) {
    texture_ = TextureValue{"", std::move(target)};
    LayoutChanged();
}

void RawImage::SetNativeSize() {
    RectTransform* rect = Rect();
    if (!rect || !texture_.target) return;
    // Equal anchors span nothing, so the size delta becomes the full size: a 256 by 128 target
    // gives a 256 by 128 rectangle.
    rect->SetAnchorMax(rect->AnchorMin());
    rect->SetSizeDelta(
        {static_cast<float>(texture_.target->Width()), static_cast<float>(texture_.target->Height())});
}

float RawImage::PreferredSize(int axis, float) const {
    if (!texture_.target) return 0.0f;
    return static_cast<float>(axis == 0 ? texture_.target->Width() : texture_.target->Height());
}

void RawImage::Load(const nlohmann::json& fields) {
    LoadGraphic(fields);
    FieldReader::Read(fields, "texture", texture_.path);
    glm::vec4 uv(uvRect.x, uvRect.y, uvRect.width, uvRect.height);
    if (FieldReader::Read(fields, "uvRect", uv)) uvRect = engine::Rect{uv.x, uv.y, uv.z, uv.w};
}

}  // namespace engine
