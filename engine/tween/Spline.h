#pragma once

#include <glm/vec3.hpp>
#include <vector>

namespace engine {

/// A smooth path (Catmull-Rom) through waypoints, measured by arc length so that a tween along it moves
/// at a steady speed. Each piece between two waypoints bends by the waypoints before and after it; the
/// path's two ends take end controls (by default the end waypoints themselves). Built once; evaluating
/// allocates nothing.
class Spline {
public:
    /// An empty path (every point is the origin).
    Spline() = default;
    /// A path through the waypoints in order, the end waypoints doubled as the end controls.
    explicit Spline(std::vector<glm::vec3> waypoints);
    /// A path from control points: the first and the last only shape the ends, the path runs through the
    /// others (fewer than three points: a path through them all).
    static Spline FromControlPoints(std::vector<glm::vec3> controls);

    /// The point at a fraction of the path's length (clamped to 0..1).
    glm::vec3 Evaluate(float fraction) const;
    /// Fraction of the length at which the path passes waypoint index.
    float WaypointFraction(int index) const;
    /// Number of waypoints.
    int WaypointCount() const { return controls_.empty() ? 0 : static_cast<int>(controls_.size()) - 2; }
    /// A waypoint (index clamped).
    glm::vec3 Waypoint(int index) const;
    /// Length of the path (sum of the measured pieces).
    float Length() const { return length_; }

private:
    void Measure();
    glm::vec3 SegmentPoint(int segment, float s) const;

    std::vector<glm::vec3> controls_;  // end control, waypoints..., end control
    std::vector<float> lengths_;       // arc length at each sample: kSamples per piece plus the start
    float length_ = 0.0f;
};

}  // namespace engine
