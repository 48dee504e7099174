/*
 * Builds the battle camera's set of looks from constants and lets template data override single
 * fields of it. The intended order is `GetDefault` first, then `Load` on the result, since `Load`
 * writes in place and leaves alone what the data does not name. `Load` matches each JSON key
 * against the table from `Entries`, whose member pointers lead to the state to change, and hands
 * that state to `LoadState`. The field readers beneath it work on a copy and store it only after
 * its check passes, so a rejected value leaves the field as it was. `NameOf` uses the same table
 * in the other direction.
 */
#include "game/actors/CameraStates.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/template/FieldReader.h"

namespace game {
namespace {

using engine::FieldReader;
using engine::Log;

// Sets six fields only. Orientation, the angle limits and the mirror fields keep the initial
// values of `CameraState`, so the looks built here share drag limits of 45 degrees in pitch and 65
// in yaw.
CameraState State(glm::vec3 offset, Pivot pivot, glm::vec3 constantPivot, float fov, float nearClip,
                  glm::vec2 follow) {
    CameraState state;
    state.Offset = offset;
    state.Pivot = pivot;
    state.ConstantPivot = constantPivot;
    state.FOV = fov;
    state.NearClip = nearClip;
    state.FollowVelocity = follow;
    return state;
}

// Takes the state by value, so the caller's copy is untouched. The mirror pivot is fixed to the
// right shoulder, which both callers also use for the normal look: their two sides differ only in
// the offset.
CameraState Mirrored(CameraState state, glm::vec3 mirrorOffset) {
    state.CustomMirror = true;
    state.MirrorOffset = mirrorOffset;
    state.MirrorPivot = Pivot::rightShoulder;
    state.MirrorConstantPivot = glm::vec3(0.0f);
    return state;
}

// " in 'ScenePrefabs/SceneCamera'" while a template or scene is read, else nothing.
std::string In() {
    const std::string_view source = FieldReader::CurrentSource();
    return source.empty() ? std::string() : " in '" + std::string(source) + "'";
}

// Reads a number field and keeps it only inside (min, max): an out-of-range value warns like a wrong type.
void ReadInRange(const nlohmann::json& fields, const char* key, float& value, float min, float max,
                 std::string_view where) {
    float read = value;
    if (!FieldReader::Read(fields, key, read)) return;
    // Written as a negated "inside" test so that NaN, for which both comparisons are false, is
    // refused too. The limits themselves are refused: an FOV of 180 warns, 179.5 is stored.
    if (!(read > min && read < max)) {
        Log::Warning(
            "Field '{}' of '{}'{} must lie between {} and {} (exclusive), not {}; it keeps its default", key,
            where, In(), min, max, read);
        return;
    }
    value = read;
}

// Reads a vector field and keeps it only when every part lies within min..max.
template <typename V>
void ReadVectorInRange(const nlohmann::json& fields, const char* key, V& value, float min, float max,
                       std::string_view where) {
    V read = value;
    if (!FieldReader::Read(fields, key, read)) return;
    // One bad part rejects the whole vector, and only the first bad part is reported. With limits
    // 0..1, a FollowVelocity of (0.5, 1.2) fails at index 1 and the 0.5 is dropped as well.
    for (int i = 0; i < V::length(); ++i) {
        if (!(read[i] >= min && read[i] <= max)) {
            Log::Warning(
                "Field '{}' of '{}'{} must have every part within {}..{}, not {}; it keeps its default", key,
                where, In(), min, max, read[i]);
            return;
        }
    }
    value = read;
}

void ReadPivot(const nlohmann::json& fields, const char* key, Pivot& value, std::string_view where) {
    // Read as an integer and checked before the cast, so no value outside the enumerators reaches
    // `Pivot`. A new enumerator needs the upper bound and the warning text changed along with it.
    int read = static_cast<int>(value);
    if (!FieldReader::Read(fields, key, read)) return;
    if (read < 0 || read > 2) {
        Log::Warning(
            "Field '{}' of '{}'{} must be 0 (constant), 1 (rightShoulder) or 2 (leftShoulder), not "
            "{}; it keeps its default",
            key, where, In(), read);
        return;
    }
    value = static_cast<Pivot>(read);
}

// The ranges declared in CameraStates.h.
constexpr float kMaxDistance = 100.0f;
constexpr float kMaxAngle = 180.0f;
constexpr float kMaxNearClip = 1000.0f;

// Each field is read on its own, so a rejected one does not stop those after it. Vector limits
// include their ends, while FOV and NearClip exclude them, which keeps both above zero.
void LoadState(const nlohmann::json& fields, CameraState& state, std::string_view where) {
    ReadVectorInRange(fields, "Offset", state.Offset, -kMaxDistance, kMaxDistance, where);
    ReadVectorInRange(fields, "Orientation", state.Orientation, -2.0f * kMaxAngle, 2.0f * kMaxAngle, where);
    ReadPivot(fields, "Pivot", state.Pivot, where);
    ReadVectorInRange(fields, "ConstantPivot", state.ConstantPivot, -kMaxDistance, kMaxDistance, where);
    ReadInRange(fields, "FOV", state.FOV, 0.0f, 180.0f, where);
    ReadVectorInRange(fields, "MinAngle", state.MinAngle, -kMaxAngle, kMaxAngle, where);
    ReadVectorInRange(fields, "MaxAngle", state.MaxAngle, -kMaxAngle, kMaxAngle, where);
    ReadInRange(fields, "NearClip", state.NearClip, 0.0f, kMaxNearClip, where);
    ReadVectorInRange(fields, "FollowVelocity", state.FollowVelocity, 0.0f, 1.0f, where);
    FieldReader::Read(fields, "CustomMirror", state.CustomMirror);
    ReadVectorInRange(fields, "MirrorOffset", state.MirrorOffset, -kMaxDistance, kMaxDistance, where);
    ReadPivot(fields, "MirrorPivot", state.MirrorPivot, where);
    ReadVectorInRange(fields, "MirrorConstantPivot", state.MirrorConstantPivot, -kMaxDistance, kMaxDistance,
                      where);
}

}  // namespace

CameraStates CameraStates::GetDefault() {
    const glm::vec2 follow(0.3f, 0.35f);
    const glm::vec2 full(1.0f, 1.0f);
    const glm::vec3 none(0.0f);
    const glm::vec3 overHead(0.0f, 2.0f, 0.0f);
    const glm::vec3 overCover(0.0f, 1.2f, 0.0f);
    constexpr Pivot kConstant = Pivot::constant;
    constexpr Pivot kRight = Pivot::rightShoulder;

    CameraStates s;
    // Shoulder looks pass a zero constant pivot because that field counts only when the pivot is
    // constant.
    s.Default = State({0.0f, 0.65f, -5.0f}, kRight, none, 60.0f, 0.5f, follow);
    s.Aim = State({0.0f, 0.65f, -5.0f}, kRight, none, 60.0f, 0.5f, follow);
    s.Melee = State({0.3f, -0.3f, -5.0f}, kConstant, overHead, 65.0f, 0.1f, follow);
    s.Crouch = State({0.0f, 0.55f, -5.0f}, kConstant, overHead, 65.0f, 0.1f, follow);
    s.LowCover = State({0.3f, 0.65f, -3.5f}, kConstant, overCover, 60.0f, 0.1f, follow);
    s.LowCoverAim = State({0.3f, 0.65f, -2.0f}, kRight, none, 50.0f, 0.6f, follow);
    s.LowCoverGrenade = State({0.45f, 0.65f, -3.5f}, kConstant, overCover, 60.0f, 0.1f, follow);
    s.TallCover = State({0.0f, 0.65f, -5.0f}, kRight, none, 60.0f, 0.1f, follow);
    s.TallCoverBack = State({0.65f, 0.65f, -5.0f}, kRight, none, 60.0f, 0.1f, follow);
    // Switching hands moves the camera from 1.3 on one side to -1.35 on the other, so the mirrored
    // look is not an exact reflection and needs its own offset.
    s.Corner =
        Mirrored(State({1.3f, 0.65f, -5.0f}, kRight, none, 60.0f, 0.5f, follow), {-1.35f, 0.65f, -5.0f});
    s.CornerAim =
        Mirrored(State({1.3f, 0.65f, -2.0f}, kRight, none, 50.0f, 0.5f, follow), {-1.5f, 0.65f, -2.0f});
    s.Climb = State({0.75f, -0.25f, -1.7f}, kConstant, overHead, 65.0f, 0.1f, follow);
    // The pivot is constant and zero, so this look turns about the character's own origin instead
    // of a point 2 units above it.
    s.Dead = State({0.0f, 0.65f, -4.5f}, kConstant, none, 75.0f, 0.1f, follow);
    // From here on the looks follow the drag in full: 10 degrees of pitch count as 10, against 3
    // with the 0.3 of the looks above.
    s.Zoom = State({0.0f, 0.5f, -0.4f}, kRight, none, 40.0f, 0.7f, full);
    s.LowCornerZoom = State({0.3f, 0.35f, 0.0f}, kRight, none, 45.0f, 0.05f, full);
    s.TallCornerZoom =
        Mirrored(State({1.3f, 0.35f, 0.0f}, kRight, none, 45.0f, 0.05f, full), {-1.5f, 0.35f, 0.0f});
    // The camera sits 2 units behind the pivot and clips the first 1.4, so drawing begins about
    // 0.6 units before the pivot's depth.
    s.LowCoverScope = State({0.45f, 0.65f, -2.0f}, kRight, none, 40.0f, 1.4f, full);
    s.CornerScope = State({1.35f, 0.65f, -2.0f}, kRight, none, 40.0f, 1.4f, full);
    return s;
}

// Built once, on the first call, and shared by all objects, since it holds member pointers and not
// addresses of states. A new state needs a row here and the array size raised in step: a size
// larger than the list would leave a row with a null member pointer, which `NameOf` would then
// follow.
const std::array<CameraStates::Entry, 18>& CameraStates::Entries() {
    static const std::array<Entry, 18> entries = {{
        {"Default", &CameraStates::Default},
        {"Aim", &CameraStates::Aim},
        {"Melee", &CameraStates::Melee},
        {"Crouch", &CameraStates::Crouch},
        {"LowCover", &CameraStates::LowCover},
        {"LowCoverAim", &CameraStates::LowCoverAim},
        {"LowCoverGrenade", &CameraStates::LowCoverGrenade},
        {"TallCover", &CameraStates::TallCover},
        {"TallCoverBack", &CameraStates::TallCoverBack},
        {"Corner", &CameraStates::Corner},
        {"CornerAim", &CameraStates::CornerAim},
        {"Climb", &CameraStates::Climb},
        {"Dead", &CameraStates::Dead},
        {"Zoom", &CameraStates::Zoom},
        {"LowCornerZoom", &CameraStates::LowCornerZoom},
        {"TallCornerZoom", &CameraStates::TallCornerZoom},
        {"LowCoverScope", &CameraStates::LowCoverScope},
        {"CornerScope", &CameraStates::CornerScope},
    }};
    return entries;
}

std::string_view CameraStates::NameOf(const CameraState* state) const {
    // Compares addresses, not contents: Default and Aim hold equal values by default and could not
    // be told apart otherwise. A pointer into a copy of this object therefore gives an empty name.
    for (const Entry& entry : Entries())
        if (&(this->*entry.State) == state) return entry.Name;
    return {};
}

void CameraStates::Load(const nlohmann::json& states) {
    // Copied into a string before the loop, because the scope opened there changes the current
    // component.
    const std::string owner = FieldReader::CurrentComponent().empty()
                                  ? std::string("States")
                                  : std::string(FieldReader::CurrentComponent()) + ".States";
    if (!states.is_object()) {
        Log::Warning("Field '{}'{} must be an object of camera states, not {}; the defaults are kept", owner,
                     In(), states.type_name());
        return;
    }
    for (auto it = states.begin(); it != states.end(); ++it) {
        // Stays null when no row has exactly this key; the match is case-sensitive. An unknown key
        // skips only itself, and the loop goes on with the next state.
        const Entry* found = nullptr;
        for (const Entry& entry : Entries())
            if (entry.Name == it.key()) found = &entry;
        if (!found) {
            Log::Warning("'{}'{} names no camera state '{}'; it is ignored", owner, In(), it.key());
            continue;
        }
        // Gives a path such as "States.Aim". Declared before the scope object, so it outlives it.
        const std::string where = owner + "." + it.key();
        if (!it->is_object()) {
            Log::Warning("Camera state '{}'{} must be an object, not {}; its defaults are kept", where, In(),
                         it->type_name());
            continue;
        }
        // Warnings of the fields read below name the state as their component.
        FieldReader::Scope scope(FieldReader::CurrentSource(), where);
        LoadState(*it, this->*(found->State), where);
    }
}

}  // namespace game
