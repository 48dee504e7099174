#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Handle.h"
#include "engine/template/ReferenceFields.h"

namespace engine {

class Template;

/// Reads configured fields of a component from its template entry by name. A missing key keeps the
/// field's default; a value of the wrong type, or a number the field's type cannot hold (1e300 for an
/// int), keeps it too and logs a warning naming the key (and, while a template or scene is read, the
/// component type and the file). Vectors accept [x, y, z] or {"x": .., "y": .., "z": ..} (missing parts
/// keep the default's); rotations are Euler degrees in the same shapes; lists take a JSON array whose
/// every entry fits.
///
/// Reference fields take a text naming what they refer to:
/// - `Handle<Node>` and `Handle<T>` (T a component type): a node of the tree being built, by a path
///   that begins with the root's name ("Turret/Barrel"), and for Handle<T> that node's component of type
///   T. They are set once the whole tree (or every root of a scene) is built, so the order of nodes in
///   the file does not matter, and Object::Instantiate points the copies' handles at the copies.
/// - `std::optional<Sprite>`, `std::optional<AudioClipRef>`, `std::optional<MaterialRef>` and
///   `std::shared_ptr<const Template>`: an asset by resource path, loaded while the field is read.
/// A reference that cannot be resolved stays empty with a warning naming the template or scene, the
/// component type and the field. An empty text is no reference.
class FieldReader {
public:
    /// Reads fields[key] into value when present and convertible; true when the value was read (for a
    /// node or component reference: recorded for resolution).
    template <typename T>
    static bool Read(const nlohmann::json& fields, std::string_view key, T& value);

    /// A vector from [x, y(, z)] or {"x", "y"(, "z")}, parts missing from the JSON taken from fallback.
    static std::optional<glm::vec3> ReadVector(const nlohmann::json& value, glm::vec3 fallback);
    /// A 2D vector in the same shapes.
    static std::optional<glm::vec2> ReadVector2(const nlohmann::json& value, glm::vec2 fallback);
    /// A 4D vector or colour from [x, y, z, w] or {"x".."w"} / {"r".."a"}.
    static std::optional<glm::vec4> ReadVector4(const nlohmann::json& value, glm::vec4 fallback);
    /// A rotation from Euler degrees (see Quat::Euler) in the vector shapes.
    static std::optional<glm::quat> ReadRotation(const nlohmann::json& value);

    /// While a scope lives, the fields read on this thread belong to a component type of a template or
    /// scene file (named in warnings), and their node and component references are collected by
    /// `references` (null: by the enclosing scope's). Scopes nest.
    class Scope {
    public:
        /// Opens a scope for `component` (may be empty) of `source`.
        Scope(std::string_view source, std::string_view component, ReferenceFields* references = nullptr);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::string_view source_;
        std::string_view component_;
        ReferenceFields* references_;
    };
    /// The references collector of the innermost scope (null outside every scope).
    static ReferenceFields* CurrentReferences();
    /// The template or scene of the innermost scope (empty outside every scope).
    static std::string_view CurrentSource();
    /// The component type of the innermost scope (empty outside a component's fields).
    static std::string_view CurrentComponent();

private:
    template <typename T>
    struct IsHandle : std::false_type {};
    template <typename T>
    struct IsHandle<Handle<T>> : std::true_type {};
    template <typename T>
    struct IsList : std::false_type {};
    template <typename T, typename A>
    struct IsList<std::vector<T, A>> : std::true_type {};

    /// The value as T, or none when it does not fit.
    template <typename T>
    static std::optional<T> Convert(const nlohmann::json& value, const T& current);
    /// Records a node or component reference with the current scope's collector.
    template <typename T>
    static bool Refer(std::string_view key, const std::string& path, Handle<T>& handle);
    static void WarnOutsideBuild(std::string_view key, const std::string& path);
    static std::optional<Sprite> LoadAsset(std::string_view key, const std::string& path, const Sprite*);
    static std::optional<AudioClipRef> LoadAsset(std::string_view key, const std::string& path,
                                                 const AudioClipRef*);
    static std::optional<MaterialRef> LoadAsset(std::string_view key, const std::string& path,
                                                const MaterialRef*);
    static std::shared_ptr<const Template> LoadTemplate(std::string_view key, const std::string& path);
    static void WarnType(std::string_view key, const nlohmann::json& value);
};

template <typename T>
std::optional<T> FieldReader::Convert(const nlohmann::json& value, const T& current) {
    if constexpr (std::is_same_v<T, glm::vec3>) {
        return ReadVector(value, current);
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        return ReadVector2(value, current);
    } else if constexpr (std::is_same_v<T, glm::vec4>) {
        return ReadVector4(value, current);
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        return ReadRotation(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (value.is_boolean()) return value.template get<bool>();
        return std::nullopt;
    } else if constexpr (std::is_arithmetic_v<T>) {
        return JsonInput::Number<T>(value);
    } else if constexpr (std::is_enum_v<T>) {
        auto number = JsonInput::Number<std::underlying_type_t<T>>(value);
        if (!number) return std::nullopt;
        return static_cast<T>(*number);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (value.is_string()) return value.template get<std::string>();
        return std::nullopt;
    } else if constexpr (IsList<T>::value) {
        if (!value.is_array()) return std::nullopt;
        T list;
        typename T::value_type fallback{};
        for (const auto& entry : value) {
            auto converted = Convert(entry, fallback);
            if (!converted) return std::nullopt;
            list.push_back(std::move(*converted));
        }
        return list;
    } else {
        try {
            return value.template get<T>();
        } catch (const nlohmann::json::exception&) {
            return std::nullopt;
        }
    }
}

template <typename T>
bool FieldReader::Refer(std::string_view key, const std::string& path, Handle<T>& handle) {
    handle = nullptr;
    if (path.empty()) return true;
    ReferenceFields* references = CurrentReferences();
    if (references == nullptr) {
        WarnOutsideBuild(key, path);
        return false;
    }
    references->Add(handle, path, std::string(CurrentSource()), std::string(CurrentComponent()),
                    std::string(key));
    return true;
}

template <typename T>
bool FieldReader::Read(const nlohmann::json& fields, std::string_view key, T& value) {
    if (!fields.is_object()) return false;
    auto it = fields.find(key);
    if (it == fields.end() || it->is_null()) return false;
    constexpr bool kNodeReference = IsHandle<T>::value;
    constexpr bool kAsset =
        std::is_same_v<T, std::optional<Sprite>> || std::is_same_v<T, std::optional<AudioClipRef>> ||
        std::is_same_v<T, std::optional<MaterialRef>> || std::is_same_v<T, std::shared_ptr<const Template>>;
    if constexpr (kNodeReference || kAsset) {
        if (!it->is_string()) {
            WarnType(key, *it);
            return false;
        }
        const std::string& path = it->template get_ref<const std::string&>();
        if constexpr (kNodeReference) {
            return Refer(key, path, value);
        } else if constexpr (std::is_same_v<T, std::shared_ptr<const Template>>) {
            value = path.empty() ? nullptr : LoadTemplate(key, path);
            return value != nullptr;
        } else {
            value = path.empty() ? std::nullopt
                                 : LoadAsset(key, path, static_cast<typename T::value_type*>(nullptr));
            return value.has_value();
        }
    } else {
        std::optional<T> read = Convert(*it, value);
        if (!read) {
            WarnType(key, *it);
            return false;
        }
        value = std::move(*read);
        return true;
    }
}

}  // namespace engine
