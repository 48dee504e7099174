#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/ComponentHandle.h"

namespace engine {
class Scene;
}

namespace game {

class Actor;
class BigMapInfo;
class GameMenu;
class GameWorld;

/// Plays one battle of a shipped map headless, for `redoubt --battle MAP` and the tests that run whole
/// battles. It starts the battle as the menu does (the map at sub-level 0, `NewPlay`, the map's battle
/// scene loaded additively and made active, `Play` with the map's anchors, `LoadObstacles`, state Playing),
/// stands in for the player each frame and answers the panels, and leaves through the menu's
/// `DoBackToMain` once the battle is decided.
///
/// The player's part (until the battle HUD takes input): every enemy dies by a killing hit ("OnHit")
/// `EnemyLife` seconds of game time after it joined the battle (a force field's emitter is hit first); the
/// enemies themselves act by their AI graphs meanwhile. A player that has not reached the next wave's
/// cover a few seconds after the wave began waiting is teleported there; the area-clear shop is closed as
/// soon as it opens, the boss chest's reward taken, and each level-up answered as the level-up panel
/// would be answered: the first reward the battle's pool offers (`OpenRewards`, by
/// `GameWorld::OfferWeight`, after the rules' "ShowSkill" moment) is applied through
/// `GameHelper::DoBuffRweward`, then the level counts as rewarded (`RewardedLevel`). `Win` heals the player
/// after every hit and starts the super fire once in wave 2; `Lose` deals the player a killing hit in the
/// first wave and declines the relive; `Relive` dies once, relives through `ContinueGame` and plays on to a
/// win. A map where the player cannot die (the tutorial) is won whatever the mode.
///
/// It needs the boot scene's battle world; a missing menu or wave result (no main menu or HUD in this
/// build) is made on its own node beside the driver.
class BattleDriver : public engine::ComponentOf<BattleDriver> {
public:
    enum class Autoplay { Win, Lose, Relive };
    enum class Outcome { Undecided, Won, Lost };

    /// "win", "lose" or "relive"; none for another text.
    static std::optional<Autoplay> ParseAutoplay(const std::string& text);

    /// The player's part.
    Autoplay Mode = Autoplay::Win;
    /// Seconds of game time a joined enemy lives before the driver's killing hit; zero or less deals none,
    /// so the enemies die only of the damage the battle itself deals them.
    float EnemyLife = 1.0f;

    /// Starts the battle of the map with that id in the active map table. False, with error naming the
    /// map, when the table has no such map, the world is missing or the scene does not load.
    bool StartBattle(int mapId, std::string& error);
    /// Won (the menu reached `ToWin`) or lost (the relive declined at the lose panel); undecided otherwise.
    Outcome Result() const { return outcome; }
    /// Leaves the battle through the menu's `DoBackToMain` and unloads its scene (the next frames finish
    /// the unload). Nothing when no battle runs.
    void LeaveBattle();
    /// True between `StartBattle` and `LeaveBattle`.
    bool InBattle() const { return battleScene != nullptr; }

    /// The battle's line: "battle <map> waves <cleared>/<total> kills <n> coins <n> result
    /// won|lost|unfinished frames <n> wall <s> s".
    std::string Summary(int frames, double wallSeconds) const;

    // --- what the battle did, read by the summary and the tests ----------------------------------------
    int MapId = 0;
    int WavesCleared = 0;
    int WavesTotal = 0;
    int Kills = 0;
    int Coins = 0;
    /// How often the menu reached `ToWin`, `ToLost` and `ShowLosePanel` in this battle.
    int WinCount = 0;
    int LostCount = 0;
    int LosePanelCount = 0;
    /// Players teleported to their next cover, relives taken, super fires started.
    int Teleports = 0;
    int Relives = 0;
    int SuperFires = 0;
    /// Killing hits dealt to the player.
    int PlayerHits = 0;
    /// Level-up offers answered and, of them, rewards that took effect at once.
    int LevelUps = 0;
    int RewardsTaken = 0;
    /// Enemies whose `AIMovement` was seen moving (by their graphs' orders).
    int EnemiesMoved = 0;
    /// The player's cover switches, those its `AIMovement` carried (seen moving while the switch was under
    /// way), and the frames it moved in meanwhile.
    int PlayerCoverSwitches = 0;
    int PlayerCoverRuns = 0;
    int PlayerCoverRunFrames = 0;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ResetCounters();
    void OnAreaClear();
    void OnOpenBossChestRewardPanel();
    void OnPlayerLevelUp(bool isLevelUp);
    /// Notes which joined enemies moved, and kills those whose life is up.
    void KillDueEnemies(GameWorld& world);
    /// Notes whether the player's cover switch moves it through its movement.
    void WatchPlayerCoverSwitch(GameWorld& world);
    void MovePlayerOn(GameWorld& world);
    void PlayPlayer(GameWorld& world, GameMenu& menu);
    void WatchMenu(GameMenu& menu);
    /// Sends the actor a hit it cannot survive, from the attacker.
    static void KillingHit(engine::Node* target, engine::Node* attacker);

    std::shared_ptr<const BigMapInfo> map;
    engine::Scene* battleScene = nullptr;
    Outcome outcome = Outcome::Undecided;
    /// What the driver knows of a living enemy: when it joined, whether it was seen moving.
    struct EnemyWatch {
        float joined = 0.0f;
        bool moved = false;
    };
    /// The living enemies, by unique id.
    std::unordered_map<int, EnemyWatch> enemySeen;
    /// In the last frame the player's cover switch was under way, and seen moving.
    bool playerCoverSwitching = false;
    bool playerCoverRunning = false;
    /// Game time the world began waiting for the current wave's trigger (negative while it is not).
    float waitingSince = -1.0f;
    bool closeAreaClear = false;
    bool lastLostState = false;
    int lastLosePanels = 0;
    bool wasWon = false;
};

}  // namespace game
