#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>

namespace game {

/// The buff ids a hit carries, held inside the hit so that copying a hit (every message carries its own
/// copy) never allocates. It keeps up to Capacity ids; one more is dropped with a warning line.
class HitBuffIds {
public:
    static constexpr std::size_t Capacity = 16;

    HitBuffIds() = default;
    HitBuffIds(std::initializer_list<int> ids) {
        for (int id : ids) push_back(id);
    }

    /// Appends an id (dropped with a warning when full).
    void push_back(int id);
    void clear() { size_ = 0; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int operator[](std::size_t index) const { return ids_[index]; }
    const int* begin() const { return ids_.data(); }
    const int* end() const { return ids_.data() + size_; }
    bool Contains(int id) const { return std::find(begin(), end(), id) != end(); }

    friend bool operator==(const HitBuffIds& a, const HitBuffIds& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::array<int, Capacity> ids_{};
    std::size_t size_ = 0;
};

}  // namespace game
