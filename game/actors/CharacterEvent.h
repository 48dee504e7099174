#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace game {

/// A character component's event: any number of handlers, called in the order they were added; raising
/// it needs no handler. `Add` returns an id that `Remove` takes. A handler may add or remove handlers
/// while the event is raised: a removed one is not called again, an added one only from the next raise.
/// A copy of a component (a template instantiated) starts with no handlers: they belong to the original.
template <typename... A>
class CharacterEvent {
public:
    using Handler = std::function<void(A...)>;

    CharacterEvent() = default;
    CharacterEvent(const CharacterEvent&) {}
    CharacterEvent& operator=(const CharacterEvent&) { return *this; }

    /// Adds a handler; returns its id (never 0).
    int Add(Handler handler) {
        // While raised the list is being walked: a new handler waits beside it until the raise ends.
        (raising_ > 0 ? pending_ : entries_).push_back({++lastId_, std::move(handler)});
        return lastId_;
    }
    /// Removes the handler with that id (nothing when unknown).
    void Remove(int id) {
        for (auto& entry : entries_)
            if (entry.id == id) entry.id = 0;
        for (auto& entry : pending_)
            if (entry.id == id) entry.id = 0;
        if (raising_ == 0) Compact();
    }
    /// Calls every handler.
    void Invoke(A... args) {
        ++raising_;
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i)
            if (entries_[i].id != 0 && entries_[i].handler) entries_[i].handler(args...);
        if (--raising_ == 0) Compact();
    }
    /// Number of handlers.
    std::size_t Count() const {
        std::size_t live = 0;
        for (const auto& entry : entries_)
            if (entry.id != 0) ++live;
        for (const auto& entry : pending_)
            if (entry.id != 0) ++live;
        return live;
    }

private:
    struct Entry {
        int id = 0;
        Handler handler;
    };
    void Compact() {
        std::erase_if(entries_, [](const Entry& entry) { return entry.id == 0; });
        for (auto& entry : pending_)
            if (entry.id != 0) entries_.push_back(std::move(entry));
        pending_.clear();
    }
    std::vector<Entry> entries_;
    std::vector<Entry> pending_;
    int lastId_ = 0;
    int raising_ = 0;
};

}  // namespace game
