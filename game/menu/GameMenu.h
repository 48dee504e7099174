#pragma once

#include <memory>

#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/ComponentHandle.h"
#include "game/data/IBattleWorld.h"
#include "game/menu/GameState.h"
#include "game/data/profile/UserData.h"

namespace engine {
class Animation;
}

namespace game {

class BattleHUDPanel;
class BigMapInfo;

/// The main-menu controller, a component that lives for the whole run. What it holds so far is what the
/// battle's characters read and write: the game state, the running map and its wave, the battle coins and
/// the level and wave caches of kills and coins, and the battle HUD it shows. Its battle counters are the
/// record the battle snapshot reads (`MenuBattleState`), so the world serves them as they are. The menu
/// screens, the wallet's texts and analytics, the menu-battle flow and the frame tick come with the main
/// menu's own work.
///
/// Installs `GameDataManager::CurrentSubLevelSource` (its `CurrentSubLevel`) when created and clears it
/// when destroyed.
class GameMenu : public engine::ComponentOf<GameMenu>, public MenuBattleState {
public:
    /// The controller, set when it is created; none before and after it.
    static inline GameMenu* Instance = nullptr;

    /// The state of the game.
    GameState state = GameState::Ready;
    /// The running map's record; none in the menu.
    std::shared_ptr<const BigMapInfo> CurrentBigMapInfo;
    /// Coins dropped in the current wave, paid at the wave's end.
    int WaveCacheCoin = 0;
    /// Head-shot and assassination bonus coins of the current wave.
    int WaveCacheExtraCoin = 0;
    /// Diamonds, experience and bonus diamonds of the current wave.
    int WaveCacheDiamond = 0;
    int WaveCacheExp = 0;
    int WaveCacheExtraDiamond = 0;
    /// The account level is refreshed when the battle is left (reset by the battle's start).
    bool IsUpdateUserLevel = false;
    /// The camera of the interface canvases (none until the menu's screens are made).
    engine::Handle<engine::Camera> UICamera;
    /// The lose panel and the HUD panel's objects (none until the panels are made).
    engine::Handle<engine::Node> losePanel;
    engine::Handle<engine::Node> hudPanel;
    /// True while a battle snapshot is being applied (set by the snapshot's restore).
    bool IsSnapshotRestoring = false;
    /// The battle HUD; none until the HUD is made.
    ComponentHandle<game::BattleHUDPanel> BattleHUDPanel;
    /// The animation of a battle level-up's announcement; none until the battle info is made (the
    /// experience bar and texts around it come with the menu's screens).
    ComponentHandle<engine::Animation> GroupExpLevelAnim;

    /// The battle counters as the snapshot reads them.
    MenuBattleState& BattleState() { return *this; }

    /// Adds coins to the current wave's coin cache.
    void AddWaveCacheCoin(int coin);
    /// Adds diamonds to the current wave's diamond cache.
    void AddWaveCacheDiamond(int amount);
    /// Adds coins to the battle wallet.
    void AddCoin(int count);
    /// Adds a kill's coins to the head-kill or the normal-kill cache and to the wallet (the report comes
    /// with the menu's analytics).
    void AddLevelCacheCoin(int count, bool isHeadKill, bool report);
    /// Adds diamonds to the battle's diamond cache (the wallet and the report come with the menu's own
    /// work).
    void AddLevelCacheDiamond(int count, bool report);

    // The battle's end, as far as the battle needs it so far: the panels, sounds, experience and saves of
    // each come with the menu's own work.
    /// The battle is lost: state Lost, the hurt slow motion ended (time scale 1).
    void ToLost();
    /// The battle is won: state LevelUp.
    void ToWin();
    /// After a defeat: the relive offer or the lose panel. So far it counts the calls.
    void ShowLosePanel();
    int ShowLosePanelCount = 0;
    /// The return to the main menu: the battle world's teardown, its reward statistics reported, then
    /// state Ready.
    void DoBackToMain();

    /// The profile's centred-crosshair option (`UserData::IsCenterCrosshair`), read and written.
    bool IsCenterCrosshair() const { return UserData::IsCenterCrosshair; }
    void SetIsCenterCrosshair(bool value) { UserData::IsCenterCrosshair = value; }

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace game
