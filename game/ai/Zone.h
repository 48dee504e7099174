#pragma once

#include <string_view>

#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace game {

/// The base of the area markers: a trigger volume on the zones layer that tells every object entering
/// or leaving it by a named message carrying the marker (`T::EnterMessage`, `T::LeaveMessage`; no
/// receiver is needed). The registry of enabled markers and their sizes come with the AI work.
template <typename T>
class Zone : public engine::ComponentOf<T> {
public:
    void OnTriggerEnter(engine::Collider& other) override {
        if (engine::Node* node = other.GetNode()) node->SendMessage(T::EnterMessage, static_cast<T*>(this));
    }
    void OnTriggerExit(engine::Collider& other) override {
        if (engine::Node* node = other.GetNode()) node->SendMessage(T::LeaveMessage, static_cast<T*>(this));
    }
};

}  // namespace game
