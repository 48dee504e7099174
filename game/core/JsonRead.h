#pragma once

// Binding of the static data records to JSON by property name.
//
// The whole data layer uses one JSON type, nlohmann::ordered_json, whose objects keep their members
// in file order (see game/core/OrderedMap.h for the maps that keep that order after reading).
// Every record type gets an ADL pair `from_json` / `to_json` (so `json.get<ActorInfo>()` and
// `nlohmann::ordered_json j = record;` work) written from one field list:
//
//     template <class Io, class R> void Fields(Io& io, R& r) { io("Id", r.Id); io("Name", r.Name); }
//     void from_json(const nlohmann::ordered_json& j, ActorInfo& r) {
//         JsonReader in(j, "ActorInfo");
//         Fields(in, r);
//     }
//     void to_json(nlohmann::ordered_json& j, const ActorInfo& r) { JsonWriter out(j); Fields(out, r); }
//
// Reading rules:
// - a key that is missing keeps the value the record already holds (its constructor default);
// - JSON null reads as the empty value for texts, lists, maps, optional and shared records, and
//   leaves a record held by value at its defaults; null for a number, bool or enum is a type error;
// - maps (std::map or OrderedMap, keyed by int or string) are JSON objects, read member by member in
//   file order; integer keys are written as strings ("1002": ...);
// - enums are their numbers; 3-vectors are objects {"x", "y", "z"} (a missing component is 0);
// - a number the field's type cannot hold (1e300 for an int or an enum, 1e40 for a float) is refused like
//   a wrong type;
// - a present key whose value has the wrong type throws `JsonFieldError`, whose `Field()` is the
//   path of the offending value inside the record ("SlotInfos[2].Type"), so the loader can name
//   the table and the field in its start-up error.

#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/JsonInput.h"
#include "game/core/OrderedMap.h"

namespace game {

/// A JSON value that does not fit the record field it is read into.
class JsonFieldError : public std::runtime_error {
public:
    /// Builds the error for the field path and the reason.
    JsonFieldError(std::string field, const std::string& reason)
        : std::runtime_error("field '" + field + "': " + reason), field_(std::move(field)), reason_(reason) {}
    /// The path of the offending value inside the record ("" for the record itself).
    const std::string& Field() const { return field_; }
    /// The reason without the path.
    const std::string& Reason() const { return reason_; }

private:
    std::string field_;
    std::string reason_;
};

/// Conversions of single JSON values with the reading rules above.
class JsonRead {
public:
    /// Reads the value of `key` into `out` when `j` holds the key; keeps `out` otherwise.
    template <class T>
    static void Field(const nlohmann::ordered_json& j, std::string_view key, T& out) {
        if (!j.is_object()) return;
        auto it = j.find(key);
        if (it == j.end()) return;
        Guard(std::string(key), [&] { Get(*it, out); });
    }

    /// Parses an integer map key ("1002"); throws `JsonFieldError` for anything else.
    static int IntKey(const std::string& key) {
        std::size_t used = 0;
        int value = 0;
        try {
            value = std::stoi(key, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == 0 || used != key.size()) throw JsonFieldError(key, "map key is not an integer");
        return value;
    }

    /// Reads one JSON value into `out` (the whole value, no key lookup).
    template <class T>
    static void Get(const nlohmann::ordered_json& v, T& out) {
        if constexpr (std::is_same_v<T, std::string>) {
            out = v.is_null() ? std::string() : v.get<std::string>();
        } else if constexpr (IsVector<T>::value) {
            out.clear();
            if (v.is_null()) return;
            RequireType(v.is_array(), "array", v);
            out.resize(v.size());
            for (std::size_t i = 0; i < v.size(); ++i) {
                Guard(IndexStep(i), [&] { Get(v[i], out[i]); });
            }
        } else if constexpr (IsMap<T>::value) {
            out.clear();
            if (v.is_null()) return;
            RequireType(v.is_object(), "object", v);
            for (auto it = v.begin(); it != v.end(); ++it) {
                auto& slot = out[MapKey<typename T::key_type>(it.key())];
                Guard(it.key(), [&] { Get(it.value(), slot); });
            }
        } else if constexpr (IsOptional<T>::value) {
            if (v.is_null()) {
                out.reset();
                return;
            }
            out.emplace();
            Get(v, *out);
        } else if constexpr (IsSharedPtr<T>::value) {
            if (v.is_null()) {
                out.reset();
                return;
            }
            auto made = std::make_shared<typename T::element_type>();
            Get(v, *made);
            out = std::move(made);
        } else if constexpr (std::is_same_v<T, glm::vec3>) {
            RequireType(v.is_object(), "object", v);
            out = glm::vec3(0.0f);
            Field(v, "x", out.x);
            Field(v, "y", out.y);
            Field(v, "z", out.z);
        } else if constexpr (std::is_same_v<T, bool>) {
            RequireType(v.is_boolean(), "boolean", v);
            out = v.get<bool>();
        } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
            RequireType(v.is_number(), "number", v);
            if constexpr (std::is_enum_v<T>) {
                out = static_cast<T>(InRange<std::underlying_type_t<T>>(v));
            } else {
                out = InRange<T>(v);
            }
        } else {
            // A record: its own from_json (found by ADL).
            v.get_to(out);
        }
    }

