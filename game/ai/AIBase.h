#pragma once

#include <string_view>
#include <utility>

#include "engine/scene/Component.h"

namespace game {

/// The base of the AI components of a character (movement, walking direction, cover seeking, the
/// items an AI uses). They talk to the other components of their object by named messages that need
/// no receiver: orders whose names begin with "To", reports whose names begin with "On".
template <typename T>
class AIBase : public engine::ComponentOf<T> {
public:
    /// Sends a named message without an argument to every component of the own object.
    void Message(std::string_view name) { this->SendMessage(name); }
    /// Sends a named message with one argument to every component of the own object.
    template <typename A>
    void Message(std::string_view name, A&& value) {
        this->SendMessage(name, std::forward<A>(value));
    }
};

}  // namespace game
