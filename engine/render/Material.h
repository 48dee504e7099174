#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RenderTexture;
struct MaterialRef;

/// A texture a material property points at: a picture by resource path, or a render target.
struct TextureValue {
    /// Resource path of a picture (empty for a render target).
    std::string path;
    /// The render target shown (null for a picture).
    std::shared_ptr<RenderTexture> target;
    /// Offset of the texture coordinates.
    glm::vec2 offset{0.0f};
    /// Scale of the texture coordinates.
    glm::vec2 scale{1.0f};
    /// True when it names neither.
    bool Empty() const { return path.empty() && !target; }
};

/// A shader name with its property values: floats, colours, vectors, textures and keywords. Copying a
/// material makes an independent instance (widgets and renderers own one when they change properties). A
/// float, colour, vector, offset or scale that is not finite is refused: the property keeps its value (or
/// stays unset), and builds with checks warn once per material and property.
class Material {
public:
    /// An empty material of a shader.
    explicit Material(std::string shader = "");
    Material(const Material& other) = default;
    Material(Material&& other) = default;
    Material& operator=(const Material& other) = default;
    Material& operator=(Material&& other) = default;
    ~Material();
    /// A material built from a loaded description.
    static Material FromRef(const MaterialRef& ref);
    /// The material at a resource path (through Resources::LoadMaterial); none when missing.
    static std::shared_ptr<Material> Load(std::string_view path);
    /// The asset's own material at a resource path: every caller gets the same object while one holds it
    /// (what renderers share); none when missing.
    static std::shared_ptr<Material> LoadShared(std::string_view path);

    /// Render queue the shader's default puts it in when not set.
    static constexpr int DefaultRenderQueue = 2000;

    /// Shader name.
    const std::string& Shader() const { return shader_; }
    /// Sets the shader name.
    void SetShader(std::string shader) { shader_ = std::move(shader); }
    /// Name shown in diagnostics (the resource's file name when loaded).
    const std::string& Name() const { return name_; }
    /// Sets the diagnostic name.
    void SetName(std::string name) { name_ = std::move(name); }

    /// Sets a float property ("_Alpha").
    void SetFloat(const std::string& name, float value);
    /// A float property, or fallback when unset.
    float GetFloat(const std::string& name, float fallback = 0.0f) const;
    /// Sets a colour property (r, g, b, a).
    void SetColor(const std::string& name, glm::vec4 value);
    /// A colour property, or fallback when unset.
    glm::vec4 GetColor(const std::string& name, glm::vec4 fallback = glm::vec4(1.0f)) const;
    /// Sets a vector property ("_Center").
    void SetVector(const std::string& name, glm::vec4 value);
    /// A vector property, or fallback when unset.
    glm::vec4 GetVector(const std::string& name, glm::vec4 fallback = glm::vec4(0.0f)) const;
    /// Sets a texture property to a picture path ("_MainTex").
    void SetTexture(const std::string& name, std::string path);
    /// Sets a texture property to a render target.
    void SetTexture(const std::string& name, std::shared_ptr<RenderTexture> target);
    /// A texture property (empty when unset).
    TextureValue GetTexture(const std::string& name) const;
    /// Sets the offset of a texture property's coordinates (the texture itself stays).
    void SetTextureOffset(const std::string& name, glm::vec2 offset);
    /// The offset of a texture property's coordinates (0, 0 when unset).
    /// (No copy of the texture value: the laser scope reads it each frame.)
    glm::vec2 GetTextureOffset(const std::string& name) const;
    /// Sets the scale of a texture property's coordinates.
    void SetTextureScale(const std::string& name, glm::vec2 scale);
    /// The scale of a texture property's coordinates (1, 1 when unset).
    glm::vec2 GetTextureScale(const std::string& name) const;
    /// Draw order among materials (lower first; 2000 opaque, 3000 transparent).
    int RenderQueue() const { return renderQueue_; }
    /// Sets the draw order.
    void SetRenderQueue(int queue) { renderQueue_ = queue; }
    /// True when a property of any kind has the name.
    bool HasProperty(const std::string& name) const;
    /// Turns a shader keyword on.
    void EnableKeyword(const std::string& keyword);
    /// Turns a shader keyword off.
    void DisableKeyword(const std::string& keyword);
    /// True when the keyword is on.
    bool IsKeywordEnabled(const std::string& keyword) const;
    /// The keywords that are on, in the order they were turned on.
    const std::vector<std::string>& Keywords() const { return keywords_; }

private:
    std::string shader_;
    std::string name_;
    int renderQueue_ = DefaultRenderQueue;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, glm::vec4, std::less<>> colors_;
    std::map<std::string, glm::vec4, std::less<>> vectors_;
    std::map<std::string, TextureValue, std::less<>> textures_;
    std::vector<std::string> keywords_;
};

}  // namespace engine
