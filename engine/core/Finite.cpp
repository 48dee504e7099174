#include "engine/core/Finite.h"

#include <mutex>
#include <set>
#include <string>
#include <tuple>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Only the failure path comes here, so a locked ordered set is cheap enough; the lock keeps the guard
// usable from the stand-ins' threads too.
struct WarnedFields {
    std::mutex mutex;
    std::set<std::tuple<const void*, std::string, std::string>> seen;
};

WarnedFields& Warned() {
    static WarnedFields warned;
    return warned;
}

}  // namespace

void WarnNonFinite(const void* object, std::string_view owner, std::string_view field) {
#if ENGINE_ASSERTS_ENABLED
    WarnedFields& warned = Warned();
    {
        std::lock_guard lock(warned.mutex);
        if (!warned.seen.emplace(object, std::string(owner), std::string(field)).second) return;
    }
    Log::Warning("{}.{}: refused a non-finite value (kept the previous one)", owner, field);
#else
    (void)object;
    (void)owner;
    (void)field;
#endif
}

void ForgetNonFinite(const void* object) {
    WarnedFields& warned = Warned();
    std::lock_guard lock(warned.mutex);
    auto it = warned.seen.lower_bound({object, std::string(), std::string()});
    while (it != warned.seen.end() && std::get<0>(*it) == object) it = warned.seen.erase(it);
}

}  // namespace engine
