#pragma once

// Dictionaries of the design data that enumerate in insertion order.
//
// The data tables are read as nlohmann::ordered_json, so a JSON object's members arrive in file
// order, and the game walks many of the dictionaries built from them in that order (weighted draws
// over EnemyProbDic or ChooseOneItemIdProbs, the qualities of RoleEquipUnlockBuffDic, the attachment
// kinds of a weapon). Which map type a member gets:
// - every map read from a data table (record fields and table objects such as "Datas/SpawnInfos"),
//   and every index built at load that some caller walks: OrderedMap, so a walk, a deep copy and the
//   data check all see the designer's order;
// - the localisation tables ("Datas/texts", "Datas/images", large and looked up per text) and built
//   indexes that are only ever looked up by key: std::map.
// An OrderedMap keeps its entries in a vector in insertion order. Small maps (the star and weight
// dictionaries of one record) are looked up by a scan of that vector; once a map grows past
// `OrderedMap::kScanLimit` entries it keeps a hash index from key to position beside it, so the large id
// dictionaries (BuffDataDic, WeaponInfoDic, read on battle hot paths) cost one hash lookup. A key inserted
// again keeps its first place and takes the new value.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace game {

/// A map that enumerates its entries in insertion order (the file order of the table it is read from),
/// with an index for lookups once it is large.
template <typename K, typename V>
class OrderedMap {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<const K, V>;
    using size_type = std::size_t;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    /// Maps of at most this many entries are searched by a scan; larger ones keep a hash index.
    static constexpr size_type kScanLimit = 8;

    OrderedMap() = default;
    /// A map of the pairs in order; a repeated key keeps its first place and takes the later value.
    OrderedMap(std::initializer_list<value_type> entries) {
        for (const auto& entry : entries) (*this)[entry.first] = entry.second;
    }
    OrderedMap(const OrderedMap&) = default;
    OrderedMap(OrderedMap&&) noexcept = default;
    /// Copies (the entries' keys are constant, so a copy is built and swapped in).
    OrderedMap& operator=(const OrderedMap& other) {
        if (this != &other) {
            OrderedMap copy(other);
            swap(copy);
        }
        return *this;
    }
    OrderedMap& operator=(OrderedMap&&) noexcept = default;
    /// Replaces the entries by the pairs, as the list constructor reads them.
    OrderedMap& operator=(std::initializer_list<value_type> entries) { return *this = OrderedMap(entries); }

    /// The first entry in insertion order.
    iterator begin() { return entries_.begin(); }
    /// Past the last entry.
    iterator end() { return entries_.end(); }
    /// The first entry in insertion order.
    const_iterator begin() const { return entries_.begin(); }
    /// Past the last entry.
    const_iterator end() const { return entries_.end(); }
    /// The first entry in insertion order.
    const_iterator cbegin() const { return entries_.cbegin(); }
    /// Past the last entry.
    const_iterator cend() const { return entries_.cend(); }
    /// Number of entries.
    size_type size() const { return entries_.size(); }
    /// True without entries.
    bool empty() const { return entries_.empty(); }
    /// Forgets every entry.
    void clear() {
        entries_.clear();
        index_.clear();
    }
    /// Exchanges the contents of two maps.
    void swap(OrderedMap& other) noexcept {
        entries_.swap(other.entries_);
        index_.swap(other.index_);
    }

    /// The entry of the key, or end().
    iterator find(const K& key) { return entries_.begin() + Position(key); }
    /// The entry of the key, or end().
    const_iterator find(const K& key) const { return entries_.begin() + Position(key); }
    /// 1 when the key is present, else 0.
    size_type count(const K& key) const { return Position(key) < entries_.size() ? 1 : 0; }
    /// True when the key is present.
    bool contains(const K& key) const { return count(key) != 0; }
    /// The value of a present key; std::out_of_range otherwise.
    V& at(const K& key) {
        auto it = find(key);
        if (it == end()) throw std::out_of_range("OrderedMap::at: key not found");
        return it->second;
    }
    /// The value of a present key; std::out_of_range otherwise.
    const V& at(const K& key) const {
        auto it = find(key);
        if (it == end()) throw std::out_of_range("OrderedMap::at: key not found");
        return it->second;
    }
    /// The value of the key, appended with a default value when absent.
    V& operator[](const K& key) { return emplace(key).first->second; }

    /// Appends (key, value built from args) when the key is absent; the entry and whether it was added.
    template <typename... Args>
    std::pair<iterator, bool> emplace(const K& key, Args&&... args) {
        size_type at = Position(key);
        if (at < entries_.size()) return {entries_.begin() + at, false};
        entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        if (!index_.empty()) {
            index_.emplace(key, entries_.size() - 1);
        } else if (entries_.size() > kScanLimit) {
            Reindex();
        }
        return {entries_.end() - 1, true};
    }
    /// Appends the pair when its key is absent.
    std::pair<iterator, bool> insert(const value_type& entry) { return emplace(entry.first, entry.second); }
    /// Removes the key's entry; the later entries keep their order. Returns the number removed.
    size_type erase(const K& key) {
        size_type at = Position(key);
        if (at >= entries_.size()) return 0;
        erase(entries_.begin() + at);
        return 1;
    }
    /// Removes the entry at the iterator; returns the iterator to the entry that followed it.
    iterator erase(const_iterator position) {
        size_type at = static_cast<size_type>(position - entries_.cbegin());
        // Keys are constant, so the later entries are rebuilt rather than moved down.
        std::vector<value_type> kept;
        kept.reserve(entries_.size() - 1);
        for (size_type i = 0; i < entries_.size(); ++i) {
            if (i != at) kept.emplace_back(entries_[i].first, std::move(entries_[i].second));
        }
        entries_.swap(kept);
        Reindex();
        return entries_.begin() + at;
    }

    /// Equal when both hold the same entries in the same order.
    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.entries_ == b.entries_; }

private:
    /// The key's position, or size() when absent.
    size_type Position(const K& key) const {
        if (!index_.empty()) {
            auto it = index_.find(key);
            return it == index_.end() ? entries_.size() : it->second;
        }
        for (size_type i = 0; i < entries_.size(); ++i) {
            if (entries_[i].first == key) return i;
        }
        return entries_.size();
    }
    void Reindex() {
        index_.clear();
        if (entries_.size() <= kScanLimit) return;
        index_.reserve(entries_.size());
        for (size_type i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    }

    std::vector<value_type> entries_;
    std::unordered_map<K, size_type> index_;
};

}  // namespace game
