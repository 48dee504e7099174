#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/scene/FrameLoop.h"

namespace engine {

/// One T per frame loop for a facility that keeps state of its own and runs once a frame (tweens, audio):
/// made on first use as `T(FrameLoop&)`, run as a poll hook of its loop (every frame after Update) through
/// `T::Update()` (or hooked by `static T::Attach(loop, shared_ptr<T>)` where the facility runs in frame
/// phases), and gone with its loop, so each loop (each test) starts clean.
template <typename T>
class LoopService {
public:
    /// The instance of the current frame loop; made when create is set and there is none. Null without a
    /// frame loop.
    static T* Current(bool create) {
        FrameLoop* loop = FrameLoop::Current();
        if (!loop) return nullptr;
        auto& registry = Registry();
        for (auto& entry : registry) {
            if (entry.loop != loop) continue;
            if (auto service = entry.service.lock()) return service.get();
        }
        std::erase_if(registry, [](const Entry& entry) { return entry.service.expired(); });
        if (!create) return nullptr;
        auto service = std::make_shared<T>(*loop);
        if constexpr (requires { T::Attach(*loop, service); }) {
            T::Attach(*loop, service);  // the facility hooks its own passes; they own the instance
        } else {
            loop->AddPollHook([service] { service->Update(); });  // the hook owns the instance
        }
        registry.push_back({loop, service});
        return service.get();
    }

private:
    struct Entry {
        FrameLoop* loop;
        std::weak_ptr<T> service;
    };
    static std::vector<Entry>& Registry() {
        static std::vector<Entry> registry;
        return registry;
    }
};

}  // namespace engine
