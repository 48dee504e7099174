#pragma once

namespace game {

/// The physics layer numbers and masks the game casts against, read from the project's named layers on
/// first use (after the layer settings are loaded). A mask is 1 shifted by the layer number modulo 32, so
/// a layer the project lacks (-1) gives bit 31.
struct Layers {
    int ScopeLayer, ScopeLayerMask;
    int ZonesLayer, ZonesLayerMask;
    int ShieldLayer, ShieldLayerMask;
    int CorpsesLayer;
    int WeaponLayer;
    int MissileLayer, MissileLayerMask;
    int BulletLayer, BulletLayerMask;
    int BulletsLayer;
    int ResistantWallLayer, ResistantWallLayerMask;
    int EnvironmentLayer, EnvironmentLayerMasks;
    int GroundLayer, GroundLayerMasks;
    int UILayer;
    int CharacterLayer, CharacterLayerMasks;
    int DeadCharacterLayer;
    int CoverLayer, CoverLayerMasks;
    int DroneLayer, DroneLayerMasks;
    int ForceFieldLayer, ForceFieldLayerMasks;
    int SceneLayerMasks;
    int ObstacleLayerMasks;
    int FireObjectsLayerMasks;
    int FireObjectsNoShieldLayerMasks;
    int InputAimLayerMasks;
    int InputFireLayerMasks;

    /// Groups (the battle world's tables and drops) and sides (hostility) of the actors: the player and
    /// its friends share a group and a side.
    static constexpr int GroupPlayerId = 0;
    static constexpr int GroupFriendId = 0;
    static constexpr int GroupEnemyId = 2;
    static constexpr int SidePlayer = 1;
    static constexpr int SideFriend = 1;
    static constexpr int SideEnemy = 3;

    /// The values, computed once.
    static const Layers& Get();
    /// The values for the layer names as they stand now.
    static Layers Compute();
    /// The mask bit of a layer number.
    static int MaskOf(int layer) { return static_cast<int>(1u << ((layer % 32 + 32) % 32)); }
};

}  // namespace game
