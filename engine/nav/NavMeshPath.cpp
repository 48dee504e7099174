/*
 * Copies out, measures and empties the corner list that NavWorld fills.
 */
#include "engine/nav/NavMeshPath.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace engine {

int NavMeshPath::GetCornersNonAlloc(glm::vec3* buffer, int capacity) const {
    const int count = std::min(capacity, static_cast<int>(corners_.size()));
    // With 5 corners and a capacity of 3, the first 3 are copied; a negative capacity copies none.
    std::copy_n(corners_.begin(), std::max(count, 0), buffer);
    return std::max(count, 0);
}

float NavMeshPath::Length() const {
    float length = 0.0f;
    // Starting at 1 makes an empty or single-corner path measure 0.
    for (size_t i = 1; i < corners_.size(); ++i) length += glm::distance(corners_[i - 1], corners_[i]);
    return length;
}

void NavMeshPath::ClearCorners() {
    // Clearing keeps the vector's storage for the next path.
    corners_.clear();
    status_ = NavMeshPathStatus::PathInvalid;
}

}  // namespace engine
