#pragma once

#include <algorithm>
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "game/ai/VisibilityType.h"

namespace game {

/// The visibility type the marker kinds read by name (their values go through `AISettings`): a missing
/// field keeps its default; one of the wrong type or other than 0 and 1 keeps it with a warning naming
/// the field, the kind and the template or scene being read.
struct ZoneFields {
    static void ReadType(const nlohmann::json& fields, std::string_view key, VisibilityType& value,
                         std::string_view kind);
};

/// The base of the area markers: a trigger box on the zones layer that tells every object entering or
/// leaving it by a named message carrying the marker (`T::EnterMessage`, `T::LeaveMessage`; no receiver
/// is needed). Each kind T keeps its own registry: the enabled markers in the order they were enabled
/// (`All`, `Count`, `Get(index)`), each once, and the marker of each object (`Get(node)`).
///
/// The box collider is fetched when the marker is created. A marker whose node carries none is reported in
/// one error line naming the node and is no marker: it never enters the registry. The registries live as
/// long as the process; markers of an unloaded scene leave them as they are disabled. Main thread only.
template <typename T>
class Zone : public engine::ComponentOf<T> {
public:
    /// The enabled markers of this kind.
    static const std::vector<T*>& All() { return list_; }
    static int Count() { return static_cast<int>(list_.size()); }
    /// The marker at a list position (null outside the list).
    static T* Get(int index) {
        return index >= 0 && index < Count() ? list_[static_cast<size_t>(index)] : nullptr;
    }
    /// The marker of this kind on an object, or null when it has none.
    static T* Get(const engine::Node* node) {
        auto found = map_.find(node);
        return found == map_.end() ? nullptr : found->second;
    }

    /// The box collider the marker is made of (null: no marker).
    engine::BoxCollider* GetCollider() const { return collider_; }
    /// The box's size along x, y and z times the node's local scale.
    float Width() const { return collider_ ? collider_->Size().x * this->GetNode()->LocalScale().x : 0.0f; }
    float Height() const { return collider_ ? collider_->Size().y * this->GetNode()->LocalScale().y : 0.0f; }
    float Depth() const { return collider_ ? collider_->Size().z * this->GetNode()->LocalScale().z : 0.0f; }
    /// The lowest height of the box in the world.
    float Bottom() const {
        return collider_ ? collider_->GetBounds().Min().y : this->GetNode()->Position().y;
    }

    void Awake() override {
        collider_ = this->GetNode()->template GetComponent<engine::BoxCollider>();
        if (!collider_)
            engine::Log::Error("{} '{}' has no BoxCollider; it is no marker", T::TypeName,
                               this->GetNode()->Name());
    }
    void OnEnable() override {
        if (!collider_) return;
        T* self = static_cast<T*>(this);
        if (std::find(list_.begin(), list_.end(), self) == list_.end()) list_.push_back(self);
        map_[this->GetNode()] = self;
    }
    void OnDisable() override { leave(); }
    void OnDestroy() override { leave(); }

    void OnTriggerEnter(engine::Collider& other) override {
        if (engine::Node* node = other.GetNode()) node->SendMessage(T::EnterMessage, static_cast<T*>(this));
    }
    void OnTriggerExit(engine::Collider& other) override {
        if (engine::Node* node = other.GetNode()) node->SendMessage(T::LeaveMessage, static_cast<T*>(this));
    }

private:
    void leave() {
        T* self = static_cast<T*>(this);
        auto listed = std::find(list_.begin(), list_.end(), self);
        if (listed != list_.end()) list_.erase(listed);
        // Only its own entry: while another marker of this kind on the same object is enabled, the
        // object maps to that one.
        auto mapped = map_.find(this->GetNode());
        if (mapped == map_.end() || mapped->second != self) return;
        map_.erase(mapped);
        for (T* other : list_) {
            if (other->GetNode() == this->GetNode()) {
                map_[this->GetNode()] = other;
                break;
            }
        }
    }

    engine::BoxCollider* collider_ = nullptr;
    static inline std::vector<T*> list_;
    static inline std::unordered_map<const engine::Node*, T*> map_;
};

}  // namespace game
