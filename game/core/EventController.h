#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/TextFormat.h"
#include "engine/scene/Object.h"

namespace game {

/// Raised by the event bus when a listener's signature does not match the event's.
class EventException : public std::exception {
public:
    /// An exception with the text that names the event and both signatures.
    explicit EventException(std::string message) : message_(std::move(message)) {}
    /// The message.
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

/// Identity of a listener that is a plain callable: the holder keeps one token per listener it adds and
/// removes the listener with the same token. A copy is a new identity (a copied component subscribes on its
/// own).
class EventToken {
public:
    /// A new identity, never used before in the process.
    EventToken() : id_(Next()) {}
    /// A new identity as well: the copy's listeners are its own.
    EventToken(const EventToken&) : id_(Next()) {}
    /// Keeps this token's identity.
    EventToken& operator=(const EventToken&) { return *this; }
    /// The number that identifies the token.
    uint64_t Id() const { return id_; }

private:
    static uint64_t Next() {
        static std::atomic<uint64_t> counter{1};
        return counter.fetch_add(1, std::memory_order_relaxed);
    }
    uint64_t id_;
};

/// Who a listener is, for removal: the owner and the member function, or a token.
struct ListenerKey {
    const void* owner = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> member{};
    uint64_t token = 0;

    bool operator==(const ListenerKey&) const = default;

    /// The key of an owner's member function.
    template <typename M>
    static ListenerKey Of(const void* owner, M method) {
        static_assert(sizeof(M) <= sizeof(member));
        ListenerKey key;
        key.owner = owner;
        std::memcpy(key.member.data(), &method, sizeof(M));
        return key;
    }
    /// The key of a token's callable.
    static ListenerKey Of(const EventToken& token) {
        ListenerKey key;
        key.token = token.Id();
        return key;
    }
};

namespace detail {

/// The value type an event argument travels as: string literals and C strings travel as std::string.
template <typename A>
using EventArg =
    std::conditional_t<std::is_same_v<std::decay_t<A>, const char*> || std::is_same_v<std::decay_t<A>, char*>,
                       std::string, std::decay_t<A>>;

/// One tag object per signature: a signature is identified by its tag's address.
struct SignatureTag {
    std::string (*name)();
};

std::string ShortTypeName(const std::type_info& type);

template <typename... D>
std::string SignatureName() {
    if constexpr (sizeof...(D) == 0) {
        return "Callback";
    } else {
        std::string name = "Callback<";
        bool first = true;
        ((name += (first ? "" : ", ") + ShortTypeName(typeid(D)), first = false), ...);
        return name + ">";
    }
}

template <typename... D>
const SignatureTag* SignatureOf() {
    static const SignatureTag tag{&SignatureName<D...>};
    return &tag;
}

template <typename T>
concept HasToString = requires(const T& value) {
    { value.ToString() } -> std::convertible_to<std::string>;
};

/// The text form of an argument in a log line.
template <typename T>
std::string ArgumentText(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_floating_point_v<T>) {
        return engine::TextFormat::General(value);
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_pointer_v<T>) {
        if (!value) return "null";
        if constexpr (HasToString<std::remove_pointer_t<T>>)
            return value->ToString();
        else
            return ShortTypeName(typeid(std::remove_pointer_t<T>));
    } else if constexpr (HasToString<T>) {
        return value.ToString();
    } else {
        return ShortTypeName(typeid(T));
    }
}

/// The log line of a handler that threw, by number of arguments.
std::string HandlerFailure(std::string_view event, std::exception_ptr error);
std::string HandlerFailure(std::string_view event, const std::string& argument, std::exception_ptr error);
std::string HandlerFailure(std::string_view event, std::exception_ptr error, int argumentCount);

/// Hashes strings and string views alike, so a lookup by view makes no string.
struct StringHash {
    using is_transparent = void;
    /// The hash of the text.
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace detail

/// A listener of an event with arguments of the types D...: a callable and its identity. Made from an owner
/// and its member function, or from a token and any callable. When the owner is a node or component, the
/// listener leaves its event once the owner is destroyed.
template <typename... D>
class EventListener {
public:
    using Function = std::function<void(const D&...)>;

