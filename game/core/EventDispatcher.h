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
    template <typename C, typename... P>
    static void AddEventListener(std::string_view name, C* owner, void (C::*method)(P...)) {
        m_eventController.AddEventListener(name, EventListener<std::decay_t<P>...>::Bind(owner, method));
    }
    template <typename... D, typename F>
    static void AddEventListener(std::string_view name, const EventToken& token, F&& call) {
        m_eventController.AddEventListener(name, EventListener<D...>::Make(token, std::forward<F>(call)));
    }
    template <typename... D, typename F>
    static void AddEventListener(std::string_view name, const EventToken& token, const engine::Object& owner,
                                 F&& call) {
        m_eventController.AddEventListener(name,
                                           EventListener<D...>::Make(token, owner, std::forward<F>(call)));
    }

    template <typename C, typename... P>
    static void SetEventListener(std::string_view name, C* owner, void (C::*method)(P...)) {
        m_eventController.SetEventListener(name, EventListener<std::decay_t<P>...>::Bind(owner, method));
    }
    template <typename... D, typename F>
    static void SetEventListener(std::string_view name, const EventToken& token, F&& call) {
        m_eventController.SetEventListener(name, EventListener<D...>::Make(token, std::forward<F>(call)));
    }

    template <typename C, typename... P>
    static void RemoveEventListener(std::string_view name, C* owner, void (C::*method)(P...)) {
        m_eventController.RemoveEventListener<std::decay_t<P>...>(name, ListenerKey::Of(owner, method));
    }
    template <typename... D>
    static void RemoveEventListener(std::string_view name, const EventToken& token) {
        m_eventController.RemoveEventListener<D...>(name, ListenerKey::Of(token));
    }

    static void TriggerEvent(std::string_view name) { m_eventController.TriggerEvent(name); }
    template <typename A>
    static void TriggerEvent(std::string_view name, A&& a) {
        const detail::EventArg<A>& first = a;
        m_eventController.TriggerEvent<detail::EventArg<A>>(name, first);
    }
    template <typename A, typename B>
    static void TriggerEvent(std::string_view name, A&& a, B&& b) {
        const detail::EventArg<A>& first = a;
        const detail::EventArg<B>& second = b;
        m_eventController.TriggerEvent<detail::EventArg<A>, detail::EventArg<B>>(name, first, second);
    }

    static bool ContainsEvent(std::string_view name) { return m_eventController.ContainsEvent(name); }
    static void MarkAsPermanent(std::string_view name) { m_eventController.MarkAsPermanent(name); }
    static void Cleanup() { m_eventController.Cleanup(); }
    static EventController& Controller() { return m_eventController; }

private:
    static inline EventController m_eventController;
};

}  // namespace game
