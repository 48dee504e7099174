#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace game {

/// The loot of one kind picked up in the running battle (equipment records or level-up materials), one
/// entry per pickup in pickup order, with how many of its entries have been granted to the profile.
///
/// The result panels list every entry each time they are built, but the profile must receive each piece
/// once: a battle can build its lists more than once (a lose panel, then a relive, then the win or another
/// lose panel; a panel opened again). The list builders grant the entries from `Granted()` on and then
/// mark them, so a piece picked up after an earlier build is granted at the next one and never twice.
/// Emptying the cache (the next battle's start) forgets the mark with the entries.
template <typename T>
class LevelDropCache {
public:
    using Entry = std::shared_ptr<const T>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    /// Adds one picked-up piece at the end.
    void push_back(Entry entry) { entries_.push_back(std::move(entry)); }
    /// Forgets every entry and the grant mark.
    void clear() {
        entries_.clear();
        granted_ = 0;
    }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const Entry& operator[](std::size_t index) const { return entries_[index]; }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    /// How many entries, from the first, the profile already holds.
    std::size_t Granted() const { return granted_; }
    /// Records that the profile now holds every entry.
    void MarkAllGranted() { granted_ = entries_.size(); }

private:
    std::vector<Entry> entries_;
    std::size_t granted_ = 0;
};

}  // namespace game
