#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class Node;
}

namespace game {

class RoleEquipInfo;

/// One entry of a result panel's equipment list: a piece of equipment picked up in the battle. So far it
/// keeps what it is set up with; the icon, the name, the quality background and the description popup
/// come with the result panels.
class DropWeaponItem : public engine::ComponentOf<DropWeaponItem> {
public:
    /// The equipment record.
    std::shared_ptr<const RoleEquipInfo> roleEquipInfo;
    /// The list the entry belongs to.
    engine::Handle<engine::Node> parent;
    /// Place in the list.
    int index = 0;

    /// Sets the entry up with its record and place in the list.
    void Init(std::shared_ptr<const RoleEquipInfo> info, int listIndex, engine::Node* list);
};

}  // namespace game
