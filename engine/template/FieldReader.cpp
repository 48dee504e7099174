/*
 * Converts JSON values into vectors, rotations and assets, and tracks which component and file the
 * current thread is reading. Scope objects set that context and put the previous one back when
 * they end, so warnings can name their origin and references find their collector. Conversions
 * report a bad shape as an empty result, which lets the caller choose between warning and keeping
 * a default.
 */
#include "engine/template/FieldReader.h"

#include "engine/core/Quat.h"
#include "engine/template/TemplateLibrary.h"

namespace engine {
namespace {

using nlohmann::json;

/// Fills up to n parts from an array of numbers or an object keyed by the names; false for other shapes
/// or a part that is not a number.
bool ReadParts(const json& value, float* parts, int n, const char* const* names) {
    if (value.is_array()) {
        // Too many numbers is an error but too few is not: [5] over the fallback (1, 2, 3) gives
        // (5, 2, 3), because parts that are not listed stay untouched.
        if (value.size() > static_cast<size_t>(n)) return false;
        for (size_t i = 0; i < value.size(); ++i) {
            auto part = JsonInput::Number<float>(value[i]);
            if (!part) return false;
            parts[i] = *part;
        }
        return true;
    }
    if (!value.is_object()) return false;
    // Keys other than the given names are ignored. A failure may leave some parts already written,
    // so callers must drop the array when this returns false.
    for (int i = 0; i < n; ++i) {
        auto it = value.find(names[i]);
        if (it == value.end()) continue;
        auto part = JsonInput::Number<float>(*it);
        if (!part) return false;
        parts[i] = *part;
    }
    return true;
}

constexpr const char* kXyzw[] = {"x", "y", "z", "w"};
constexpr const char* kRgba[] = {"r", "g", "b", "a"};

/// What the fields being read on this thread belong to.
struct ReadContext {
    std::string_view source;
    std::string_view component;
    ReferenceFields* references = nullptr;
};

// One context per thread, so files read on different threads do not mix their names or collectors.
// It holds views and a raw pointer, so whatever a Scope was given must outlive that Scope.
thread_local ReadContext context;

/// " of 'Type' in 'Props/Turret'" for the current scope, empty outside every scope.
std::string Where() {
    std::string where;
    if (!context.component.empty()) where += " of '" + std::string(context.component) + "'";
    if (!context.source.empty()) where += " in '" + std::string(context.source) + "'";
    return where;
}

// The load has already run by the time this is called, as its result is the argument; this only
// adds the warning and passes the result through.
template <typename Asset>
std::optional<Asset> LoadOrWarn(std::optional<Asset> asset, std::string_view kind, std::string_view key,
                                const std::string& path) {
    if (!asset) {
        Log::Warning("Reference field '{}'{} names no {} '{}'; it stays empty", key, Where(), kind, path);
    }
    return asset;
}

}  // namespace

// The initialisers save the previous context before the body overwrites it. Scopes must therefore
// end in the reverse order of their creation, which local variables guarantee.
FieldReader::Scope::Scope(std::string_view source, std::string_view component, ReferenceFields* references)
    : source_(context.source), component_(context.component), references_(context.references) {
    context.source = source;
    context.component = component;
    // A null collector keeps the enclosing one, so a component's scope inside a tree build still
    // records into that build's collector.
    if (references != nullptr) context.references = references;
}

FieldReader::Scope::~Scope() {
    context.source = source_;
    context.component = component_;
    context.references = references_;
}

ReferenceFields* FieldReader::CurrentReferences() {
    return context.references;
}

std::string_view FieldReader::CurrentSource() {
    return context.source;
}

std::string_view FieldReader::CurrentComponent() {
    return context.component;
}

void FieldReader::WarnOutsideBuild(std::string_view key, const std::string& path) {
    Log::Warning("Reference field '{}'{} names '{}' outside a template or scene build; it stays empty", key,
                 Where(), path);
}

// The unnamed pointer is not read; its type alone selects the overload, and Read passes a null
// pointer of the field's asset type.
std::optional<Sprite> FieldReader::LoadAsset(std::string_view key, const std::string& path, const Sprite*) {
    return LoadOrWarn(Resources::LoadSprite(path), "sprite", key, path);
}

std::optional<AudioClipRef> FieldReader::LoadAsset(std::string_view key, const std::string& path,
                                                   const AudioClipRef*) {
    return LoadOrWarn(Resources::LoadClip(path), "clip", key, path);
}

std::optional<MaterialRef> FieldReader::LoadAsset(std::string_view key, const std::string& path,
                                                  const MaterialRef*) {
    return LoadOrWarn(Resources::LoadMaterial(path), "material", key, path);
}

std::shared_ptr<const Template> FieldReader::LoadTemplate(std::string_view key, const std::string& path) {
    auto found = TemplateLibrary::Load(path);
    if (!found)
        Log::Warning("Reference field '{}'{} names no template '{}'; it stays empty", key, Where(), path);
    return found;
}

std::optional<glm::vec3> FieldReader::ReadVector(const json& value, glm::vec3 fallback) {
    float parts[3] = {fallback.x, fallback.y, fallback.z};
    if (!ReadParts(value, parts, 3, kXyzw)) return std::nullopt;
    return glm::vec3(parts[0], parts[1], parts[2]);
}

std::optional<glm::vec2> FieldReader::ReadVector2(const json& value, glm::vec2 fallback) {
    float parts[2] = {fallback.x, fallback.y};
    if (!ReadParts(value, parts, 2, kXyzw)) return std::nullopt;
    return glm::vec2(parts[0], parts[1]);
}

std::optional<glm::vec4> FieldReader::ReadVector4(const json& value, glm::vec4 fallback) {
    float parts[4] = {fallback.x, fallback.y, fallback.z, fallback.w};
    // Chooses which set of names is looked up: {"r": 1, "a": 0.5} over the fallback (0, 0, 0, 1)
    // gives (1, 0, 0, 0.5). Arrays do not use names.
    bool colour = value.is_object() && (value.contains("r") || value.contains("a"));
    if (!ReadParts(value, parts, 4, colour ? kRgba : kXyzw)) return std::nullopt;
    return glm::vec4(parts[0], parts[1], parts[2], parts[3]);
}

std::optional<glm::quat> FieldReader::ReadRotation(const json& value) {
    // Angles that are left out count as zero, not as the current rotation: {"y": 90} becomes Euler
    // degrees (0, 90, 0).
    auto degrees = ReadVector(value, glm::vec3(0.0f));
    if (!degrees) return std::nullopt;
    return Quat::Euler(*degrees);
}

void FieldReader::WarnType(std::string_view key, const json& value) {
    Log::Warning("Field '{}'{} cannot take the {} value {}; it keeps its default", key, Where(),
                 value.type_name(), value.dump());
}

}  // namespace engine
