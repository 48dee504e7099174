#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/MessageListener.h"

namespace engine {

/// A widget's event (a click, a new value): listeners added in code, and listeners named in data that
/// send a message. A listener added with an owner component leaves when the owner is destroyed. Copying
/// the widget (Instantiate) copies the data listeners only, as code listeners belong to the code that
/// added them.
template <typename... Args>
class UiEvent {
public:
    /// Identifies a listener for removal.
    using ListenerId = int;
    /// A code listener.
    using Callback = std::function<void(Args...)>;

    UiEvent() = default;
    UiEvent(const UiEvent& other) : messages(other.messages) {}
    UiEvent& operator=(const UiEvent& other) {
        messages = other.messages;
        return *this;
    }

    /// Adds a listener that lives as long as the event.
    ListenerId AddListener(Callback callback) { return Add(std::move(callback), ObjectId{}, false); }
    /// Adds a listener that leaves when the owner is destroyed.
    ListenerId AddListener(const Component& owner, Callback callback) {
        return Add(std::move(callback), owner.Identity(), true);
    }
    /// Removes a listener.
    void RemoveListener(ListenerId id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    /// Removes every code listener.
    void RemoveAllListeners() { listeners_.clear(); }
    /// Number of code listeners whose owners are alive.
    int ListenerCount() const {
        int count = 0;
        for (const Entry& e : listeners_) count += Alive(e);
        return count;
    }

    /// Calls the code listeners (in the order they were added), then sends the data listeners' messages
    /// from source. Listeners added or removed meanwhile take effect at the next call.
    void Invoke(const Component& source, Args... args) {
        std::erase_if(listeners_, [](const Entry& e) { return !Alive(e); });
        const std::vector<Entry> calling = listeners_;
        for (const Entry& e : calling) {
            if (Alive(e)) e.callback(args...);
        }
        for (const MessageListener& listener : messages) listener.Send(source);
    }

    /// The data listeners.
    std::vector<MessageListener> messages;

private:
    struct Entry {
        ListenerId id;
        Callback callback;
        ObjectId owner;
        bool owned;
    };
    static bool Alive(const Entry& e) { return !e.owned || Object::Resolve(e.owner) != nullptr; }
    ListenerId Add(Callback callback, ObjectId owner, bool owned) {
        listeners_.push_back(Entry{nextId_, std::move(callback), std::move(owner), owned});
        return nextId_++;
    }

    std::vector<Entry> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace engine
