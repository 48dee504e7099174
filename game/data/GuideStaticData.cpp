/*
 * Pairs the fourteen fields of a tutorial step with their JSON keys in one list, a template that
 * does not depend on the direction of the transfer.
 */
#include "game/data/GuideStaticData.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

// Renaming a member leaves the format alone; changing a key string does not.
template <class Io, class R>
void Fields(Io& io, R& r) {
    io("Id", r.Id);
    io("Name", r.Name);
    io("PreId", r.PreId);
    io("TriggerEvent", r.TriggerEvent);
    io("CompleteEvent", r.CompleteEvent);
    io("GuidePrefabPath", r.GuidePrefabPath);
    io("GuideObject", r.GuideObject);
    io("CloseIds", r.CloseIds);
    io("ClosedByIdOnInit", r.ClosedByIdOnInit);
    io("Order", r.Order);
    io("ShowGuideGirl3D", r.ShowGuideGirl3D);
    io("GuideGirlPoint", r.GuideGirlPoint);
    io("DespawnGuideGirl3D", r.DespawnGuideGirl3D);
    io("ChangeWeaponPanelShowWeapon", r.ChangeWeaponPanelShowWeapon);
}

}  // namespace

REDOUBT_JSON_BINDING(GuideStaticData)

}  // namespace game
