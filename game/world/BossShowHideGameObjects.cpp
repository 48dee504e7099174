#include "game/world/BossShowHideGameObjects.h"

#include "engine/scene/Node.h"

namespace game {

void BossShowHideGameObjects::Show() {
    for (int i = 0; i < GetNode()->ChildCount(); ++i) GetNode()->GetChild(i)->SetActive(true);
}

void BossShowHideGameObjects::Hide() {
    for (int i = 0; i < GetNode()->ChildCount(); ++i) GetNode()->GetChild(i)->SetActive(false);
}

}  // namespace game
