#include "game/combat/CharacterInventory.h"

#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/BaseGun.h"
#include "game/core/Texts.h"
#include "game/data/GameDataManager.h"
#include "game/data/WeaponInfo.h"
#include "game/world/BattleManager.h"

namespace game {

void CharacterInventory::Init(Actor* actor) {
    CurrentSlotId = -1;
    owner_ = actor;
}

BaseGun* CharacterInventory::AddOneWeapon(int weaponId, int replaceSlot, int level) {
    auto found = GameDataManager::WeaponInfoDic.find(weaponId);
    if (found == GameDataManager::WeaponInfoDic.end() || !found->second || !BattleManager::Current) return nullptr;
    const std::shared_ptr<const WeaponInfo> info = found->second;
    Actor* actor = owner_.Get();
    engine::Node* item = BattleManager::Current->GameFxSpawner(std::string(Texts::WeaponPath) + info->PrefabName,
                                                               glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    BaseGun* gun = item ? item->GetComponent<BaseGun>() : nullptr;
    if (!gun) {
        if (item) BattleManager::Current->GameFxDespawner(item, 0.0f);
        return nullptr;
    }
    if (auto slot = WeaponDic.find(replaceSlot); slot != WeaponDic.end()) {
        const WeaponDescription& old = slot->second;
        for (const auto* part : {&old.RightItem, &old.LeftItem, &old.RightHolster, &old.LeftHolster, &old.Shield}) {
            if (engine::Node* node = part->Get()) BattleManager::Current->GameFxDespawner(node, 0.0f);
        }
    }
    engine::Node* point = actor ? actor->EffectPoint("Weapon_R") : nullptr;
    item->SetParent(point ? point : (actor ? actor->GetNode() : nullptr), false);
    item->SetLocalPosition(glm::vec3(0.0f));
    item->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    item->SetActive(false);
    WeaponDescription weapon;
    weapon.RightItem = item;
    weapon.SetLevel(level);
    WeaponDic[replaceSlot] = weapon;
    gun->Character = actor ? actor->Motor() : nullptr;
    gun->WeaponId = weaponId;
    gun->SetWeaponInfo(info);
    gun->Init();
    return gun;
}

}  // namespace game
