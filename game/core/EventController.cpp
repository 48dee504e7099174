/*
 * Keeps the listeners of each named event in slots and turns handler exceptions into log text.
 * Adding and removing are checked against the signature of the event's first live slot, and a
 * mismatch throws EventException. While an entry's triggering count is above zero, Remove only
 * marks slots, and Compact erases the marked ones later; otherwise a slot is erased at once. Slots
 * whose owner is gone count as absent in the checks and in ListenerCount.
 */
#include "game/core/EventController.h"

#include <cxxabi.h>
#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"

namespace game {

namespace detail {

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // __cxa_demangle returns memory from malloc, so it is freed here once name holds a copy; free
    // accepts the null of a failed call.
    std::free(demangled);
    if (name == "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >")
        return "string";
    // Drop namespaces outside template arguments: "game::Actor*" -> "Actor*".
    size_t depth = 0, start = 0;
    // Only a "::" at depth 0 moves the start, so "std::vector<game::Actor*>" becomes
    // "vector<game::Actor*>".
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<')
            ++depth;
        else if (name[i] == '>')
            --depth;
        else if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':')
            start = i + 2;
    }
    return name.substr(start);
}

namespace {

struct Failure {
    std::string type;
    std::string message;
};

// An exception_ptr cannot be inspected directly, so it is thrown again and caught. typeid on the
// reference gives the thrown class, not std::exception; anything not derived from that gets a
// fixed text.
Failure Describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return {ShortTypeName(typeid(e)), e.what()};
    } catch (...) {
        return {"unknown exception", "unknown exception"};
    }
}

// Exceptions carry no stack trace here; the line names where the handler ran in its place.
std::string Trace(std::string_view event) {
    return fmt::format("  at TriggerEvent({})", event);
}

}  // namespace

// The layout depends on the argument count: for event "A" and message "bad", 0 arguments give "
// at TriggerEvent(A)|bad", others give "bad" with the trace on the next line.
std::string HandlerFailure(std::string_view event, std::exception_ptr error, int argumentCount) {
    Failure failure = Describe(error);
    if (argumentCount == 0) return Trace(event) + "|" + failure.message;
    return failure.message + "\n" + Trace(event);
}

// With the argument "5" and a std::runtime_error "bad" on event "A", the text is "Event:A, 5 ==>
// runtime_error: bad" with the trace on the next line.
std::string HandlerFailure(std::string_view event, const std::string& argument, std::exception_ptr error) {
    Failure failure = Describe(error);
    return fmt::format("Event:{0}, {1} ==> {2}", event, argument,
                       failure.type + ": " + failure.message + "\n" + Trace(event));
}

}  // namespace detail

// An unknown name gets an empty entry, so the reference is valid in either case. Clearing runs
// from the back, because Remove may erase a slot and shift those behind it.
EventController::Entry& EventController::GetHandlers(std::string_view name, bool clear) {
    auto found = listeners_.find(name);
    if (found == listeners_.end()) return listeners_.emplace(std::string(name), Entry{}).first->second;
    Entry& entry = found->second;
    if (clear)
        for (size_t i = entry.slots.size(); i-- > 0;) Remove(entry, i);
    return entry;
}

// The slot found stands for the event's signature. Once all its listeners are removed or their
// owners gone, the result is null and the event can take listeners of another signature.
const EventController::Slot* EventController::FirstLive(std::string_view name) const {
    auto found = listeners_.find(name);
    if (found == listeners_.end()) return nullptr;
    for (const Slot& slot : found->second.slots)
        if (!slot.removed && !OwnerGone(slot)) return &slot;
    return nullptr;
}

void EventController::OnListenerAdding(std::string_view name, const detail::SignatureTag* signature) {
    const Slot* first = FirstLive(name);
    // Tags are compared by address, so each signature must have one single tag object.
    if (first && first->signature != signature)
        throw EventException(
            fmt::format("Attempting to add listener with inconsistent signature for event type {0}. Current "
                        "listeners have "
                        "type {1} and listener being added has type {2}",
                        name, first->signature->name(), signature->name()));
}

void EventController::OnListenerRemoving(std::string_view name, const detail::SignatureTag* signature) {
    const Slot* first = FirstLive(name);
    if (first && first->signature != signature)
        throw EventException(fmt::format(
            "Attempting to remove listener with inconsistent signature for event type {0}. Current listeners "
            "have type {1} and listener being removed has type {2}",
            name, first->signature->name(), signature->name()));
}

// Of several equal listeners only the earliest live one goes, so a listener added twice needs two
// removals.
void EventController::RemoveFirst(Entry& entry, const ListenerKey& key) {
    for (size_t i = 0; i < entry.slots.size(); ++i) {
        if (!entry.slots[i].removed && entry.slots[i].key == key) {
            Remove(entry, i);
            return;
        }
    }
}

void EventController::Remove(Entry& entry, size_t index) {
    if (entry.triggering > 0) {
        // The callable may be running right now: it stays until the trigger ends.
        entry.slots[index].removed = true;
        // Records that marked slots are waiting for Compact.
        entry.hasRemoved = true;
    } else {
        entry.slots.erase(entry.slots.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

// Must not run while the event is being triggered, since it destroys and moves the very slots that
// Remove left in place.
void EventController::Compact(Entry& entry) {
    std::erase_if(entry.slots, [](const Slot& slot) { return slot.removed; });
    entry.hasRemoved = false;
}

// Drops the listeners of all events except those named in permanentEvents_. The iterator advances
// by hand because erase already returns the next entry.
void EventController::Cleanup() {
    for (auto it = listeners_.begin(); it != listeners_.end();) {
        bool permanent =
            std::find(permanentEvents_.begin(), permanentEvents_.end(), it->first) != permanentEvents_.end();
        if (permanent) {
            ++it;
        } else if (it->second.triggering > 0) {
            // Being triggered: its listeners stop now, the entry stays until the trigger has unwound.
            for (size_t i = it->second.slots.size(); i-- > 0;) Remove(it->second, i);
            ++it;
        } else {
            it = listeners_.erase(it);
        }
    }
}

size_t EventController::ListenerCount(std::string_view name) const {
    auto found = listeners_.find(name);
    if (found == listeners_.end()) return 0;
    return static_cast<size_t>(
        std::count_if(found->second.slots.begin(), found->second.slots.end(),
                      [](const Slot& slot) { return !slot.removed && !OwnerGone(slot); }));
}

void EventController::ThrowTriggerMismatch(std::string_view name) {
    throw EventException(
        fmt::format("Triggering event '{0}' but listeners have a different signature.", name));
}

void EventController::LogFailure(const std::string& line) {
    engine::Log::Error(line);
}

}  // namespace game
