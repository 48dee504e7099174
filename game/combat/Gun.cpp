/*
 * Works out a weapon's battle figures and fits its attachments, skins and star buffs. Init does
 * the full set-up once per equip, caching the attachment factors and filling magazine and reserve,
 * then calls RefreshData, which also runs on each weapon refresh event while the gun is
 * subscribed. OnUnload reverses this: it unsubscribes, restores textures, removes attachments and
 * clears inited so that the next Init starts over. LoadBullet and LoadMagazine move rounds from
 * the reserve into the magazine, while the talent getters feed the figures from the current
 * influences.
 */
#include "game/combat/Gun.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/template/FieldReader.h"
#include "engine/template/Template.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/IGunListener.h"
#include "game/combat/WeaponPowerType.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/BuffData.h"
#include "game/data/GameDataManager.h"
#include "game/data/IBattleWorld.h"
#include "game/data/InfluenceRules.h"
#include "game/data/StaticDatas.h"
#include "game/data/WeaponInfo.h"
#include "game/data/WeaponWidgetInfo.h"
#include "game/data/profile/UserData.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

// The texture slot that skins write, and that the backup and restore of the default textures go
// through.
constexpr const char* kMainTex = "_MainTex";

/// The first descendant of node with the name, depth first, inactive ones included (the weapon object is
/// inactive while the slots set its gun up).
engine::Node* Descendant(engine::Node* node, std::string_view name) {
    if (!node) return nullptr;
    if (engine::Node* child = node->Find(name, true)) return child;
    for (int i = 0; i < node->ChildCount(); ++i) {
        if (engine::Node* found = Descendant(node->GetChild(i), name)) return found;
    }
    return nullptr;
}

bool Holds(const std::vector<BuffTriggerEvent>& events, BuffTriggerEvent event) {
    return std::find(events.begin(), events.end(), event) != events.end();
}

/// Every material of every renderer under node (the renderers' own copies).
template <typename F>
void ForEachMaterial(engine::Node* node, F&& visit) {
    for (engine::Renderer* renderer : node->GetComponentsInChildren<engine::Renderer>(true)) {
        for (engine::Material* material : renderer->Materials()) {
            if (material) visit(*material);
        }
    }
}

}  // namespace

void Gun::Load(const nlohmann::json& fields) {
    BaseGun::Load(fields);
    engine::FieldReader::Read(fields, "MagazineSize", MagazineSize);
    engine::FieldReader::Read(fields, "LoadedBullets", LoadedBullets);
    engine::FieldReader::Read(fields, "BulletInventory", BulletInventory);
    // The magazine is fixed first because it is the upper bound for the loaded rounds: a size of
    // -5 becomes 0, and 10 loaded rounds then become 0 as well.
    MagazineSize = std::max(0, MagazineSize);
    LoadedBullets = std::clamp(LoadedBullets, 0, MagazineSize);
    BulletInventory = std::max(0, BulletInventory);
    if (auto it = fields.find("SkinRenderers"); it != fields.end()) {
        if (!it->is_array()) {
            engine::Log::Warning("Gun: field SkinRenderers is not a list of node paths; no skin renderer");
        } else {
            // The handles are resolved after the tree is built, at their addresses: size the list first.
            SkinRenderers.assign(it->size(), {});
            for (std::size_t i = 0; i < it->size(); ++i) {
                // FieldReader looks a value up by field name, so each array entry is wrapped in an
                // object with one field before it is read.
                const nlohmann::json entry{{"SkinRenderers", (*it)[i]}};
                engine::FieldReader::Read(entry, "SkinRenderers", SkinRenderers[i]);
            }
        }
    }
}

void Gun::Awake() {
    BaseGun::Awake();
    // A copy made from a gun that was listening starts unsubscribed: the subscription belongs to a life.
    _refreshSubscribed = false;
    // Must run before a skin is applied, since UnloadSkin later writes these textures back as the
    // defaults.
    BackupDefaultTextures();
}

void Gun::OnDestroy() {
    // The dispatcher was given this object's address, so the subscription has to end before the
    // gun does.
    unsubscribeRefresh();
    BaseGun::OnDestroy();
}

