#pragma once

#include <array>
#include <string>
#include <vector>

namespace game {

/// Number and time formatting for the game's texts and saved time stamps.
class MathUtils {
public:
    /// Suffixes of big numbers by count of thousands groups: "", "K", "M", "B", "T", "aa" … "zz", "Aa" …
    /// "Zz" (with "Ed" in place of "Ee"), "AA" … "ZZ".
    static const std::array<std::string, 83>& UnitString();

    /// The decimal exponent of the number (15 for 1E+15, 2 for 999, 0 for 0.5, 1 for -6).
    static int GetNumberDigit(double num);
    /// The number in thousands units with one decimal at most: 1500 gives "1.5K", 2000000 "2M", 999 "999".
    static std::string GetSpecialUnitNumber(double num);
    /// Local wall-clock seconds since 0001-01-01 00:00: the scale of every saved time stamp.
    static double GetCurrentTimeSecond();
    /// "hh:mm:ss" of a duration rounded to the millisecond; hours are not wrapped at 24.
    static std::string SecondToHMS(double second);
    /// count distinct indices drawn uniformly from [0, max), in the order drawn. Asked for more than max
    /// exist it gives all max of them in a random order (and none for max <= 0).
    static std::vector<int> GetRandomIndexs(int max, int count);
    /// The same draw into a caller's vector (its old contents dropped), so a bag refilled into the vector
    /// it was drawn into before allocates nothing.
    static void GetRandomIndexs(int max, int count, std::vector<int>& indices);
};

/// Sorting of hit lists.
class CollisionUtils {
public:
    /// Stable insertion sort of keys[lo, hi) by a comparison returning a negative number when its first
    /// argument goes first.
    template <typename List, typename Comparison>
    static void Sort(List& keys, int lo, int hi, Comparison comparison) {
        if (hi - lo < 2) return;
        for (int i = lo + 1; i < hi; ++i)
            for (int j = i; j > lo && comparison(keys[j], keys[j - 1]) < 0; --j)
                std::swap(keys[j], keys[j - 1]);
    }
    /// Ascending hit distance.
    template <typename Hit>
    static int CompareHits(const Hit& a, const Hit& b) {
        return a.distance < b.distance ? -1 : (b.distance < a.distance ? 1 : 0);
    }
};

}  // namespace game
