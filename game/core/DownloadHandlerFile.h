#pragma once

#include <cstddef>
#include <fstream>
#include <string>

namespace game {

/// A download sink that writes the received bytes straight into a file. The file is opened for writing
/// from its start, created when missing and not truncated; its folder is created when missing.
class DownloadHandlerFile {
public:
    /// Opens the file at the path for writing from its start, making it and its folder when missing.
    explicit DownloadHandlerFile(std::string localFilePath);
    ~DownloadHandlerFile();
    DownloadHandlerFile(const DownloadHandlerFile&) = delete;
    DownloadHandlerFile& operator=(const DownloadHandlerFile&) = delete;

    /// Delete the partial file when the handler is disposed before the download is done.
    bool removeFileOnAbort = false;

    /// The larger of the announced length and the bytes received.
    long long contentLength() const { return contentLength_ > received_ ? contentLength_ : received_; }
    /// Received ÷ contentLength clamped to [0, 1]; 0 while no length is known.
    float GetProgress() const;
    /// The length the server announced, in bytes.
    void ReceiveContentLength(long long length) { contentLength_ = length; }
    /// Writes the bytes; false for no data.
    bool ReceiveData(const char* data, size_t dataLength);
    /// The download is done: the file is closed and kept, whatever removeFileOnAbort says.
    void CompleteContent();
    /// Closes the file, keeping what was written.
    void CloseStream();
    /// Deletes a partial file (when removeFileOnAbort) and closes the stream.
    void Dispose();
    /// True while the file takes writes.
    bool IsOpen() const { return stream_.is_open(); }
    /// The path written to.
    const std::string& filePath() const { return filePath_; }

private:
    std::string filePath_;
    std::fstream stream_;
    long long contentLength_ = -1;
    long long received_ = 0;
    bool done_ = false;
};

}  // namespace game