float Gun::LoadPercentage() const {
    // A gun with no magazine counts as empty, which also avoids the division by zero.
    if (MagazineSize <= 0) return 0.0f;
    return std::clamp(static_cast<float>(LoadedBullets) / static_cast<float>(MagazineSize), 0.0f, 1.0f);
}

bool Gun::LoadMagazine() {
    if (BulletInventory <= 0 || IsFullyLoaded()) return false;
    // The smaller of free space and reserve is moved: a magazine of 30 holding 12 with 10 in
    // reserve takes all 10 and ends at 22 and 0. The total number of rounds stays the same.
    // Listeners are notified after both counts are updated, so they read the new values.
    const int moved = std::min(MagazineSize - LoadedBullets, BulletInventory);
    LoadedBullets += moved;
    BulletInventory -= moved;
    for (IGunListener* listener : Listeners()) listener->OnFullyLoaded();
    FullyLoaded.Invoke();
    return true;
}

bool Gun::LoadBullet() {
    if (BulletInventory <= 0 || IsFullyLoaded()) return false;
    ++LoadedBullets;
    --BulletInventory;
    for (IGunListener* listener : Listeners()) listener->OnBulletLoad();
    BulletLoaded.Invoke();
    // The round that fills the magazine raises two notices, first the loaded bullet and then the
    // full magazine.
    if (IsFullyLoaded()) {
        for (IGunListener* listener : Listeners()) listener->OnFullyLoaded();
        FullyLoaded.Invoke();
    }
    return true;
}

// --- talents by power class --------------------------------------------------------------------------

namespace {
// A missing weapon record counts as None, so the getters below fall back to their
// class-independent value or to zero.
WeaponPowerType PowerOf(const std::shared_ptr<const WeaponInfo>& info) {
    return info ? GameHelper::GetWeaponPowerType(*info) : WeaponPowerType::None;
}
}  // namespace

float Gun::GetMasterAttackFactor() const {
    const TalentInfluenceData& t = *GameWorld::CurrentInfluences().TalentProperty;
    switch (PowerOf(WeaponInfo())) {
        case WeaponPowerType::Light:
            return t.LightWeaponMasterAttackFactor;
        case WeaponPowerType::Middle:
            return t.MiddleWeaponMasterAttackFactor;
        case WeaponPowerType::Heavy:
            return t.HeavyWeaponMasterAttackFactor;
        default:
            return 0.0f;
    }
}

float Gun::GetTalentWeaponAttack() const {
    const TalentInfluenceData& t = *GameWorld::CurrentInfluences().TalentProperty;
    const WeaponPowerType power = PowerOf(WeaponInfo());
    // The default attack goes to each power class; middle and light weapons add their own flat
    // bonus, while a heavy one gets no extra here.
    float attack = static_cast<float>(t.DefaultWeaponAttack);
    if (power == WeaponPowerType::Middle) attack += static_cast<float>(t.MiddleWeaponMasterAttack);
    if (power == WeaponPowerType::Light) attack += static_cast<float>(t.LightWeaponMasterAttack);
    return attack;
}

int Gun::GetMasterMagSize() const {
    const TalentInfluenceData& t = *GameWorld::CurrentInfluences().TalentProperty;
    return PowerOf(WeaponInfo()) == WeaponPowerType::Light ? t.LightWeaponMasterMagSize : 0;
}

int Gun::GetTalentBulletInventory() const {
    const TalentInfluenceData& t = *GameWorld::CurrentInfluences().TalentProperty;
    return PowerOf(WeaponInfo()) == WeaponPowerType::Heavy ? t.HeavyWeaponMasterBulletInventory : 0;
}

float Gun::GetTalentHeadShotFactor() const {
    const TalentInfluenceData& t = *GameWorld::CurrentInfluences().TalentProperty;
    const WeaponPowerType power = PowerOf(WeaponInfo());
    // Same pattern as the attack, but here the light class is the one left with the default alone.
    float factor = t.DefaultCritDamage;
    if (power == WeaponPowerType::Middle) factor += t.MiddleWeaponCritDamage;
    if (power == WeaponPowerType::Heavy) factor += t.HeavyWeaponCritDamage;
    return factor;
}