    /// Converts one value to JSON with the same rules (the inverse of `Get`).
    template <class T>
    static nlohmann::ordered_json Put(const T& value) {
        if constexpr (IsVector<T>::value) {
            nlohmann::ordered_json a = nlohmann::ordered_json::array();
            for (const auto& e : value) a.push_back(Put(e));
            return a;
        } else if constexpr (IsMap<T>::value) {
            nlohmann::ordered_json o = nlohmann::ordered_json::object();
            for (const auto& [k, e] : value) {
                if constexpr (std::is_same_v<typename T::key_type, int>) {
                    o[std::to_string(k)] = Put(e);
                } else {
                    o[k] = Put(e);
                }
            }
            return o;
        } else if constexpr (IsOptional<T>::value || IsSharedPtr<T>::value) {
            return value ? Put(*value) : nlohmann::ordered_json();
        } else if constexpr (std::is_same_v<T, glm::vec3>) {
            return nlohmann::ordered_json{{"x", value.x}, {"y", value.y}, {"z", value.z}};
        } else if constexpr (std::is_enum_v<T>) {
            return static_cast<std::underlying_type_t<T>>(value);
        } else {
            return nlohmann::ordered_json(value);
        }
    }

private:
    template <class T>
    struct IsVector : std::false_type {};
    template <class T, class A>
    struct IsVector<std::vector<T, A>> : std::true_type {};
    template <class T>
    struct IsMap : std::false_type {};
    template <class K, class V, class C, class A>
    struct IsMap<std::map<K, V, C, A>> : std::true_type {};
    template <class K, class V>
    struct IsMap<OrderedMap<K, V>> : std::true_type {};

    // The key of a map entry from its JSON member name.
    template <class K>
    static K MapKey(const std::string& name) {
        static_assert(std::is_same_v<K, int> || std::is_same_v<K, std::string>, "map keys are int or string");
        if constexpr (std::is_same_v<K, int>) {
            return IntKey(name);
        } else {
            return name;
        }
    }
    template <class T>
    struct IsOptional : std::false_type {};
    template <class T>
    struct IsOptional<std::optional<T>> : std::true_type {};
    template <class T>
    struct IsSharedPtr : std::false_type {};
    template <class T>
    struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

    // The number in `v` as T; a value T cannot hold (1e300 for an int, 1e40 for a float) is refused.
    template <class T>
    static T InRange(const nlohmann::ordered_json& v) {
        if (auto number = engine::JsonInput::Number<T>(v)) return *number;
        throw JsonFieldError("", "value " + v.dump() + " is out of the field's range");
    }

    static void RequireType(bool ok, const char* expected, const nlohmann::ordered_json& v) {
        if (!ok)
            throw JsonFieldError("", std::string("type must be ") + expected + ", but is " + v.type_name());
    }

    // The path step of a list element, "[2]". Built by appending: g++ 12 misreads a literal joined in
    // front of a temporary text as an overlapping copy (-Wrestrict) once it is inlined deep enough.
    static std::string IndexStep(std::size_t i) {
        std::string step = "[";
        step += std::to_string(i);
        step += ']';
        return step;
    }

    // Runs a read step and puts `step` in front of the path of any error it raises.
    template <class F>
    static void Guard(const std::string& step, F&& read) {
        try {
            read();
        } catch (const JsonFieldError& e) {
            std::string path = step;
            if (!e.Field().empty()) {
                if (e.Field().front() != '[') path += '.';
                path += e.Field();
            }
            throw JsonFieldError(path, e.Reason());
        } catch (const nlohmann::ordered_json::exception& e) {
            throw JsonFieldError(step, e.what());
        }
    }
};

/// Field visitor that reads a record from a JSON object (see the top of this file).
class JsonReader {
public:
    /// Starts reading `j` as a record named `typeName`; null reads as all defaults.
    JsonReader(const nlohmann::ordered_json& j, std::string_view typeName) : j_(j) {
        if (!j.is_object() && !j.is_null()) {
            throw JsonFieldError("", std::string(typeName) + " must be an object, but is " + j.type_name());
        }
    }
    /// Reads one field when present.
    template <class T>
    void operator()(std::string_view key, T& out) {
        JsonRead::Field(j_, key, out);
    }

private:
    const nlohmann::ordered_json& j_;
};

/// Field visitor that writes a record as a JSON object.
class JsonWriter {
public:
    /// Starts writing into `j`, which becomes an object.
    explicit JsonWriter(nlohmann::ordered_json& j) : j_(j) { j_ = nlohmann::ordered_json::object(); }
    /// Writes one field.
    template <class T>
    void operator()(std::string_view key, const T& value) {
        j_[std::string(key)] = JsonRead::Put(value);
    }

private:
    nlohmann::ordered_json& j_;
};

}  // namespace game

/// Defines a record's `from_json` and `to_json` from the `Fields(io, record)` template of its .cpp, which
/// names every field once for reading and writing alike. Use inside namespace game.
#define REDOUBT_JSON_BINDING(Type)                             \
    void from_json(const nlohmann::ordered_json& j, Type& r) { \
        JsonReader in(j, #Type);                               \
        Fields(in, r);                                         \
    }                                                          \
    void to_json(nlohmann::ordered_json& j, const Type& r) {   \
        JsonWriter out(j);                                     \
        Fields(out, r);                                        \
    }
