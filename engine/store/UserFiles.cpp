/*
 * Reads, writes, checks and deletes single files directly inside one folder. Reads, writes,
 * existence checks and deletes first turn the name into a path through PathOf, which logs and
 * refuses names that could leave the folder or belong to a settings store. Both write calls end in
 * WriteRaw, which fills a temporary sibling, syncs it and renames it over the target; both read
 * calls go through ReadText. Failures come back as none or false rather than as file system
 * exceptions. FolderProblem works without an object, so a folder can be tested before one is built
 * on it.
 */
#include "engine/store/UserFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Together with the process id this gives overlapping writes separate temporary files, even for
// the same target: "a.txt.tmp70_0", then "a.txt.tmp70_1".
std::atomic<unsigned> tempCounter{0};

// Writes all bytes to the descriptor, retrying short writes.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        // A signal that arrives before any byte is written is no failure, so this test must come
        // before the one for n <= 0.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

UserFiles::UserFiles(std::filesystem::path folder, std::vector<std::string> storeFiles)
    : folder_(std::move(folder)), storeFiles_(std::move(storeFiles)) {
    // A failure here is only logged; the object still exists, and its later writes fail when they
    // open their temporary file.
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) Log::Error("User files: cannot create folder {}: {}", folder_.string(), ec.message());
}

std::optional<std::string> UserFiles::FolderProblem(const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
        return "the data folder " + folder.string() + " is a file, not a folder";
    }
    std::filesystem::create_directories(folder, ec);
    if (ec) return "cannot create the data folder " + folder.string() + ": " + ec.message();
    // Creating a real file also finds a read-only file system, which permission bits alone would
    // not show. The process id keeps two programs from sharing a probe.
    const std::filesystem::path probe = folder / (".write-probe-" + std::to_string(::getpid()));
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot write in the data folder " + folder.string() + ": " + std::strerror(errno);
    ::close(fd);
    std::filesystem::remove(probe, ec);
    return std::nullopt;
}

bool UserFiles::IsValidName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // With no separator left in the name, absolute paths and forms like "../x" are refused too.
    if (name.find_first_of("/\\") != std::string_view::npos) return false;
    // The system calls stop at the first NUL, so "a\0b" would otherwise reach the file "a".
    if (name.find('\0') != std::string_view::npos) return false;
    return true;
}

bool UserFiles::IsReserved(std::string_view name) const {
    for (const std::string& store : storeFiles_) {
        if (!name.starts_with(store)) continue;
        std::string_view rest = name.substr(store.size());
        if (rest.starts_with(".corrupt")) {
            rest.remove_prefix(std::string_view(".corrupt").size());
            // The later damaged copies are numbered: ".corrupt.2" and on.
            if (rest.size() > 1 && rest[0] == '.' && std::isdigit(static_cast<unsigned char>(rest[1]))) {
                rest.remove_prefix(1);
                while (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest[0])))
                    rest.remove_prefix(1);
            }
        }
        // What is left must match exactly. With a store "s.db", the name "s.db.corrupt.2-wal" is
        // cut to "-wal" and is reserved, while "s.db2" leaves "2" and stays usable.
        if (rest.empty() || rest == "-wal" || rest == "-shm" || rest == "-journal") return true;
    }
    return false;
}

std::optional<std::filesystem::path> UserFiles::PathOf(std::string_view name) const {
    if (!IsValidName(name)) {
        Log::Error("User files: refused file name \"{}\"", name);
        return std::nullopt;
    }
    if (IsReserved(name)) {
        Log::Error("User files: refused file name \"{}\": it belongs to the settings store", name);
        return std::nullopt;
    }
    return folder_ / std::filesystem::path(std::string(name));
}

std::optional<std::string> UserFiles::ReadText(std::string_view name) const {
    auto path = PathOf(name);
    std::error_code ec;
    // A missing file or a directory gives none without an error line.
    if (!path || !std::filesystem::is_regular_file(*path, ec)) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Log::Error("User files: cannot read {}", path->string());
        return std::nullopt;
    }
    return text;
}

std::optional<std::vector<uint8_t>> UserFiles::ReadBytes(std::string_view name) const {
    auto text = ReadText(name);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

bool UserFiles::WriteText(std::string_view name, std::string_view text) const {
    return WriteRaw(name, text.data(), text.size());
}

bool UserFiles::WriteBytes(std::string_view name, const std::vector<uint8_t>& bytes) const {
    return WriteRaw(name, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Writes a temporary sibling, syncs it and renames it over the target.
bool UserFiles::WriteRaw(std::string_view name, const char* data, size_t size) const {
    auto path = PathOf(name);
    if (!path) return false;
    // The temporary file stays in the target's folder because a rename is atomic only within one
    // file system.
    std::filesystem::path temp = *path;
    temp += ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(tempCounter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("User files: cannot write {}: {}", path->string(), std::strerror(errno));
        return false;
    }
    // The sync comes before the rename, so the target's name never moves to data that has not been
    // synced.
    bool ok = WriteAll(fd, data, size) && ::fsync(fd) == 0;
    // The close stands first in the expression so that the descriptor is released even after a
    // failed write.
    ok = (::close(fd) == 0) && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, *path, ec);
    if (!ok || ec) {
        Log::Error("User files: cannot write {}: {}", path->string(),
                   ec ? ec.message() : std::strerror(errno));
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

bool UserFiles::Exists(std::string_view name) const {
    auto path = PathOf(name);
    std::error_code ec;
    return path && std::filesystem::is_regular_file(*path, ec);
}

bool UserFiles::Delete(std::string_view name) const {
    auto path = PathOf(name);
    if (!path) return false;
    std::error_code ec;
    // Removing an absent file returns false and leaves ec clear, so that case is not logged.
    bool removed = std::filesystem::remove(*path, ec);
    if (ec) Log::Error("User files: cannot delete {}: {}", path->string(), ec.message());
    return removed && !ec;
}

}  // namespace engine