int Gun::GetMaxInventory() const {
    const BattleInfluences& influences = GameWorld::CurrentInfluences();
    std::shared_ptr<const game::WeaponInfo> info = WeaponInfo();
    // Saturating addition keeps a huge reserve from overflowing into a negative count.
    const int reserve = GameHelper::SaturatingAdd(info ? info->BulletInventory : 0, widgetBulletInventory);
    const float factor = 1.0f + influences.TalentProperty->DefaultAmmoFactor +
                         influences.EquipProperty->DefaultAmmoFactor +
                         influences.WeaponWidgetProperty->DefaultAmmoFactor;
    // The result is floored after each factor: a reserve of 101 at 1.5 gives 151, and an inventory
    // factor of 1.5 then turns that into 226, not 227.
    int b = GameHelper::FloorToInt(factor * static_cast<float>(reserve));
    // A factor of zero or below means no scaling, rather than an empty reserve.
    if (StaticDatas::DefaultGunInventoryFactor > 0.0f)
        b = GameHelper::FloorToInt(StaticDatas::DefaultGunInventoryFactor * static_cast<float>(b));
    // The flat talent rounds are added last, so neither factor scales them.
    return GameHelper::SaturatingAdd(
        b, GameHelper::SaturatingAdd(influences.TalentProperty->DefaultBulletInventory,
                                     GetTalentBulletInventory()));
}

void Gun::OnRelive() {
    Reset();
    std::shared_ptr<const game::WeaponInfo> info = WeaponInfo();
    // With limited ammunition the reserve is raised to at least half its maximum and is not
    // lowered: for a maximum of 101, a reserve of 20 becomes 50 while 80 stays 80.
    if (GameWorld::CurrentInfluences().BuffProperty->UnlimitedAmmo || (info && info->UnlimitedAmmo))
        BulletInventory = StaticDatas::UnlimitedAmmoCount;
    else
        BulletInventory =
            std::max(BulletInventory, GameHelper::FloorToInt(static_cast<float>(GetMaxInventory()) * 0.5f));
    // The full magazine is a gift of the revival; it is not taken out of the reserve.
    LoadedBullets = MagazineSize;
}

// --- set-up and figures ------------------------------------------------------------------------------

bool Gun::isPlayerGun() const {
    CharacterMotor* motor = Character.Get();
    Actor* actor = motor ? motor->Actor() : nullptr;
    return actor && actor->IsPlayer();
}

void Gun::setReloadSpeed(float value) const {
    CharacterMotor* motor = Character.Get();
    engine::Animator* animator = motor ? motor->Animator() : nullptr;
    // Checked because an animator may have no such parameter.
    if (animator && animator->HasParameter("ReloadSpeed")) animator->SetFloat("ReloadSpeed", value);
}

void Gun::unsubscribeRefresh() {
    // The flag makes repeated calls harmless, as happens when a gun is unloaded and later
    // destroyed.
    if (!_refreshSubscribed) return;
    EventDispatcher::RemoveEventListener(Texts::EventRefreshWeaponData, this, &Gun::RefreshData);
    _refreshSubscribed = false;
}

