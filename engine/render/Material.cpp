/*
 * Keeps a material's floats, colours, vectors and textures in maps keyed by property name, with
 * its enabled keywords in a separate list. The numeric setters test a value before they touch a
 * map, so stored numbers stay finite and a refused value leaves no new entry behind. FromRef feeds
 * a loaded description through those same setters, Load puts the result in a new object, and
 * LoadShared puts a cache in front of Load.
 */
#include "engine/render/Material.h"

#include <algorithm>

#include "engine/core/Finite.h"
#include "engine/resource/MaterialRef.h"
#include "engine/resource/Resources.h"

namespace engine {

namespace {

template <typename Map, typename Value>
Value Lookup(const Map& map, const std::string& name, Value fallback) {
    auto it = map.find(name);
    return it == map.end() ? fallback : it->second;
}

glm::vec4 ToVec4(const std::array<float, 4>& v) {
    return {v[0], v[1], v[2], v[3]};
}

}  // namespace

Material::Material(std::string shader) : shader_(std::move(shader)) {}

Material::~Material() {
    ForgetNonFinite(this);
}

void Material::SetFloat(const std::string& name, float value) {
    if (!IsFinite(value)) {
        WarnNonFinite(this, "Material", name);
        return;
    }
    floats_[name] = value;
}

void Material::SetColor(const std::string& name, glm::vec4 value) {
    if (!IsFinite(value)) {
        WarnNonFinite(this, "Material", name);
        return;
    }
    colors_[name] = value;
}

void Material::SetVector(const std::string& name, glm::vec4 value) {
    if (!IsFinite(value)) {
        WarnNonFinite(this, "Material", name);
        return;
    }
    vectors_[name] = value;
}

// Creates the entry when the name is unset: it then has no picture or target and a scale of 1, 1,
// yet HasProperty reports it. A later SetTexture keeps this offset.
void Material::SetTextureOffset(const std::string& name, glm::vec2 offset) {
    if (!IsFinite(offset)) {
        WarnNonFinite(this, "Material", name);
        return;
    }
    textures_[name].offset = offset;
}

void Material::SetTextureScale(const std::string& name, glm::vec2 scale) {
    if (!IsFinite(scale)) {
        WarnNonFinite(this, "Material", name);
        return;
    }
    textures_[name].scale = scale;
}

// The render queue is not taken from ref, so the result starts at DefaultRenderQueue; a keyword
// listed twice is kept once.
Material Material::FromRef(const MaterialRef& ref) {
    Material material(ref.shader);
    material.name_ = ref.name;
    for (const auto& [key, value] : ref.floats) material.SetFloat(key, value);
    for (const auto& [key, value] : ref.colors) material.SetColor(key, ToVec4(value));
    for (const auto& [key, value] : ref.vectors) material.SetVector(key, ToVec4(value));
    for (const auto& [key, value] : ref.textures) material.SetTexture(key, value);
    for (const auto& keyword : ref.keywords) material.EnableKeyword(keyword);
    return material;
}

std::shared_ptr<Material> Material::Load(std::string_view path) {
    auto ref = Resources::LoadMaterial(path);
    if (!ref) return nullptr;
    return std::make_shared<Material>(FromRef(*ref));
}

float Material::GetFloat(const std::string& name, float fallback) const {
    return Lookup(floats_, name, fallback);
}

glm::vec4 Material::GetColor(const std::string& name, glm::vec4 fallback) const {
    return Lookup(colors_, name, fallback);
}

glm::vec4 Material::GetVector(const std::string& name, glm::vec4 fallback) const {
    return Lookup(vectors_, name, fallback);
}

std::shared_ptr<Material> Material::LoadShared(std::string_view path) {
    // Weak pointers let a material die with its last holder; the cache alone keeps none alive.
    static std::map<std::string, std::weak_ptr<Material>, std::less<>> loaded;
    auto it = loaded.find(path);
    if (it != loaded.end()) {
        // An expired entry fails to lock and falls through to a fresh load, which overwrites it. A
        // failed load is not cached, so the next call tries again.
        if (auto material = it->second.lock()) return material;
    }
    auto material = Load(path);
    if (material) loaded.insert_or_assign(std::string(path), material);
    return material;
}

void Material::SetTexture(const std::string& name, std::string path) {
    // Edits the entry in place so offset and scale survive a change of picture; the other source
    // is cleared because a value names a picture or a target, not both.
    TextureValue& texture = textures_[name];
    texture.path = std::move(path);
    texture.target = nullptr;
}

void Material::SetTexture(const std::string& name, std::shared_ptr<RenderTexture> target) {
    TextureValue& texture = textures_[name];
    texture.path.clear();
    texture.target = std::move(target);
}

TextureValue Material::GetTexture(const std::string& name) const {
    return Lookup(textures_, name, TextureValue{});
}

glm::vec2 Material::GetTextureOffset(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? glm::vec2(0.0f) : it->second.offset;
}

glm::vec2 Material::GetTextureScale(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? glm::vec2(1.0f) : it->second.scale;
}

bool Material::HasProperty(const std::string& name) const {
    return floats_.contains(name) || colors_.contains(name) || vectors_.contains(name) ||
           textures_.contains(name);
}

void Material::EnableKeyword(const std::string& keyword) {
    // Keeps the list free of duplicates; turning on a keyword that is already on leaves its place
    // in the order.
    if (!IsKeywordEnabled(keyword)) keywords_.push_back(keyword);
}

void Material::DisableKeyword(const std::string& keyword) {
    std::erase(keywords_, keyword);
}

bool Material::IsKeywordEnabled(const std::string& keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

}  // namespace engine
