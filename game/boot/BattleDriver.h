#pragma once

#include <glm/vec3.hpp>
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
class CharacterMotor;
class GameMenu;
class GameWorld;

/// Plays one battle of a shipped map headless, for `redoubt --battle MAP` and the tests that run whole
/// battles. It starts the battle as the menu does (the map at sub-level 0, `NewPlay`, the map's battle
/// scene loaded additively and made active, `Play` with the map's anchors, `LoadObstacles`, state Playing),
/// stands in for the player each frame and answers the panels, and leaves through the menu's
/// `DoBackToMain` once the battle is decided.
///
/// The player's part (until the battle HUD takes input): the player fights through its motor's wishes, as
/// a finger on the HUD would make it: it takes cover, aims at the nearest enemy it can see (a shielded
/// one's force field stops the shots until it is down) and fires, reloads an empty magazine and now and
/// then throws a grenade at an enemy farther off; a gun out of ammunition gets a full reserve (the ammunition
/// the battle's rewards and shop would give), so the enemies die of the player's hits while they
/// fight back by their AI graphs. `EnemyLife` above zero adds a timed killing hit ("OnHit") that many
/// seconds of game time after an enemy joined (a force field's emitter is hit first). A player that has not
/// reached the next wave's cover a few seconds after the wave began waiting is teleported there; the
/// area-clear shop is closed as soon as it opens, the boss chest's reward taken, and each level-up answered
/// as the level-up panel would be answered: the first reward the battle's pool offers (`OpenRewards`, by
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
    /// Seconds of game time a joined enemy lives before the driver's killing hit; zero or less (the
    /// default) deals none, so the enemies die only of the damage the battle itself deals them.
    float EnemyLife = 20.0f;
    /// The player fires, reloads and throws at the enemies (see the class comment); off, it only takes
    /// the hits the mode asks for.
    bool PlayerFights = true;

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
    /// won|lost|unfinished frames <n> wall <s> s shots <hit>/<fired>", the last the enemies' gun shots
    /// that hit the player and those they fired.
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
    /// The enemies' gun volleys fired, and their gun hits that reached the player.
    int EnemyShotsFired = 0;
    int EnemyShotsHit = 0;
    /// The player's volleys fired, reloads asked for, grenades thrown (wished) and frames it aimed.
    int PlayerShots = 0;
    int PlayerReloads = 0;
    int PlayerThrows = 0;
    int PlayerAimFrames = 0;
    /// Enemies the driver's timed killing hit was sent to (none while `EnemyLife` is zero or less).
    int TimedKills = 0;
    /// Times the player's gun ran out of ammunition and was given a full reserve.
    int AmmoRefills = 0;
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
    /// Notes which joined enemies moved and fired, and kills those whose life is up.
    void KillDueEnemies(GameWorld& world);
    /// The player's fight: cover, aim, fire, reload and throws (see the class comment).
    void FightPlayer(GameWorld& world);
    /// The living enemy nearest the player's gun whose chest or head it can see (seen), else the nearest one
    /// (the player aims at it until it shows itself); none without a living enemy. aim is the point.
    static Actor* NearestVisibleEnemy(GameWorld& world, CharacterMotor& shooter, glm::vec3& aim, bool& seen);
    /// Where the player's shot at toward starts.
    static glm::vec3 ShotOrigin(const CharacterMotor& shooter, glm::vec3 toward);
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
        /// Its motor's shot count when last seen.
        int fired = 0;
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
    /// The world's count of enemy gun hits on the player when the battle started, plus the driver's own
    /// killing hits it counted.
    int enemyHitsAtStart = 0;
    /// The player's shot count when last seen, and the game time of its last throw.
    int playerFired = 0;
    float lastThrow = -1.0e9f;
    /// The enemy the player fights, whether its gun met it, the aim point from the enemy's position, and
    /// the game time of the next choice.
    ComponentHandle<Actor> fightTarget;
    bool fightTargetSeen = false;
    glm::vec3 fightAimOffset{0.0f};
    float nextTargetSearch = -1.0f;
};

}  // namespace game
