#pragma once

#include <algorithm>
#include <vector>

namespace engine {

/// The objects a facility visits once a frame, in the order they joined. Removing one leaves a hole
/// (nullptr), so a pass under way keeps its order and visits nobody twice; Compact closes the holes
/// between passes. Adding twice is ignored. Nothing allocates once the list has held its largest size.
template <typename T>
struct PassList {
    std::vector<T*> items;
    bool holes = false;

    void Add(T& item) {
        if (std::find(items.begin(), items.end(), &item) == items.end()) items.push_back(&item);
    }
    void Remove(T& item) {
        auto it = std::find(items.begin(), items.end(), &item);
        if (it == items.end()) return;
        *it = nullptr;
        holes = true;
    }
    void Compact() {
        if (!holes) return;
        std::erase(items, nullptr);
        holes = false;
    }
    /// How many are listed (holes not counted).
    int Count() const {
        return static_cast<int>(
            std::count_if(items.begin(), items.end(), [](const T* item) { return item; }));
    }
};

}  // namespace engine