void Gun::Init() {
    BaseGun::Init();
    // Taken before the set-up below replaces Aim, so that UnloadWidget has a node to go back to.
    originAim = Aim;
    // One subscription per pooled life: equipping the gun again must not add another.
    if (!_refreshSubscribed) {
        EventDispatcher::AddEventListener(Texts::EventRefreshWeaponData, this, &Gun::RefreshData);
        _refreshSubscribed = true;
    }
    std::shared_ptr<const game::WeaponInfo> info = WeaponInfo();
    // Equipping again without an OnUnload in between skips this block, so it neither refills the
    // ammunition nor rebuilds the attachments.
    if (!inited) {
        // Has to come before the attachments are fitted: a muzzle part moves Aim to its own node,
        // and a later search would undo that.
        Aim = Descendant(GetNode(), "Aim");
        if (isPlayerGun()) PlayerLoadWidget();
        // The attachment factors are read once and cached, since RefreshData uses them again on
        // each refresh event.
        widgetAttackFactor = UserData::GetWeaponWidgetAttrFactor(WeaponId, WeaponWidgetAttrType::Attack);
        widgetAccuracyFactor = UserData::GetWeaponWidgetAttrFactor(WeaponId, WeaponWidgetAttrType::Accuracy);
        // Capacity and reserve bonuses are cut to whole rounds, so 4.9 counts as 4.
        widgetCapacity = GameHelper::TruncToInt(
            UserData::GetWeaponWidgetAttrFactor(WeaponId, WeaponWidgetAttrType::Capacity));
        widgetBulletInventory = GameHelper::TruncToInt(
            UserData::GetWeaponWidgetAttrFactor(WeaponId, WeaponWidgetAttrType::BulletInventory));
        // Runs ahead of GetMaxInventory and RefreshData, which both read the attachment
        // influences.
        if (IBattleWorld::Current) InfluenceRules::InitWeaponWidgetInfluenceData(*IBattleWorld::Current);
        // A gun without a weapon record keeps the template's magazine and reserve.
        if (info) {
            Actor* actor = Character ? Character.Get()->Actor() : nullptr;
            const float factor =
                (actor ? actor->GetMagazineSizeFactor() : 0.0f) + info->GetBuffMagazineSizeFactor(false, 0);
            // The two factors are summed and the product is rounded up before the flat rounds are
            // added: a factor of 1.25 on 30 rounds gives 37.5, so 38, and with 4 from attachments
            // and 2 from talents the magazine holds 44.
            MagazineSize = std::max(
                0, GameHelper::CeilToInt(factor * static_cast<float>(info->GetLevelMagazineSize(false, 0))) +
                       widgetCapacity + GetMasterMagSize());
            // The limited reserve is filled here and not in RefreshData, so a refresh during
            // battle does not hand out free ammunition.
            if (GameWorld::CurrentInfluences().BuffProperty->UnlimitedAmmo || info->UnlimitedAmmo)
                BulletInventory = StaticDatas::UnlimitedAmmoCount;
            else
                BulletInventory = GetMaxInventory();
            LoadedBullets = MagazineSize;
            // Accuracy shrinks the offset: a factor of 0.25 leaves three quarters of it, and 1 or
            // more leaves none, as the floor at zero keeps it from turning negative.
            Error = info->GetLevelBallisticOffset(false, 0) * std::max(0.0f, 1.0f - widgetAccuracyFactor);
        }
        inited = true;
    }
    ShellPoint = Descendant(GetNode(), "Shell");
    RefreshData();
    if (isInvisible) OnVisible();
}

