#pragma once

#include <spdlog/fmt/fmt.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Severity of a log line.
enum class LogLevel { Debug = 0, Warning = 1, Error = 2 };

/// The engine's debug log: plain formatted lines through spdlog. Formats use fmt syntax, indexed
/// placeholders included ("Actor Add Failed {0} -- {1}").
class Log {
public:
    /// Writes a debug line.
    static void Debug(std::string_view line);
    /// Writes a warning line.
    static void Warning(std::string_view line);
    /// Writes an error line.
    static void Error(std::string_view line);
    /// Writes a line at the given level.
    static void Write(LogLevel level, std::string_view line);

    /// Formats and writes a debug line.
    template <typename... Args>
    static void Debug(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Debug, fmt::format(format, std::forward<Args>(args)...));
    }
    /// Formats and writes a warning line.
    template <typename... Args>
    static void Warning(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    /// Formats and writes an error line.
    template <typename... Args>
    static void Error(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }

    /// Silences the console output (captures still receive every line). Headless runs keep it on.
    static void SetConsoleEnabled(bool enabled);
};

/// One captured log line.
struct LogLine {
    LogLevel level;
    std::string text;
};

/// Collects every log line written while it lives; tests read the lines to check diagnostics.
/// Captures nest: each live capture sees every line.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Every line captured so far, in order.
    std::vector<LogLine> Lines() const;
    /// True when some captured line at the level contains the text.
    bool Contains(std::string_view text, LogLevel level) const;
    /// True when some captured line at any level contains the text.
    bool Contains(std::string_view text) const;
    /// Number of captured lines at the level.
    size_t Count(LogLevel level) const;
    /// Forgets the captured lines.
    void Clear();

private:
    friend class Log;
    void Add(LogLevel level, std::string_view text);

    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace engine