    /// A listener that calls the owner's member function; an owner that is an engine object ends it.
    template <typename C, typename... P>
    requires(std::is_same_v<std::decay_t<P>, D>&&...) static EventListener
        Bind(C* owner, void (C::*method)(P...)) {
        EventListener listener;
        listener.key_ = ListenerKey::Of(owner, method);
        if constexpr (std::is_base_of_v<engine::Object, C>) listener.owner_ = owner->Identity();
        listener.call_ = [owner, method](const D&... args) { (owner->*method)(args...); };
        return listener;
    }

    /// A listener that calls the callable, known by the token.
    template <typename F>
    static EventListener Make(const EventToken& token, F&& call) {
        EventListener listener;
        listener.key_ = ListenerKey::Of(token);
        listener.call_ = Function(std::forward<F>(call));
        return listener;
    }

    /// The same, tied to an object: it leaves its event when the object is destroyed.
    template <typename F>
    static EventListener Make(const EventToken& token, const engine::Object& owner, F&& call) {
        EventListener listener = Make(token, std::forward<F>(call));
        listener.owner_ = owner.Identity();
        return listener;
    }

    /// Who the listener is, for removal.
    const ListenerKey& Key() const { return key_; }
    /// The object whose destruction ends the listener (none for a plain callable).
    engine::ObjectId Owner() const { return owner_; }
    /// The callable.
    Function& Call() { return call_; }

private:
    ListenerKey key_;
    engine::ObjectId owner_;
    Function call_;
};

/// The table of named events and their listeners in subscription order. Delivery is synchronous on the
/// main thread. A listener removed while its event is being triggered stops at once but keeps its place
/// until the trigger ends, so the listeners after it still receive that trigger.
class EventController {
public:
    EventController() = default;
    EventController(const EventController&) = delete;
    EventController& operator=(const EventController&) = delete;

    /// Appends the listener to the event's list (emptied first when clear is set). Throws EventException
    /// when the event's live listeners have other argument types.
    template <typename... D>
    void AddEventListener(std::string_view name, EventListener<D...> listener, bool clear = false) {
        OnListenerAdding(name, detail::SignatureOf<D...>());
        Entry& entry = GetHandlers(name, clear);
        entry.slots.push_back(MakeSlot(std::move(listener)));
    }

    /// Makes the listener the event's only one.
    template <typename... D>
    void SetEventListener(std::string_view name, EventListener<D...> listener) {
        AddEventListener(name, std::move(listener), true);
    }

    /// Removes the first listener with the key (one of two equal ones stays). Throws EventException when
    /// the event's live listeners have other argument types.
    template <typename... D>
    void RemoveEventListener(std::string_view name, const ListenerKey& key) {
        OnListenerRemoving(name, detail::SignatureOf<D...>());
        RemoveFirst(GetHandlers(name, false), key);
    }

    /// Calls the event's listeners without arguments, in order; nothing for an unknown event. A listener
    /// that throws is logged and the others still run; listeners of other argument types make it throw
    /// EventException.
    void TriggerEvent(std::string_view name) {
        Run<>(
            name, [](Slot& slot) { static_cast<SlotCall<>&>(*slot.call).call(); },
            [name](std::exception_ptr error) { return detail::HandlerFailure(name, error, 0); });
    }

    /// The same with one argument (named in the line of a listener that throws).
    template <typename A>
    void TriggerEvent(std::string_view name, const A& a) {
        Run<A>(
            name, [&a](Slot& slot) { static_cast<SlotCall<A>&>(*slot.call).call(a); },
            [name, &a](std::exception_ptr error) {
                return detail::HandlerFailure(name, detail::ArgumentText(a), error);
            });
    }