// Recomputes from the record, the actor and the influences instead of adjusting the previous
// result, so repeated refresh events do not pile bonuses up.
void Gun::RefreshData() {
    CharacterMotor* motor = Character.Get();
    Actor* actor = motor ? motor->Actor() : nullptr;
    std::shared_ptr<const game::WeaponInfo> info = WeaponInfo();
    // A gun without a weapon record is no battle weapon: it keeps its template's figures.
    if (!actor || !info) return;
    // Guns of other characters take their damage from the actor and skip the player's influences
    // below. A friend who is no attendant, or an actor of another group, keeps the damage the gun
    // already has.
    if (!actor->IsPlayer()) {
        if (actor->GroupId == Layers::GroupEnemyId) {
            Damage = actor->GetEnemyDamage();
            // Zero or below means no override, and the gun's own rate stays.
            if (actor->Info && actor->Info->OverrideGunFireRate > 0.0f)
                Rate = actor->Info->OverrideGunFireRate;
        } else if (actor->GroupId == Layers::GroupFriendId && actor->Info && actor->Info->IsAttendant) {
            Damage = actor->GetFriendDamage();
        }
        // Other characters do not run out of reserve, and their reload animation plays at normal
        // speed.
        BulletInventory = StaticDatas::UnlimitedAmmoCount;
        setReloadSpeed(1.0f);
        return;
    }
    const BattleInfluences& influences = GameWorld::CurrentInfluences();
    const EffectInfluenceData& buffs = *influences.BuffProperty;
    const EquipInfluenceData& equip = *influences.EquipProperty;
    const TalentInfluenceData& talents = *influences.TalentProperty;
    const WeaponWidgetInfluenceData& widgets = *influences.WeaponWidgetProperty;
    // 1-3: the weapon's part, grown by the battle level.
    const float a = 1.0f + widgetAttackFactor + GetMasterAttackFactor() + widgets.AttackFactor +
                    actor->GetWeaponAttackFactor();
    const float w = static_cast<float>(info->GetLevelAttack(false, 0));
    // The level enters as an exponent, so level 0 gives a growth of 1: with a at 1.5 and w at 101
    // the product is 151.5 and e is 151.
    const int e = GameHelper::FloorToInt(
        a * w * GameHelper::PowF(StaticDatas::WeaponAttackLevelFactor, static_cast<float>(Level)));
    // 4-5: the character's own part.
    const int base = actor->ChangedAttackByHealth > 0 ? actor->ChangedAttackByHealth
                                                      : talents.DefaultAttack + equip.Attack;
    // A positive ChangedAttackByHealth replaces the talent and equipment attack in base instead of
    // adding to it. This step rounds to the nearest whole number while the next one floors: a
    // factor of 1.5 on a base of 25 gives 37.5, so 38, and 1.25 times that is 47.5, so f is 47.
    const int c = static_cast<int>(std::lround(actor->GetActorAttackFactor() * static_cast<float>(base)));
    const int f =
        GameHelper::FloorToInt((1.0f + buffs.AttackFactor + equip.AttackFactor) * static_cast<float>(c));
    // 6: the multiplier, with the equipment's bonus for lost health.
    float m = 1.0f + talents.AdvantageFactor;
    if (equip.AttackFactorBySelfHp) {
        const CharacterHealth* health = actor->CharacterHealth();
        // Both values are divisors below, so the bonus is skipped unless each is above zero.
        if (health && health->MaxHealth > 0.0f && StaticDatas::AttackFactorBySelfHpStep > 0.0f) {
            // Counts whole steps of lost health: 650 of 1000 health with a step of 0.1 is 350 /
            // 100 = 3.5, so 3 steps. At 0.05 per step m grows by 0.15.
            const int k = GameHelper::TruncToInt((health->MaxHealth - health->Health) /
                                                 (health->MaxHealth * StaticDatas::AttackFactorBySelfHpStep));
            m += static_cast<float>(k) * StaticDatas::AttackFactorBySelfFactor;
        }
    }
    // The multiplier covers just the weapon and character parts; buff and talent attack are added
    // flat. With e 151, f 47 and m 1.5 the product is 297, and flat bonuses of 10 and 5 make the
    // damage 312.
    Damage = m * static_cast<float>(e + f) + static_cast<float>(buffs.Attack) + GetTalentWeaponAttack();
    // The bonuses are added to the weapon's own reload speed, not multiplied with it.
    setReloadSpeed(info->GetLevelReloadSpeed(false, 0) + buffs.ReloadSpeedFactor + equip.ReloadSpeed +
                   widgets.ReloadSpeed + actor->ReloadSpeed());
    // Same formula as in Init, so a changed factor shows at once. The loaded rounds are left
    // alone; added room is filled by the next reload.
    MagazineSize = std::max(
        0,
        GameHelper::CeilToInt((info->GetBuffMagazineSizeFactor(false, 0) + actor->GetMagazineSizeFactor()) *
                              static_cast<float>(info->GetLevelMagazineSize(false, 0))) +
            widgetCapacity + GetMasterMagSize());
    // There is no other branch on purpose of the count: a limited gun keeps the reserve it has
    // left.
    if (buffs.UnlimitedAmmo || info->UnlimitedAmmo) BulletInventory = StaticDatas::UnlimitedAmmoCount;
    Error = info->GetLevelBallisticOffset(false, 0) * std::max(0.0f, 1.0f - widgetAccuracyFactor);
}

