#pragma once

#include <stdexcept>
#include <string>

namespace game {

/// A shipped data table that is missing or does not read as the expected JSON. Start-up stops on it.
class DataLoadException : public std::runtime_error {
public:
    /// Builds the message "<table>: <problem>".
    DataLoadException(const std::string& table, const std::string& problem)
        : std::runtime_error(table + ": " + problem), table_(table) {}

    /// The resource path of the table that failed.
    const std::string& Table() const { return table_; }

private:
    std::string table_;
};

}  // namespace game
