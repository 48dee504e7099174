/*
 * Writes a download to a file as its chunks arrive and tracks the progress. The constructor opens
 * the file, ReceiveData appends chunks, and CompleteContent marks the file as finished. Dispose,
 * which the destructor also calls, may delete a file that was not finished.
 */
#include "game/core/DownloadHandlerFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace game {

DownloadHandlerFile::DownloadHandlerFile(std::string localFilePath) : filePath_(std::move(localFilePath)) {
    const std::filesystem::path path(filePath_);
    std::error_code error;
    // The error code overload does not throw on a file system failure; if the file then cannot be
    // opened, IsOpen() is false.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    // Create without truncating, then open for writing from the start.
    if (!std::filesystem::exists(path, error)) std::ofstream(path, std::ios::binary | std::ios::app);
    // Opening with in and out keeps the old content but fails on a missing file, hence the
    // creation above.
    stream_.open(path, std::ios::binary | std::ios::in | std::ios::out);
}

DownloadHandlerFile::~DownloadHandlerFile() {
    Dispose();
}

float DownloadHandlerFile::GetProgress() const {
    const long long length = contentLength();
    if (length <= 0) return 0.0f;
    return std::clamp(static_cast<float>(static_cast<double>(received_) / static_cast<double>(length)), 0.0f,
                      1.0f);
}

bool DownloadHandlerFile::ReceiveData(const char* data, size_t dataLength) {
    if (data == nullptr || dataLength == 0) return false;
    received_ += static_cast<long long>(dataLength);
    if (stream_.is_open()) stream_.write(data, static_cast<std::streamsize>(dataLength));
    return true;
}

void DownloadHandlerFile::CompleteContent() {
    done_ = true;
    CloseStream();
}

void DownloadHandlerFile::CloseStream() {
    if (stream_.is_open()) stream_.close();
}

void DownloadHandlerFile::Dispose() {
    CloseStream();
    std::error_code error;
    // The stream is closed first, as some platforms refuse to delete an open file.
    if (removeFileOnAbort && !done_ && std::filesystem::exists(filePath_, error))
        std::filesystem::remove(filePath_, error);
}

}  // namespace game