    /// The same with two arguments.
    template <typename A, typename B>
    void TriggerEvent(std::string_view name, const A& a, const B& b) {
        Run<A, B>(
            name, [&a, &b](Slot& slot) { static_cast<SlotCall<A, B>&>(*slot.call).call(a, b); },
            [name](std::exception_ptr error) { return detail::HandlerFailure(name, error, 2); });
    }

    /// True when the event has an entry: made by adding or removing a listener under the name, kept,
    /// even empty, until Cleanup.
    bool ContainsEvent(std::string_view name) const { return listeners_.find(name) != listeners_.end(); }
    /// Keeps the event and its listeners through Cleanup.
    void MarkAsPermanent(std::string_view name) { permanentEvents_.emplace_back(name); }
    /// Removes every event that is not permanent, with its listeners.
    void Cleanup();
    /// Listeners of the event still in its list (removed and dead ones not counted).
    size_t ListenerCount(std::string_view name) const;

private:
    struct SlotCallBase {
        virtual ~SlotCallBase() = default;
    };
    template <typename... D>
    struct SlotCall : SlotCallBase {
        explicit SlotCall(typename EventListener<D...>::Function f) : call(std::move(f)) {}
        typename EventListener<D...>::Function call;
    };
    struct Slot {
        const detail::SignatureTag* signature = nullptr;
        ListenerKey key;
        engine::ObjectId owner;
        bool removed = false;
        std::unique_ptr<SlotCallBase> call;
    };
    struct Entry {
        std::vector<Slot> slots;
        int triggering = 0;
        bool hasRemoved = false;
    };

    template <typename... D>
    static Slot MakeSlot(EventListener<D...> listener) {
        Slot slot;
        slot.signature = detail::SignatureOf<D...>();
        slot.key = listener.Key();
        slot.owner = listener.Owner();
        slot.call = std::make_unique<SlotCall<D...>>(std::move(listener.Call()));
        return slot;
    }

    /// The event's entry, made empty when it has none; emptied first when clear is set.
    Entry& GetHandlers(std::string_view name, bool clear);
    void OnListenerAdding(std::string_view name, const detail::SignatureTag* signature);
    void OnListenerRemoving(std::string_view name, const detail::SignatureTag* signature);
    const Slot* FirstLive(std::string_view name) const;
    void RemoveFirst(Entry& entry, const ListenerKey& key);
    static void Remove(Entry& entry, size_t index);
    static void Compact(Entry& entry);
    static bool OwnerGone(const Slot& slot) {
        return slot.owner.index != 0 && engine::Object::Resolve(slot.owner) == nullptr;
    }
    [[noreturn]] static void ThrowTriggerMismatch(std::string_view name);
    static void LogFailure(const std::string& line);

    template <typename... D, typename Invoke, typename Describe>
    void Run(std::string_view name, Invoke&& invoke, Describe&& describe) {
        auto found = listeners_.find(name);
        if (found == listeners_.end()) return;
        Entry& entry = found->second;
        const detail::SignatureTag* signature = detail::SignatureOf<D...>();
        struct Depth {
            Entry& entry;
            explicit Depth(Entry& e) : entry(e) { ++entry.triggering; }
            ~Depth() {
                if (--entry.triggering == 0 && entry.hasRemoved) Compact(entry);
            }
        } depth(entry);
        for (size_t index = 0; index < entry.slots.size(); ++index) {
            Slot& slot = entry.slots[index];
            if (slot.removed) continue;
            if (OwnerGone(slot)) {
                Remove(entry, index);
                continue;
            }
            if (slot.signature != signature) ThrowTriggerMismatch(name);
            try {
                invoke(slot);
            } catch (...) {
                LogFailure(describe(std::current_exception()));
            }
        }
    }

    std::unordered_map<std::string, Entry, detail::StringHash, std::equal_to<>> listeners_;
    std::vector<std::string> permanentEvents_;
};

}  // namespace game
