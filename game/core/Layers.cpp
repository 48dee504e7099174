/*
 * Looks up the engine's layer numbers by name, turns many of them into single-bit masks and ORs
 * those into the combined scene, obstacle, aim and fire masks. Get runs Compute on its first call
 * and hands out that same constant result afterwards, while a direct Compute call reads the names
 * afresh. Order matters inside Compute: the single masks must be set before the combinations built
 * from them.
 */
#include "game/core/Layers.h"

#include "engine/scene/LayerMask.h"

namespace game {

const Layers& Layers::Get() {
    // The initialiser runs once even when first calls are concurrent, so numbers read before the
    // layers are loaded would stay for the whole run.
    static const Layers layers = Compute();
    return layers;
}

Layers Layers::Compute() {
    auto layer = [](const char* name) { return engine::LayerMask::NameToLayer(name); };
    Layers l{};
    l.ScopeLayer = layer("Scope");
    l.ScopeLayerMask = MaskOf(l.ScopeLayer);
    l.ZonesLayer = layer("Zone");
    l.ZonesLayerMask = MaskOf(l.ZonesLayer);
    l.ShieldLayer = layer("Shield");
    l.ShieldLayerMask = MaskOf(l.ShieldLayer);
    l.CorpsesLayer = layer("Corpses");
    l.WeaponLayer = layer("Weapon");
    l.MissileLayer = layer("Missile");
    l.MissileLayerMask = MaskOf(l.MissileLayer);
    l.BulletLayer = layer("Bullet");
    l.BulletLayerMask = MaskOf(l.BulletLayer);
    l.BulletsLayer = layer("Bullets");
    l.ResistantWallLayer = layer("ResistantWall");
    l.ResistantWallLayerMask = MaskOf(l.ResistantWallLayer);
    l.EnvironmentLayer = layer("Default");
    l.EnvironmentLayerMasks = MaskOf(l.EnvironmentLayer);
    l.GroundLayer = layer("Ground");
    l.GroundLayerMasks = MaskOf(l.GroundLayer);
    l.UILayer = layer("UI");
    l.CharacterLayer = layer("Character");
    l.CharacterLayerMasks = MaskOf(l.CharacterLayer);
    l.DeadCharacterLayer = layer("DeadCharacter");
    l.CoverLayer = layer("Cover");
    l.CoverLayerMasks = MaskOf(l.CoverLayer);
    l.DroneLayer = layer("Drone");
    l.DroneLayerMasks = MaskOf(l.DroneLayer);
    l.ForceFieldLayer = layer("ForceField");
    l.ForceFieldLayerMasks = MaskOf(l.ForceFieldLayer);
    // With Default as layer 0 and Ground as layer 8, this is 1 | 256 = 257.
    l.SceneLayerMasks = l.EnvironmentLayerMasks | l.GroundLayerMasks;
    l.ObstacleLayerMasks =
        l.SceneLayerMasks | l.CharacterLayerMasks | l.ShieldLayerMask | l.ResistantWallLayerMask;
    l.FireObjectsNoShieldLayerMasks = l.CharacterLayerMasks | l.SceneLayerMasks | l.CoverLayerMasks |
                                      l.ForceFieldLayerMasks | l.ResistantWallLayerMask | l.MissileLayerMask;
    l.FireObjectsLayerMasks = l.FireObjectsNoShieldLayerMasks | l.ShieldLayerMask;
    l.InputAimLayerMasks = l.CharacterLayerMasks | l.SceneLayerMasks | l.CoverLayerMasks | l.ShieldLayerMask |
                           l.ForceFieldLayerMasks | l.MissileLayerMask;
    // The aim mask without the scene and cover bits.
    l.InputFireLayerMasks =
        l.CharacterLayerMasks | l.ShieldLayerMask | l.ForceFieldLayerMasks | l.MissileLayerMask;
    return l;
}

}  // namespace game
