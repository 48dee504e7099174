#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The player's files in the persistent data folder, addressed by plain file names.
///
/// A name must be a single file name: empty names, "." and "..", names holding "/" or "\\" and
/// absolute paths are refused with an error line (reads give none, writes and deletes false), and so
/// are the files of the settings stores kept in the folder (with their "-wal", "-shm", "-journal",
/// ".corrupt" and ".corrupt.N" companions), so no user file can replace or remove a store under its feet.
/// Writes go to a temporary file in the same folder that is then renamed over the target, so a reader or a
/// crash sees the old or the new content, never a part.
class UserFiles {
public:
    /// Uses (and creates when missing) the data folder; storeFiles names the settings stores kept there.
    explicit UserFiles(std::filesystem::path folder, std::vector<std::string> storeFiles = {});

    /// The data folder.
    const std::filesystem::path& Folder() const { return folder_; }
    /// The file's text, or none when it does not exist, cannot be read or the name is refused.
    std::optional<std::string> ReadText(std::string_view name) const;
    /// Replaces the file's content with the text atomically; false when it failed.
    bool WriteText(std::string_view name, std::string_view text) const;
    /// The file's bytes, or none when it does not exist, cannot be read or the name is refused.
    std::optional<std::vector<uint8_t>> ReadBytes(std::string_view name) const;
    /// Replaces the file's content with the bytes atomically; false when it failed.
    bool WriteBytes(std::string_view name, const std::vector<uint8_t>& bytes) const;
    /// True when the file exists (refused names give false).
    bool Exists(std::string_view name) const;
    /// Deletes the file; false when it did not exist, could not be removed or the name is refused.
    bool Delete(std::string_view name) const;
    /// True when the name is a plain file name this class accepts.
    static bool IsValidName(std::string_view name);
    /// What keeps the folder from serving as a data folder (it is not a folder, cannot be created or
    /// cannot be written), in one sentence naming it; none when it is usable (it is created when missing).
    static std::optional<std::string> FolderProblem(const std::filesystem::path& folder);
    /// True when the name is a settings store's file or one of its companions.
    bool IsReserved(std::string_view name) const;

private:
    std::optional<std::filesystem::path> PathOf(std::string_view name) const;
    bool WriteRaw(std::string_view name, const char* data, size_t size) const;

    std::filesystem::path folder_;
    std::vector<std::string> storeFiles_;
};

}  // namespace engine
