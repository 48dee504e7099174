#include "game/ai/tasks/CheckHitFriend.h"

#include "game/combat/BaseGun.h"

namespace game {

bool CheckHitFriend::OnCheck() {
    // Without a gun there is nothing to fire: answer as if a friend stood in the way, so that no
    // graph fires blind.
    BaseGun* gun = Agent()->Weapon.Gun();
    return !gun || gun->CheckHitFriend();
}

}  // namespace game
