#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"

namespace game {

/// Component helpers on scene objects.
class GameObjectUtils {
public:
    /// The node's component of type T, added when it has none.
    template <typename T>
    static T* GetOrAddComponent(engine::Node& node) {
        if (T* existing = node.GetComponent<T>()) return existing;
        return node.AddComponent<T>();
    }

    /// Destroys the node's component of type T, if any (the engine removes it at the end of the frame),
    /// and adds a new one, which is returned.
    template <typename T>
    static T* ReplaceComponent(engine::Node& node) {
        if (T* existing = node.GetComponent<T>()) engine::Object::Destroy(existing);
        return node.AddComponent<T>();
    }

    /// Destroys the node's component of type T; recycle (when given) sees it first. False when the node
    /// has none.
    template <typename T>
    static bool DestroyComponent(engine::Node& node, const std::function<void(T*)>& recycle = {}) {
        T* existing = node.GetComponent<T>();
        if (existing == nullptr) return false;
        if (recycle) recycle(existing);
        engine::Object::Destroy(existing);
        return true;
    }

    /// Every renderer of the node and its children; empty when there is none.
    static std::vector<engine::Renderer*> GetRenderersInChildren(const engine::Node& node) {
        return node.GetComponentsInChildren<engine::Renderer>(true);
    }

    /// The child by name or slash-separated path below the node; null when none.
    static engine::Node* FindChild(const engine::Node* node, std::string_view name) {
        return node == nullptr ? nullptr : node->Find(name);
    }
};

}  // namespace game
