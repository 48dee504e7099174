#pragma once

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>

namespace engine {

// Guards for numbers that come from tables, tuning, root motion and other objects' positions. A NaN or an
// infinity that reaches a transform or a stored setting spreads (by contact, by parenting, by averaging)
// and never goes away, so setters and write-backs refuse it: the old value stays, and builds with checks
// (Debug and RelWithDebInfo) warn once per object and field so the source can be found.

/// True when the value is neither NaN nor infinite.
inline bool IsFinite(float value) {
    return std::isfinite(value);
}
/// True when the value is neither NaN nor infinite.
inline bool IsFinite(double value) {
    return std::isfinite(value);
}
/// True when every component is finite.
inline bool IsFinite(const glm::vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
/// True when every component is finite.
inline bool IsFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
/// True when every component is finite.
inline bool IsFinite(const glm::vec4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}
/// True when every component is finite.
inline bool IsFinite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

/// Reports a refused non-finite value: in builds with checks, one warning line per object and field,
/// "<owner>.<field>: refused a non-finite value (kept the previous one)"; nothing in Release.
void WarnNonFinite(const void* object, std::string_view owner, std::string_view field);

/// Forgets the warnings given for an object, so a new object at the same address is told again.
void ForgetNonFinite(const void* object);

/// Stores value in slot when it is finite and returns true; otherwise keeps slot, reports it through
/// WarnNonFinite and returns false.
template <typename T>
bool AssignFinite(T& slot, const T& value, const void* object, std::string_view owner,
                  std::string_view field) {
    if (IsFinite(value)) {
        slot = value;
        return true;
    }
    WarnNonFinite(object, owner, field);
    return false;
}

}  // namespace engine
