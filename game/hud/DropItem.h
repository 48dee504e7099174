#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class Node;
}

namespace game {

class EquipLevelUpItem;

/// One entry of a result panel's material list: the battle's diamonds or one level-up material with its
/// count. So far it keeps what it is set up with and counts repeats; the icon, the count label, the
/// description popup and the doubled count-up come with the result panels.
class DropItem : public engine::ComponentOf<DropItem> {
public:
    /// The count shown.
    int dropCount = 0;
    /// This is the diamond entry.
    bool isDiamond = false;
    /// The material; none for the diamond entry.
    std::shared_ptr<const EquipLevelUpItem> equipLevelUpItem;
    /// The list the entry belongs to.
    engine::Handle<engine::Node> parent;
    /// Place in the list.
    int index = 0;

    /// The count shown.
    int DropItemCount() const { return dropCount; }

    /// Sets the entry up as the diamond entry or as a material's, with its count and place in the list.
    void Init(bool diamond, std::shared_ptr<const EquipLevelUpItem> item, int count, engine::Node* list,
              int listIndex);
    /// One more repeat of the entry's material: the count grows by count.
    void AddCount(int count);
};

}  // namespace game
