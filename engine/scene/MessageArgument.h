#pragma once

#include <cstring>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>

namespace engine {

/// The argument of a message on its way to the handlers: its type, where it is, and whether a handler that
/// takes it by non-const reference may have it (only when the sender passed a non-const lvalue).
struct MessageArgument {
    /// The argument's type without reference or const (void: no argument).
    std::type_index type = typeid(void);
    /// The argument; only written through when writable.
    void* value = nullptr;
    /// True when the sender passed a non-const lvalue, which a handler may change.
    bool writable = false;

    /// Calls deliver(MessageArgument) for an argument as the sender passed it. A character array (a string
    /// literal) travels as a const std::string, so that std::string handlers by value or const& take it.
    template <typename A, typename Deliver>
    static void With(A&& argument, Deliver&& deliver) {
        using Arg = std::remove_cvref_t<A>;
        if constexpr (std::is_array_v<Arg> && std::is_same_v<std::remove_extent_t<Arg>, char>) {
            const std::string text(argument, ::strnlen(argument, std::extent_v<Arg>));
            deliver(MessageArgument{typeid(std::string), const_cast<std::string*>(&text), false});
        } else {
            constexpr bool writable =
                std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
            // The const_cast only carries the address: nothing writes through it unless writable.
            deliver(MessageArgument{typeid(Arg), const_cast<Arg*>(std::addressof(argument)), writable});
        }
    }
};

}  // namespace engine
