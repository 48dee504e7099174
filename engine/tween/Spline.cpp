#include "engine/tween/Spline.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace engine {

namespace {
constexpr int kSamples = 32;
}

Spline::Spline(std::vector<glm::vec3> waypoints) {
    if (!waypoints.empty()) {
        controls_.reserve(waypoints.size() + 2);
        controls_.push_back(waypoints.front());
        controls_.insert(controls_.end(), waypoints.begin(), waypoints.end());
        controls_.push_back(waypoints.back());
    }
    Measure();
}

Spline Spline::FromControlPoints(std::vector<glm::vec3> controls) {
    if (controls.size() < 3) return Spline(std::move(controls));
    Spline spline;
    spline.controls_ = std::move(controls);
    spline.Measure();
    return spline;
}

void Spline::Measure() {
    const int segments = std::max(WaypointCount() - 1, 0);
    lengths_.assign(1, 0.0f);
    lengths_.reserve(static_cast<size_t>(segments * kSamples + 1));
    length_ = 0.0f;
    glm::vec3 previous = Waypoint(0);
    for (int segment = 0; segment < segments; ++segment) {
        for (int i = 1; i <= kSamples; ++i) {
            const glm::vec3 point = SegmentPoint(segment, static_cast<float>(i) / kSamples);
            length_ += glm::length(point - previous);
            lengths_.push_back(length_);
            previous = point;
        }
    }
}

glm::vec3 Spline::Waypoint(int index) const {
    if (controls_.empty()) return glm::vec3(0.0f);
    return controls_[static_cast<size_t>(std::clamp(index, 0, WaypointCount() - 1) + 1)];
}

glm::vec3 Spline::SegmentPoint(int segment, float s) const {
    const glm::vec3& p0 = controls_[segment];
    const glm::vec3& p1 = controls_[segment + 1];
    const glm::vec3& p2 = controls_[segment + 2];
    const glm::vec3& p3 = controls_[segment + 3];
    const float s2 = s * s;
    const float s3 = s2 * s;
    return 0.5f * ((2.0f * p1) + (p2 - p0) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * s3);
}

glm::vec3 Spline::Evaluate(float fraction) const {
    if (WaypointCount() < 2 || length_ <= 0.0f) return Waypoint(0);
    const float target = std::clamp(fraction, 0.0f, 1.0f) * length_;
    // The first sample at or beyond the target length; the piece before it holds the point.
    auto at = std::lower_bound(lengths_.begin() + 1, lengths_.end(), target);
    if (at == lengths_.end()) return Waypoint(WaypointCount() - 1);
    const int sample = static_cast<int>(at - lengths_.begin());
    const float before = *(at - 1);
    const float piece = *at - before;
    const float within = piece > 0.0f ? (target - before) / piece : 1.0f;
    const int segment = (sample - 1) / kSamples;
    const float s = (static_cast<float>((sample - 1) % kSamples) + within) / kSamples;
    return SegmentPoint(segment, s);
}

float Spline::WaypointFraction(int index) const {
    if (length_ <= 0.0f || index <= 0) return 0.0f;
    if (index >= WaypointCount() - 1) return 1.0f;
    return lengths_[static_cast<size_t>(index * kSamples)] / length_;
}

}  // namespace engine
