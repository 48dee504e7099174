#pragma once

#include "engine/core/Log.h"

// Two guards for misuse of the engine's API.
//
// ENGINE_ASSERT(condition, message): a programming error that must never happen (a dead handle
// dereferenced). In builds with checks (Debug and RelWithDebInfo, where REDOUBT_ASSERTS is defined) a
// failed assertion logs an error line naming the condition, the message and the place, then aborts. In
// Release it compiles to nothing and the condition is not evaluated.
//
// ENGINE_CHECK(condition, format, args...) / ENGINE_CHECK_V(condition, value, format, args...): the entry of
// an API given bad arguments (a null node, a parent inside the node's own subtree). In every build a failed
// check logs the formatted message as an error line and returns from the calling function (with value).

#if defined(REDOUBT_ASSERTS) || !defined(NDEBUG)
#define ENGINE_ASSERTS_ENABLED 1
#else
#define ENGINE_ASSERTS_ENABLED 0
#endif

namespace engine::detail {

/// Logs a failed assertion and aborts.
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);

}  // namespace engine::detail

#if ENGINE_ASSERTS_ENABLED
#define ENGINE_ASSERT(condition, message)                                            \
    do {                                                                             \
        if (!(condition)) [[unlikely]]                                               \
            ::engine::detail::AssertFailed(#condition, message, __FILE__, __LINE__); \
    } while (false)
#else
#define ENGINE_ASSERT(condition, message) \
    do {                                  \
    } while (false)
#endif

#define ENGINE_CHECK(condition, ...)           \
    do {                                       \
        if (!(condition)) [[unlikely]] {       \
            ::engine::Log::Error(__VA_ARGS__); \
            return;                            \
        }                                      \
    } while (false)

#define ENGINE_CHECK_V(condition, value, ...)  \
    do {                                       \
        if (!(condition)) [[unlikely]] {       \
            ::engine::Log::Error(__VA_ARGS__); \
            return value;                      \
        }                                      \
    } while (false)
