#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/core/JsonRead.h"

namespace game {

/// Objects kept as compact JSON text under a key of the settings store. Neither call flushes.
class SettingsStoreJson {
public:
    /// Stores the value's JSON text under the key; false when it cannot be serialised.
    template <class T>
    static bool SetObject(engine::SettingsStore& store, const std::string& key, const T& value) {
        try {
            store.SetString(key, JsonRead::Put(value).dump());
            return true;
        } catch (const std::exception& e) {
            engine::Log::Warning("Profile: {0} could not be written: {1}", key, e.what());
            return false;
        }
    }

    /// The value under the key; none when the key is absent or holds "null". Text that is not JSON of the
    /// value's shape (damaged by hand or by an old build) gives none too, with a warning naming the key, so
    /// the caller puts its default in place and the rest of the profile still loads.
    template <class T>
    static std::optional<T> GetObject(engine::SettingsStore& store, const std::string& key) {
        if (!store.HasKey(key)) return std::nullopt;
        const std::string text = store.GetString(key, "");
        try {
            const auto j = nlohmann::ordered_json::parse(text);
            if (j.is_null()) return std::nullopt;
            T value{};
            JsonRead::Get(j, value);
            return value;
        } catch (const std::exception& e) {
            engine::Log::Warning("Profile: the stored {0} is not valid ({1}); it is repaired to its default",
                                 key, e.what());
            return std::nullopt;
        }
    }
};

}  // namespace game
