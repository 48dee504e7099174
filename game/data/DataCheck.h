#pragma once

#include <memory>
#include <ostream>

namespace game {

/// Consistency check of the game data: every id a table names must exist, every map's scene and anchor
/// template must be there, and every area the tables name must be declared in the map's anchor template.
/// Each broken reference is written as one line "table, key, field: problem".
class DataCheck {
public:
    /// Checks the tables already loaded in `GameDataManager` (and the map files under the assets root).
    /// Returns the number of problems reported.
    static int CheckData(std::ostream& report);
    /// Loads the data set under the current assets root afresh and checks it; a table that fails to load
    /// counts as one problem. Returns the number of problems reported.
    static int CheckShippedData(std::ostream& report);

    /// A row of a table as a pointer: rows are shared pointers (null for a JSON null row), records nested
    /// in a row are values. The checks of other layers walk the same tables.
    template <typename T>
    static const T* Row(const std::shared_ptr<T>& row) {
        return row.get();
    }
    template <typename T>
    static const T* Row(const T& row) {
        return &row;
    }
};

}  // namespace game
