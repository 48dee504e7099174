#pragma once

#include <array>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "game/actors/CameraState.h"

namespace game {

/// The battle camera's eighteen looks, one per situation of the character it follows. `GetDefault` gives
/// the tuned values; a camera template may override any of them.
///
/// Template shape (the camera's field "States"): an object keyed by state name ("Default", "Aim",
/// "Melee", "Crouch", "LowCover", "LowCoverAim", "LowCoverGrenade", "TallCover", "TallCoverBack",
/// "Corner", "CornerAim", "Climb", "Dead", "Zoom", "LowCornerZoom", "TallCornerZoom", "LowCoverScope",
/// "CornerScope"), each an object of `CameraState` fields by name:
///   Offset, ConstantPivot, MirrorOffset, MirrorConstantPivot (vectors, every part within -100..100 units),
///   Orientation (a vector of degrees within -360..360), Pivot, MirrorPivot (0 constant, 1 rightShoulder,
///   2 leftShoulder), FOV (degrees, above 0 and below 180), NearClip (above 0, below 1000), MinAngle,
///   MaxAngle (2-float vectors of degrees, x pitch and y yaw, within -180..180), FollowVelocity (2 floats
///   within 0..1: the part of the drag the view follows), CustomMirror (bool).
/// A missing state or field keeps its default; a state that is not an object, an unknown state name, a
/// field of the wrong type or out of its range keeps the default with a warning naming it.
struct CameraStates {
    CameraState Default;
    CameraState Aim;
    CameraState Melee;
    CameraState Crouch;
    CameraState LowCover;
    CameraState LowCoverAim;
    CameraState LowCoverGrenade;
    CameraState TallCover;
    CameraState TallCoverBack;
    CameraState Corner;
    CameraState CornerAim;
    CameraState Climb;
    CameraState Dead;
    CameraState Zoom;
    CameraState LowCornerZoom;
    CameraState TallCornerZoom;
    CameraState LowCoverScope;
    CameraState CornerScope;

    /// The states with their tuned defaults.
    static CameraStates GetDefault();

    /// Overrides the states named in the template object (see the class comment).
    void Load(const nlohmann::json& states);

    /// A state by name with its member, in declaration order.
    struct Entry {
        std::string_view Name;
        CameraState CameraStates::*State;
    };
    static const std::array<Entry, 18>& Entries();
    /// The name of one of this object's states ("" for a state that is not one of them).
    std::string_view NameOf(const CameraState* state) const;
};

}  // namespace game