void Gun::OnUnload() {
    BaseGun::OnUnload();
    // The gun is parked: it stops recomputing until its next set-up.
    unsubscribeRefresh();
    if (IBattleWorld::Current) {
        // Takes the weapon off the world's list of trialled weapons, including repeated entries of
        // the same id.
        auto& trial = IBattleWorld::Current->Progress().BattleTrialingWeaponIds;
        trial.erase(std::remove(trial.begin(), trial.end(), WeaponId), trial.end());
    }
    // Makes the next Init go through the full set-up again, with fresh ammunition and attachment
    // factors.
    inited = false;
    UnloadSkin();
    // Each number is used directly as an attachment type; a type whose point is missing removes
    // nothing and just resets aim and scope.
    for (int type = 0; type <= 3; ++type) UnloadWidget(static_cast<WepaonWidgetType>(type));
}

// --- star buffs --------------------------------------------------------------------------------------

void Gun::starBuffWalk(bool load) {
    CharacterMotor* motor = Character.Get();
    Actor* actor = motor ? motor->Actor() : nullptr;
    std::shared_ptr<const game::WeaponInfo> info = WeaponInfo();
    if (!actor || !info || !actor->ActorBuffManager) return;
    game::ActorBuffManager& buffs = *actor->ActorBuffManager;
    // The star count comes from the saved weapon level, not from the battle level that RefreshData
    // uses.
    const int stars = GameDataManager::CalculateStarByLevel(UserData::GetWeaponLevel(WeaponId));
    const int maxStars = static_cast<int>(StaticDatas::WeaponLevelStarLibrary.size());
    // Stars add up: a gun with three stars gets the buffs of stars 1, 2 and 3. A star without an
    // entry is skipped, and the walk goes on.
    for (int star = 1; star <= maxStars && star <= stars; ++star) {
        auto entry = info->WeaponStarBuffsDic.find(star);
        if (entry == info->WeaponStarBuffsDic.end()) continue;
        for (int id : entry->second) {
            auto found = GameDataManager::BuffDataDic.find(id);
            if (found == GameDataManager::BuffDataDic.end() || !found->second) continue;
            const std::vector<BuffTriggerEvent>& events = found->second->TriggerEvents;
            if (load) {
                // The first match decides, so a buff that lists both AtOnce and OnHit is triggered
                // at once and not registered for hits.
                if (Holds(events, BuffTriggerEvent::AtOnce)) {
                    const int ids[1] = {id};
                    buffs.TriggerBuff(BuffTriggerEvent::AtOnce, ids, actor->GetNode(), Hit{}, false);
                } else if (Holds(events, BuffTriggerEvent::OnHit)) {
                    buffs.AddCanAddToOtherBuff(id);
                } else if (Holds(events, BuffTriggerEvent::AttachTo)) {
                    buffs.AttachBuffToActor(id, actor->GetNode());
                }
            } else if (Holds(events, BuffTriggerEvent::AtOnce) || Holds(events, BuffTriggerEvent::AttachTo)) {
                // Carries no buff ids; the event itself tells the buff manager that the weapon is
                // being unloaded.
                buffs.TriggerBuff(BuffTriggerEvent::UnloadWeapon, {}, nullptr, Hit{}, false);
            } else if (Holds(events, BuffTriggerEvent::OnHit)) {
                buffs.RemoveCanAddToOtherBuff(id);
            }
        }
    }
}

void Gun::LoadBuff() {
    // Star buffs are read from the player's saved weapon level, so they are loaded for the
    // player's gun alone.
    if (isPlayerGun()) starBuffWalk(true);
}

void Gun::UnLoadBuff() {
    starBuffWalk(false);
}

// --- attachments and skins ---------------------------------------------------------------------------

