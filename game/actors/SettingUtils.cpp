/*
 * Turns drags in pixels into aim angles, using look settings from the app's settings store with
 * built-in defaults behind them. A drag passes the dead zone and the angle conversion as separate
 * calls, and each fetches its rates or limits through `read`. `read` looks up the default first
 * and hands it to the store as the fallback. Nothing read from the store is kept here, so a
 * changed setting takes effect at the next call.
 */
#include "game/actors/SettingUtils.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/app/App.h"
#include "engine/core/Mathf.h"
#include "engine/render/Screen.h"
#include "engine/store/SettingsStore.h"
#include "game/core/Singleton.h"

namespace game {

namespace {

struct Entry {
    std::string key;
    float value;
};

constexpr std::size_t kEntryCount = 9;

/// The defaults of every look-tuning key, with the key kept as a string so the store is asked without
/// building one per call.
struct Defaults {
    std::array<Entry, kEntryCount> entries;

    Defaults() {
        // The floor of 1 keeps the division below finite when the screen reports no width. A width
        // of 1500 gives 75 / 1500 = 0.05 degrees per pixel, so a drag across the whole screen
        // turns 75 degrees.
        const float width = static_cast<float>(std::max(1, engine::Screen::Width()));
        const float rate = SettingUtils::defaultFov / width;
        entries = {{{"YawAngleRate", rate},
                    {"PitchAngleRate", rate},
                    {"YawAngleRateScoping", rate * 0.5f},
                    {"PitchAngleRateScoping", rate * 0.5f},
                    {"PitchAngleLimit", 90.0f},
                    {"IgnoreDeltaXOnDrag", 0.1f},
                    {"IgnoreDeltaYOnDrag", 0.1f},
                    {"FreePerspectiveX", 50.0f},
                    {"FreePerspectiveY", 50.0f}}};
    }

    const Entry* Find(std::string_view key) const {
        for (const Entry& entry : entries)
            if (entry.key == key) return &entry;
        return nullptr;
    }
};

Defaults& defaults() {
    static Defaults instance;
    return instance;
}

engine::SettingsStore* store() {
    engine::App* app = engine::App::Current();
    return app ? &app->Settings() : nullptr;
}

float read(std::string_view key) {
    const Entry* entry = defaults().Find(key);
    const float def = entry ? entry->value : 1.0f;
    engine::SettingsStore* settings = store();
    // Without a running app there is no store, and the look code still works on its defaults.
    if (!settings) return def;
    // A key of another type reads as the default, as the store answers it.
    return entry ? settings->GetFloat(entry->key, def) : settings->GetFloat(std::string(key), def);
}

}  // namespace

SettingUtils& SettingUtils::Instance() {
    return Singleton<SettingUtils>::getInstance();
}

float SettingUtils::GetDefaultPrefsValue(std::string_view key) {
    const Entry* entry = defaults().Find(key);
    return entry ? entry->value : 1.0f;
}

float SettingUtils::GetPrefsValue(std::string_view key) {
    return read(key);
}

float SettingUtils::GetPrefsScale(std::string_view key) {
    const float def = GetDefaultPrefsValue(key);
    // A default of 0 has no meaningful ratio, so the scale is then 1. With "PitchAngleLimit"
    // stored as 45 the result is 45 / 90 = 0.5.
    return def != 0.0f ? read(key) / def : 1.0f;
}

void SettingUtils::SetPrefsScale(std::string_view key, float scale) {
    if (engine::SettingsStore* settings = store())
        settings->SetFloat(std::string(key), GetDefaultPrefsValue(key) * scale);
}

glm::vec2 SettingUtils::DoDelta2Angle(glm::vec2 delta, float yawRate, float pitchRate) {
    return {delta.y * pitchRate, delta.x * yawRate};
}

glm::vec2 SettingUtils::Delta2Angle(glm::vec2 delta) {
    if (Instance().IsScoping)
        return DoDelta2Angle(delta, read("YawAngleRateScoping"), read("PitchAngleRateScoping"));
    return DoDelta2Angle(delta, read("YawAngleRate"), read("PitchAngleRate"));
}

glm::vec2 SettingUtils::DoGetDragDelta(glm::vec2 delta, float limitX, float limitY) {
    if (delta == glm::vec2(0.0f)) return delta;
    // This also keeps both divisors below away from 0.
    if (engine::Mathf::Approximately(delta.x, 0.0f) || engine::Mathf::Approximately(delta.y, 0.0f))
        return delta;
    const float x = std::fabs(delta.x);
    const float y = std::fabs(delta.y);
    // With limits of 0.1, (1, 20) gives 0.05 and loses its x, (20, 1) loses its y, and (5, 20)
    // gives 0.25 and stays diagonal.
    if (x / y <= limitX)
        delta.x = 0.0f;
    else if (y / x <= limitY)
        delta.y = 0.0f;
    return delta;
}

glm::vec2 SettingUtils::GetDragDelta(glm::vec2 delta) {
    return DoGetDragDelta(delta, read("IgnoreDeltaXOnDrag"), read("IgnoreDeltaYOnDrag"));
}

float SettingUtils::GetDragLimitAngle(float pitch) {
    // The setting spans the whole range, so the default 90 allows 45 degrees up and 45 down.
    const float half = read("PitchAngleLimit") * 0.5f;
    return engine::Mathf::Clamp(pitch, -half, half);
}

void SettingUtils::ResetDefaultsForTests() {
    defaults() = Defaults();
}

}  // namespace game
