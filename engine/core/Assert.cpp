#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace engine::detail {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
    std::string text = fmt::format("Assertion failed: {} ({}) at {}:{}", message, condition, file, line);
    Log::Error(text);
    // Straight to stderr as well: the console sink may be switched off, and the process ends here.
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine::detail