void Gun::PlayerLoadWidget() {
    std::shared_ptr<const game::WeaponInfo> info = WeaponInfo();
    // Rebuilt before anything is fitted, because LoadWidget finds its fitting points here and
    // ignores an attachment whose point is absent.
    pointTransforms.clear();
    for (const std::string& name : StaticDatas::WeaponWidgetPointNames) {
        if (engine::Node* point = Descendant(GetNode(), name)) pointTransforms[name] = point;
    }
    if (!info) return;
    for (const WeaponWidgetSlot& slot : info->SlotInfos) {
        auto widget = GameDataManager::WeaponWidgetDic.find(slot.DefaultWidgetId);
        if (widget == GameDataManager::WeaponWidgetDic.end() || !widget->second) continue;
        // A skin keeps a texture path in ModelPath, so it must not reach LoadWidget, which would
        // load that path as a model.
        if (widget->second->Type != WepaonWidgetType::Skin) LoadWidget(*widget->second);
    }
    if (auto skin = UserData::GetWeaponWidgetInfoByType(WeaponId, WepaonWidgetType::Skin);
        skin && skin->Type == WepaonWidgetType::Skin)
        UpdateSkin(*skin);
    // Comes after the player's skin and covers each material under the gun, so the record's
    // texture wins where both apply.
    if (!info->SkinPath.empty()) {
        ForEachMaterial(GetNode(),
                        [&](engine::Material& material) { material.SetTexture(kMainTex, info->SkinPath); });
    }
    const int stars = GameDataManager::CalculateStarByLevel(UserData::GetWeaponLevel(WeaponId));
    const int maxStars = static_cast<int>(StaticDatas::WeaponLevelStarLibrary.size());
    // Star attachments follow the default ones on purpose of order: LoadWidget clears the point
    // first, so a star's part replaces the default at the same point, and a higher star replaces a
    // lower one.
    for (int star = 1; star <= maxStars && star <= stars; ++star) {
        auto entry = info->WeaponStarWidgetsDic.find(star);
        if (entry == info->WeaponStarWidgetsDic.end()) continue;
        auto widget = GameDataManager::WeaponWidgetDic.find(entry->second);
        if (widget != GameDataManager::WeaponWidgetDic.end() && widget->second) LoadWidget(*widget->second);
    }
    // The second test matters when the star library is empty: without it a gun with 0 stars would
    // meet a maximum of 0 and turn golden.
    if (stars >= maxStars && maxStars > 0) {
        // The golden look of a weapon at its highest star count.
        ForEachMaterial(GetNode(), [](engine::Material& material) {
            if (material.Shader() == "Unlit/Transparent") return;
            material.SetTexture(kMainTex, std::string());
            if (material.HasProperty("_Color"))
                material.SetColor("_Color", glm::vec4(1.0f, 0.7411765f, 0.19215687f, 1.0f));
            material.EnableKeyword("_EMISSION");
            if (material.HasProperty("_EmissionColor"))
                material.SetColor("_EmissionColor", glm::vec4(0.5568628f, 0.21568628f, 0.0f, 1.0f));
        });
    }
}

void Gun::LoadWidget(const WeaponWidgetInfo& info) {
    // The type's numeric value is also its position in WeaponWidgetPointNames, so the enum and
    // that list must keep the same order.
    const auto index = static_cast<std::size_t>(info.Type);
    if (info.ModelPath.empty() || index >= StaticDatas::WeaponWidgetPointNames.size()) return;
    auto point = pointTransforms.find(StaticDatas::WeaponWidgetPointNames[index]);
    if (point == pointTransforms.end() || !point->second) return;
    std::shared_ptr<const engine::Template> model = engine::TemplateLibrary::Load(info.ModelPath);
    // A model that cannot be loaded leaves the current attachment in place.
    if (!model) return;
    engine::Node* at = point->second.Get();
    for (int i = 0; i < at->ChildCount(); ++i) engine::Object::Destroy(at->GetChild(i));
    engine::Node* fitted = model->Instantiate(at);
    // The local transform is reset so that the part sits exactly on its point, whatever offset the
    // model's root carries.
    fitted->SetLocalPosition(glm::vec3(0.0f));
    fitted->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    fitted->SetLocalScale(glm::vec3(1.0f));
    GameHelper::SetLayer(fitted, Layers::Get().WeaponLayer, true);
    for (engine::Renderer* renderer : fitted->GetComponentsInChildren<engine::Renderer>(true)) {
        // Disabled renderers stay out of the change list, and the search below keeps one from
        // being listed twice.
        if (!renderer->Enabled()) continue;
        auto& list = renderersForChange();
        if (std::none_of(list.begin(), list.end(), [&](const auto& h) { return h.Get() == renderer; }))
            list.emplace_back(renderer);
    }
    if (info.Type == WepaonWidgetType::Sight && !info.Zoom.empty()) {
        // The first zoom entry selects the scope, and the part's own "Center" node becomes the
        // sight point. A sight without zoom entries changes neither.
        SetScopeId(info.Zoom.front());
        Scope = Descendant(fitted, "Center");
    }
    if (info.Type == WepaonWidgetType::Muzzle) {
        // Shots now start from the node of the longer barrel; if the gun has no such node, the
        // previous Aim stays.
        if (engine::Node* muzzle = Descendant(GetNode(), "Aim_01")) Aim = muzzle;
    }
}

