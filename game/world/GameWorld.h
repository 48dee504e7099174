#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/ComponentHandle.h"

namespace engine {
class Material;
class Template;
}  // namespace engine

namespace game {

class Actor;
class Cover;
struct BattleInfluences;

/// The battle world controller, a component of the boot scene that lives for the whole run: it makes the
/// game's object pool on its first frame and releases it when destroyed; the pause evaluation suspends it.
/// What it holds so far is what start-up, the pause and the actors need: the current player, the zone's
/// player cover points, the damage-number template and the armour-break reaction. Zones, points, the
/// actor tables, experience, the battle's start and end and the world's frame updates come with the
/// battle world's own work.
///
/// Template fields: "HitEnemyNumberPrefab" (resource path of the floating damage number's template).
class GameWorld : public engine::ComponentOf<GameWorld> {
public:
    static inline GameWorld* Instance = nullptr;

    /// True while a battle runs: false without a world. Until the main menu's battle state exists, the
    /// world's `BattleRunning` flag stands for "the menu's state is Playing, won or lost".
    static bool IsRunning();
    /// The stat-modifier records of the battle world in use (`IBattleWorld::Current`); without one, a
    /// set of default records.
    static const BattleInfluences& CurrentInfluences();

    /// True while any pause flag is set: the world's updates do nothing.
    bool IsSuspended = false;
    /// A battle is running (see IsRunning).
    bool BattleRunning = false;
    /// The roll offset of the battle camera that the camera shaker drives and eases back to zero.
    glm::vec3 CurrentShakeAngles{0.0f};
    /// The zone's player cover points, by cover index.
    std::vector<engine::Handle<engine::Node>> PlayerCovers;
    /// The zone's camera viewer points; a viewer belongs to the player cover point of the same name.
    std::vector<engine::Handle<engine::Node>> PlayerViewers;
    /// The root of the HUD's crosshair (none outside a battle); the player input shows it only outside
    /// look-around mode. Its canvas group, when it has one, takes the crosshair's alpha.
    engine::Handle<engine::Node> CrossHairRoot;
    /// Game time at which the current zone was completed (the camera eases its corner shift away after).
    float ZoneCompleteTime = -1000.0f;
    /// A scene change between zones is under way (the player is not sent back to its cover meanwhile).
    bool IsSceneChanging = false;
    /// Cover point (by the instance id of its node) to the cover it belongs to; filled with the zone's
    /// points by the battle world's own work.
    std::unordered_map<int, ComponentHandle<Cover>> PlayerCoversDict;
    /// True once the current zone's waves are done: the motors' cover-plane update and cover offset moves
    /// stop changing the characters. Set and cleared by the zone work to come.
    bool IsZoneCompleted = false;
    /// The template of the floating damage number.
    std::shared_ptr<const engine::Template> HitEnemyNumberPrefab;
    /// The player's actor of the running battle; none outside a battle (and once the actor is gone).
    ComponentHandle<Actor> CurrentPlayer;
    /// Materials of the actors' transparent, camouflage, frozen and hologram looks; their loading when
    /// the world is made comes with the battle world's own work (none until then).
    std::shared_ptr<engine::Material> TransparentMaterial, PlayerOpticalCamouflageMaterial, FrozenMaterial,
        HologramMaterial;

    /// The player lost health to a hit; armorWasUp tells whether armour was above 0 before it. With true
    /// raises "EventOnArmorBreak"; the armour-break hurt effect at the player's effect points comes with
    /// the battle world's own work. With false nothing happens.
    void OnPlayerHurt(bool armorWasUp);
    /// Places the HUD crosshair on the aim point: when the point differs from the last one it is turned
    /// into a screen point by the main camera and the crosshair root moves there (an overlay canvas,
    /// whose world x and y are screen pixels); the alpha goes to the root's canvas group every call.
    /// Without a crosshair root or a main camera only the values are kept. Allocates nothing.
    void UpdateCrossHair(glm::vec3 aimPosition, float alpha);
    /// The aim point and alpha of the last `UpdateCrossHair`.
    glm::vec3 CrossHairAimPosition() const { return _crossHairAimPosition; }
    float CrossHairAlpha() const { return _crossHairAlpha; }

    /// The cover of the player's cover point at index: none for an index out of range, a point that is
    /// gone or a point that belongs to no cover.
    Cover* GetPlayerCover(int coverIdx) const;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    glm::vec3 _crossHairAimPosition{0.0f};
    bool _hasCrossHairAimPosition = false;
    float _crossHairAlpha = 0.0f;
};

}  // namespace game
