#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "game/combat/BaseGun.h"
#include "game/data/DataEnums.h"

namespace engine {}  // namespace engine

namespace game {

class WeaponWidgetInfo;

/// The game's gun: a magazine and a reserve of bullets, and the battle figures of its weapon record. A
/// magazine load moves as many bullets from the reserve as the magazine takes; a bullet load moves one.
///
/// The figures (`RefreshData`): an enemy's gun takes its actor's enemy damage and the record's
/// `OverrideGunFireRate` (when above 0) and keeps an unlimited reserve; the player's gun computes damage,
/// reload speed ("ReloadSpeed" of the holder's animator), magazine size and aiming error from the weapon's
/// profile level, its battle `Level`, the talents, equipment, battle buffs and attachments. The player's
/// gun also shows its attachments (at the points "Part_01".."Part_04"), its skin and, at the highest star
/// count, a golden look, and its star buffs apply while it is in hand (`LoadBuff`/`UnLoadBuff`).
///
/// The gun recomputes its figures on "EventRefreshWeaponData" from its first set-up until it leaves its
/// slot (`OnUnload`) or is destroyed: one subscription per pooled life, however often it is equipped.
///
/// Template fields: "MagazineSize" (bullets a full magazine holds, >= 0), "LoadedBullets" (in the
/// magazine, 0..MagazineSize), "BulletInventory" (reserve, >= 0), "SkinRenderers" (node paths of the
/// renderers a skin retextures), and those of `BaseGun`.
class Gun : public engine::ComponentOf<Gun, BaseGun> {
public:
    int MagazineSize = 10;
    int LoadedBullets = 10;
    int BulletInventory = 10000;
    /// Renderers whose main texture a skin replaces.
    std::vector<engine::Handle<engine::Renderer>> SkinRenderers;
    /// Attachment points found on the gun, by name.
    std::map<std::string, engine::Handle<engine::Node>, std::less<>> pointTransforms;
    /// The player's attachment factors for this weapon.
    float widgetAttackFactor = 0.0f;
    float widgetAccuracyFactor = 0.0f;
    int widgetCapacity = 0;
    int widgetBulletInventory = 0;
    /// The skin renderers' main textures as found at creation, in renderer and material order.
    std::vector<std::string> defaultTextures;
    /// The template's muzzle, restored when a muzzle attachment goes.
    engine::Handle<engine::Node> originAim;
    /// The one-time set-up of this pooled life has run.
    bool inited = false;

    void Load(const nlohmann::json& fields) override;

    int BulletsLeft() const override { return BulletInventory; }
    void SetBulletsLeft(int value) override { BulletInventory = value; }
    int LoadedBulletsLeft() const override { return LoadedBullets; }
    void SetLoadedBulletsLeft(int value) override { LoadedBullets = value; }
    /// Reserve left and the magazine not full.
    bool CanLoad() const override { return BulletInventory > 0 && !IsFullyLoaded(); }
    bool IsFullyLoaded() const override { return LoadedBullets >= MagazineSize; }
    /// LoadedBullets / MagazineSize within 0..1; 0 for a gun without magazine.
    float LoadPercentage() const override;
    /// Neither loaded nor reserve bullets.
    bool Empty() const override { return LoadedBullets <= 0 && BulletInventory <= 0; }
    /// Moves min(room, reserve) bullets into the magazine and tells the listeners it is loaded (also after a
    /// partial fill); false when the reserve is empty or the magazine full.
    bool LoadMagazine() override;
    /// Moves one bullet; false when the reserve is empty or the magazine full.
    bool LoadBullet() override;
    void Consume() override { --LoadedBullets; }
    void SecondaryConsume() override {}
    /// The player's star buffs of the weapon go on (triggered, passed on with hits, or attached).
    void LoadBuff() override;
    /// And come off.
    void UnLoadBuff() override;

    /// The talents' head-shot bonus: `DefaultCritDamage`, plus `MiddleWeaponCritDamage` for a middle-power
    /// or `HeavyWeaponCritDamage` for a heavy-power weapon.
    float GetTalentHeadShotFactor() const override;
    /// The most reserve the gun holds: the record's reserve and the attachments' grown by the talents',
    /// equipment's and attachments' ammunition factors and the gun inventory factor, plus the talents'
    /// extra reserve.
    int GetMaxInventory() const override;
    void FillUpInventory() override { BulletInventory = GetMaxInventory(); }
    /// After the player is revived: fire timers reset; an unlimited reserve with unlimited ammunition
    /// (battle buff or weapon record), else at least half the most reserve; the magazine full.
    void OnRelive() override;

    /// Set-up by the weapon slots (after `WeaponId`, the record, `Character` and `Level`) and again by the
    /// motor at each equip; the one-time part (aim, attachments, factors, magazine, reserve) runs once per
    /// pooled life.
    void Init() override;
    /// Recomputes the battle figures (see the class comment).
    void RefreshData() override;
    /// The gun leaves its slot: the refresh subscription, the trial mark, the skin and the attachments go.
    void OnUnload() override;

    // --- attachments and skins ----------------------------------------------------------------------

    /// The player's attachments, skin, record texture, star attachments and golden look.
    void PlayerLoadWidget();
    /// Fits an attachment model at its point (nothing without a model path, a point or the model).
    void LoadWidget(const WeaponWidgetInfo& info);
    /// Takes the attachments of a type off; the muzzle and the sight centre go back to the template's.
    void UnloadWidget(WepaonWidgetType type);
    void UpdateSkin(const WeaponWidgetInfo& info);
    void UpdateSkinTexture(const std::string& texturePath);
    /// The skin renderers' own textures back.
    void UnloadSkin();
    void BackupDefaultTextures();

    int GetMasterMagSize() const;
    float GetMasterAttackFactor() const;
    float GetTalentWeaponAttack() const;
    int GetTalentBulletInventory() const;

    /// The gun listens to "EventRefreshWeaponData" (at most once).
    bool IsSubscribedToRefresh() const { return _refreshSubscribed; }

    void Awake() override;
    void OnDestroy() override;

private:
    bool isPlayerGun() const;
    void unsubscribeRefresh();
    void starBuffWalk(bool load);
    void setReloadSpeed(float value) const;

    bool _refreshSubscribed = false;
};

}  // namespace game