void Gun::UnloadWidget(WepaonWidgetType type) {
    const auto index = static_cast<std::size_t>(type);
    if (index < StaticDatas::WeaponWidgetPointNames.size()) {
        auto point = pointTransforms.find(StaticDatas::WeaponWidgetPointNames[index]);
        if (point != pointTransforms.end() && point->second) {
            engine::Node* at = point->second.Get();
            // Takes the first child until none is left. The detach below is what shrinks the
            // count, so the loop ends no matter when Destroy takes effect.
            while (at->ChildCount() > 0) {
                engine::Node* child = at->GetChild(0);
                auto& list = renderersForChange();
                for (engine::Renderer* renderer : child->GetComponentsInChildren<engine::Renderer>(true)) {
                    // Dropped before the child goes, so the change list keeps no entry for a
                    // renderer that is about to disappear.
                    list.erase(std::remove_if(list.begin(), list.end(),
                                              [&](const auto& h) { return h.Get() == renderer; }),
                               list.end());
                }
                child->SetParent(nullptr, false);
                engine::Object::Destroy(child);
            }
        }
    }
    // Runs for whichever type is unloaded, even if nothing was fitted. Without a remembered node
    // the gun's tree is searched again.
    Aim = originAim ? originAim : engine::Handle<engine::Node>(Descendant(GetNode(), "Aim"));
    Scope = nullptr;
}

void Gun::UpdateSkin(const WeaponWidgetInfo& info) {
    UpdateSkinTexture(info.ModelPath);
}

void Gun::UpdateSkinTexture(const std::string& texturePath) {
    // An empty path means no skin, and the current textures stay.
    if (texturePath.empty()) return;
    for (const auto& handle : SkinRenderers) {
        engine::Renderer* renderer = handle.Get();
        if (!renderer) continue;
        for (engine::Material* material : renderer->Materials()) {
            if (material) material->SetTexture(kMainTex, texturePath);
        }
    }
}

void Gun::BackupDefaultTextures() {
    defaultTextures.clear();
    for (const auto& handle : SkinRenderers) {
        engine::Renderer* renderer = handle.Get();
        if (!renderer) continue;
        // Reads the shared materials because nothing is changed here; Materials() gives the
        // renderer's own copies, which the skin code writes to.
        for (const auto& material : renderer->SharedMaterials()) {
            // The list is flat, with one entry per material that has the slot, so its order is the
            // only link back to the materials. UnloadSkin skips by the same test to stay in step.
            if (material && material->HasProperty(kMainTex))
                defaultTextures.push_back(material->GetTexture(kMainTex).path);
        }
    }
}

void Gun::UnloadSkin() {
    // Walks renderers and materials in the order of the backup: with two renderers of two textured
    // materials each, entries 0 and 1 go to the first and 2 and 3 to the second. Changing the
    // order or the skipping in one method requires the same change in the other.
    std::size_t next = 0;
    for (const auto& handle : SkinRenderers) {
        engine::Renderer* renderer = handle.Get();
        if (!renderer) continue;
        for (engine::Material* material : renderer->Materials()) {
            if (!material || !material->HasProperty(kMainTex)) continue;
            // With no saved texture left, the remaining materials keep what they have.
            if (next >= defaultTextures.size()) return;
            material->SetTexture(kMainTex, defaultTextures[next++]);
        }
    }
}

}  // namespace game
