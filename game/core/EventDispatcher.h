#pragma once

#include <string_view>
#include <utility>

#include "game/core/EventController.h"

namespace game {

/// The game's event bus: a static facade over one EventController for the whole process.
///
/// A listener is a member function with its owner (`AddEventListener("EventOnExitBattle", this,
/// &Hud::OnExit)`, removed with the same pair) or a callable under a token the holder keeps
/// (`AddEventListener<int>("EventUpdateHP", token_, [](int hp) {...})`, removed with the token). The first
/// listener of an event fixes its argument types; a listener owned by a node or component leaves once its
/// owner is destroyed. String literals travel as std::string.
class EventDispatcher {
public:
    /// Adds the owner's member function to the event (an owner that is a node or component ends it).
    template <typename C, typename... P>
    static void AddEventListener(std::string_view name, C* owner, void (C::*method)(P...)) {
        m_eventController.AddEventListener(name, EventListener<std::decay_t<P>...>::Bind(owner, method));
    }
    /// Adds a callable taking D... under the holder's token.
    template <typename... D, typename F>
    static void AddEventListener(std::string_view name, const EventToken& token, F&& call) {
        m_eventController.AddEventListener(name, EventListener<D...>::Make(token, std::forward<F>(call)));
    }
    /// Adds a callable under the token that also leaves when the owner object is destroyed.
    template <typename... D, typename F>
    static void AddEventListener(std::string_view name, const EventToken& token, const engine::Object& owner,
                                 F&& call) {
        m_eventController.AddEventListener(name,
                                           EventListener<D...>::Make(token, owner, std::forward<F>(call)));
    }

    /// Makes the owner's member function the event's only listener.
    template <typename C, typename... P>
    static void SetEventListener(std::string_view name, C* owner, void (C::*method)(P...)) {
        m_eventController.SetEventListener(name, EventListener<std::decay_t<P>...>::Bind(owner, method));
    }
    /// Makes the token's callable the event's only listener.
    template <typename... D, typename F>
    static void SetEventListener(std::string_view name, const EventToken& token, F&& call) {
        m_eventController.SetEventListener(name, EventListener<D...>::Make(token, std::forward<F>(call)));
    }

    /// Removes the owner's member function from the event.
    template <typename C, typename... P>
    static void RemoveEventListener(std::string_view name, C* owner, void (C::*method)(P...)) {
        m_eventController.RemoveEventListener<std::decay_t<P>...>(name, ListenerKey::Of(owner, method));
    }
    /// Removes the token's callable taking D... from the event.
    template <typename... D>
    static void RemoveEventListener(std::string_view name, const EventToken& token) {
        m_eventController.RemoveEventListener<D...>(name, ListenerKey::Of(token));
    }

    /// Calls the event's listeners now, in order; nothing when there are none.
    static void TriggerEvent(std::string_view name) { m_eventController.TriggerEvent(name); }
    /// The same with one argument, passed as its value type (a string literal as std::string).
    template <typename A>
    static void TriggerEvent(std::string_view name, A&& a) {
        const detail::EventArg<A>& first = a;
        m_eventController.TriggerEvent<detail::EventArg<A>>(name, first);
    }
    /// The same with two arguments.
    template <typename A, typename B>
    static void TriggerEvent(std::string_view name, A&& a, B&& b) {
        const detail::EventArg<A>& first = a;
        const detail::EventArg<B>& second = b;
        m_eventController.TriggerEvent<detail::EventArg<A>, detail::EventArg<B>>(name, first, second);
    }

    /// True when the event has an entry (see EventController::ContainsEvent).
    static bool ContainsEvent(std::string_view name) { return m_eventController.ContainsEvent(name); }
    /// Keeps the event and its listeners through Cleanup.
    static void MarkAsPermanent(std::string_view name) { m_eventController.MarkAsPermanent(name); }
    /// Removes every event that is not permanent, with its listeners.
    static void Cleanup() { m_eventController.Cleanup(); }
    /// The process's one controller (tests count its listeners).
    static EventController& Controller() { return m_eventController; }

private:
    static inline EventController m_eventController;
};

}  // namespace game
