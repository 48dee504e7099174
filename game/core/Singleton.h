#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace game {

/// One lazily made T for the process. The first call makes it under a lock (checked once without and once
/// with the lock), so concurrent first calls make one T; a constructor that throws leaves none, and the
/// next call tries again.
template <typename T>
class Singleton {
public:
    /// The one T, made by the first call.
    static T& getInstance() {
        T* instance = Instance().load(std::memory_order_acquire);
        if (instance) return *instance;
        std::lock_guard guard(Lock());
        instance = Instance().load(std::memory_order_relaxed);
        if (!instance) {
            Storage() = std::make_unique<T>();
            instance = Storage().get();
            Instance().store(instance, std::memory_order_release);
        }
        return *instance;
    }

private:
    static std::atomic<T*>& Instance() {
        static std::atomic<T*> instance{nullptr};
        return instance;
    }
    static std::unique_ptr<T>& Storage() {
        static std::unique_ptr<T> storage;
        return storage;
    }
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
};

}  // namespace game
