#pragma once

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "game/actors/ComponentHandle.h"
#include "game/core/OrderedMap.h"

namespace game {

/// A registry of actors by unique id, kept by the battle hub. Entries are weak: an actor whose object
/// is gone reads as none and is passed over by the pause and resume calls.
template <typename T>
class AgentManager {
public:
    /// Actors by unique id, in the order they were added.
    OrderedMap<int, ComponentHandle<T>> Entities;

    /// Adds the actor; an id of 0 or less is refused with a warning, an id already present is replaced.
    void Add(T* entity) {
        if (!entity) return;
        const int id = entity->UniqueId;
        if (id <= 0) {
            engine::Log::Warning("Actor Add Failed {} -- {}", entity->GetNode()->Name(), id);
            return;
        }
        if (Entities.contains(id))
            engine::Log::Debug("Actor Add exists {} -- {}", entity->GetNode()->Name(), id);
        Entities[id] = entity;
    }
    /// The actor of that id, or none.
    T* FindAgentById(int id) const {
        auto found = Entities.find(id);
        return found == Entities.end() ? nullptr : found->second.Get();
    }
    /// Removes the entry, pausing its actor first when it is valid.
    void Del(int id) {
        auto found = Entities.find(id);
        if (found == Entities.end()) return;
        if (T* entity = found->second.Get(); IsVaild(entity)) entity->PauseAI();
        Entities.erase(id);
    }
    /// The actor exists, is active in the scene and its id holds an entry.
    bool IsVaild(const T* entity) const {
        if (!entity || !entity->GetNode()->ActiveInHierarchy()) return false;
        auto found = Entities.find(entity->UniqueId);
        return found != Entities.end() && found->second.Get() != nullptr;
    }
    void PasueAll() {
        ForActive(nullptr, [](T& entity) { entity.PauseAI(); });
    }
    void PasueAll(const std::vector<std::string>& tags) {
        ForActive(&tags, [](T& entity) { entity.PauseAI(); });
    }
    void ResumeAll() {
        ForActive(nullptr, [](T& entity) { entity.ResumeAI(); });
    }
    void ResumeAll(const std::vector<std::string>& tags) {
        ForActive(&tags, [](T& entity) { entity.ResumeAI(); });
    }
    void StopAll() { PasueAll(); }
    void Clear() { Entities.clear(); }

private:
    template <typename F>
    void ForActive(const std::vector<std::string>* tags, F&& call) {
        for (auto& [id, handle] : Entities) {
            T* entity = handle.Get();
            if (!entity || !entity->GetNode()->ActiveInHierarchy()) continue;
            if (tags) {
                bool tagged = false;
                for (const std::string& tag : *tags) tagged = tagged || entity->GetNode()->Tag() == tag;
                if (!tagged) continue;
            }
            call(*entity);
        }
    }
};

}  // namespace game
