"""What the weapon templates carry besides their guns: effects, sounds, alerts, lasers, projectiles, melee.

After the gun templates (scripts/combat/guns.py), every "Weapons/" + `PrefabName` with a `Gun` gains:
- `GunEffects`: the muzzle flash and shell particles (made once under the gun's "Aim" and "Shell"), the
  pooled reload and empty-pull effects, and the record's impact templates (`HitActorName`,
  `HitSceneName`);
- `GunSounds`: the kind's fire clip, the empty click and the reload clips (declared in the resource
  manifest with their lengths);
- `GunAlerts` with the default ranges (20 for shots and empty pulls, 10 for reload steps).
The player's sniper rifles carry a `Laser` beam child, the enemy sniper a `LaserScope` at its muzzle that
passes through its own side (group 2) and shows a dot where it stops.

The rocket and grenade launchers fire projectiles "Weapons/Projectiles/" + `PrefabName` (the gun's
"Bullet"): a trigger sphere on the "Bullets" layer with a rigid body without gravity, a `ProjectileScript`
and two looks, "effect0" (the player's side) and "effect2" (enemies), each with a "bullet" model and a
"smoke" trail. Enemy rockets carry a `DespawnParentBullet` box on the "Missile" layer, so shots bring them
down; the boss mech's rockets leave lava ("Props/Laya") where they burst; the player's second grenade
launcher's shells carry a `PropWormhole`.

The melee weapons of the tables (the zombies' claws) get templates of their own: a trigger box with a
`Melee` (a fist's strike) and its effects, sounds and alerts.

    apply(files)    adds to the weapon templates and writes the projectile, effect and melee templates
"""

import os
from avatars.trees import component as _component, find as _find, rows as _rows, table as _table

ORDER = 40

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(os.path.dirname(os.path.dirname(HERE)), "assets")

MANIFEST = "ResourceManifest"
EFFECT_MATERIAL = "Effects/RawArts/common/Materials/effects_common"
LASER_MATERIAL = "Weapons/Materials/Laser"
PROJECTILE_MATERIAL = "Weapons/Materials/Projectile"

MUZZLE_FLASH = "Weapons/Effects/MuzzleFlash"
SHELL = "Weapons/Effects/Shell"
RELOAD = "Weapons/Effects/Reload"
EMPTY_FIRE = "Weapons/Effects/EmptyFire"
LASER_DOT = "Weapons/Effects/LaserDot"
LAVA = "Props/Laya"

# Clips (resource path -> seconds).
CLIPS = {
    "Audio/Weapons/pistol_fire": 0.4,
    "Audio/Weapons/rifle_fire": 0.3,
    "Audio/Weapons/shotgun_fire": 0.6,
    "Audio/Weapons/sniper_fire": 0.9,
    "Audio/Weapons/launcher_fire": 0.8,
    "Audio/Weapons/explosion": 1.5,
    "Audio/Weapons/empty_fire": 0.2,
    "Audio/Weapons/reload_eject": 0.3,
    "Audio/Weapons/reload_rechamber": 0.3,
    "Audio/Weapons/reload_pump": 0.4,
    "Audio/Weapons/melee_swing": 0.3,
    "Audio/Weapons/melee_hit": 0.3,
}
# The gun's WeaponType (as guns.py sets it) -> its fire clip.
FIRE_CLIPS = {0: "pistol", 1: "rifle", 2: "shotgun", 3: "sniper", 4: "launcher", 5: "rifle", 8: "launcher"}

# WeaponMasterType values (game/data/DataEnums.h).
SNIPER, RPG, GRENADE_LAUNCHER = 3, 4, 7
PROJECTILE_KINDS = (RPG, GRENADE_LAUNCHER)
ENEMY_WEAPON_ID = 2000  # records from this id on arm non-player characters
ENEMY_SNIPER = "Weapon_2004"
LAVA_ROCKETS = ("Weapon_2401",)  # the boss mech
WORMHOLE_SHELLS = ("Weapon_1102",)
MELEE_PREFABS = ("Weapon_2011", "Weapon_2013", "Weapon_2402")

# (force = launch speed, seconds before it ends unhit, blast radius, blast push) by kind.
PROJECTILE_FLIGHT = {RPG: (40, 6, 4, 250), GRENADE_LAUNCHER: (30, 5, 3, 200)}






def records():
    """The first record of every PrefabName of both tables, in table order."""
    seen = {}
    for table in ("Weapons_A", "Weapons_B"):
        for row in _rows(_table(table)):
            name = row.get("PrefabName")
            if name and name not in seen:
                seen[name] = row
    return seen






def particles(name, lifetime, loop=False, play_on_awake=True, size=0.3):
    return {"name": name, "components": [
        {"type": "ParticleSystem", "duration": lifetime, "loop": loop, "playOnAwake": play_on_awake,
         "startLifetime": lifetime, "maxParticles": 8, "emission": {"enabled": True, "rateOverTime": 20}},
        {"type": "ParticleSystemRenderer", "material": EFFECT_MATERIAL, "boundsSize": size},
    ]}


def effect_templates():
    return {
        # Made once under the gun and replayed at every shot.
        MUZZLE_FLASH: particles("MuzzleFlash", 0.05, play_on_awake=False),
        SHELL: particles("Shell", 0.3, play_on_awake=False, size=0.1),
        # Pooled, for their life.
        RELOAD: particles("Reload", 0.5, size=0.2),
        EMPTY_FIRE: particles("EmptyFire", 0.3, size=0.1),
        LASER_DOT: {"name": "LaserDot", "components": [
            {"type": "MeshRenderer", "mesh": "Quad", "material": LASER_MATERIAL,
             "bounds": {"center": [0, 0, 0], "size": [0.05, 0.05, 0.01]}}]},
    }


def gun_parts(template, record):
    gun = _component(template, "Gun")
    kind = gun.get("Type", 1)
    pump = gun.get("PumpAfterFire", False) or gun.get("PumpAfterFinalLoad", False)
    effects = {"type": "GunEffects", "Fire": MUZZLE_FLASH, "Shell": SHELL, "Eject": RELOAD,
               "Rechamber": RELOAD, "EmptyFire": EMPTY_FIRE,
               "HitActor": record.get("HitActorName", ""), "HitScene": record.get("HitSceneName", "")}
    if pump:
        effects["Pump"] = RELOAD
    sounds = {"type": "GunSounds", "Fire": ["Audio/Weapons/%s_fire" % FIRE_CLIPS.get(kind, "rifle")],
              "EmptyFire": ["Audio/Weapons/empty_fire"], "Eject": ["Audio/Weapons/reload_eject"],
              "Rechamber": ["Audio/Weapons/reload_rechamber"]}
    if pump:
        sounds["Pump"] = ["Audio/Weapons/reload_pump"]
    template["components"] += [effects, sounds, {"type": "GunAlerts"}]


def add_laser(template):
    """The player's sniper beam: a thin tube child along the muzzle, shown while zooming."""
    template.setdefault("children", []).append({
        "name": "Laser", "layer": "Weapon", "scale": [0.005, 0.005, 1],
        "components": [{"type": "MeshRenderer", "material": LASER_MATERIAL},
                       {"type": "Laser", "MaxLength": 60, "Alpha": 0, "Length": 60}]})


def add_laser_scope(template, prefab):
    aim = _find(template, "Aim")
    aim.setdefault("children", []).append({
        "name": "LaserScope", "layer": "Weapon",
        "components": [
            {"type": "LineRenderer", "positions": [[0, 0, 0], [0, 0, 120]], "useWorldSpace": False,
             "startWidth": 0.02, "endWidth": 0.02, "material": LASER_MATERIAL},
            {"type": "LaserScope", "MaxDistance": 120, "maxWidth": 0.02, "CheckRayCast": True, "GroupId": 2,
             "pointer": LASER_DOT}]})


def look(name):
    return {"name": name, "children": [
        {"name": "bullet", "components": [
            {"type": "MeshRenderer", "mesh": "Cube", "material": PROJECTILE_MATERIAL,
             "bounds": {"center": [0, 0, 0], "size": [0.08, 0.08, 0.3]}}]},
        {"name": "smoke", "components": [
            {"type": "TrailRenderer", "time": 0.5, "startWidth": 0.15, "endWidth": 0, "material": EFFECT_MATERIAL}]},
    ]}


def projectile(prefab, record):
    kind = record.get("Type")
    force, despawn, radius, power = PROJECTILE_FLIGHT[kind]
    name = "Projectile_" + prefab.split("_", 1)[1]
    script = {"type": "ProjectileScript", "force": force, "despawnTime": despawn, "radius": radius,
              "power": power, "ExplosionSoundClip": "Audio/Weapons/explosion"}
    if prefab in LAVA_ROCKETS:
        script["ExplosionSummonPrefab"] = LAVA
    components = [
        {"type": "SphereCollider", "radius": 0.1, "isTrigger": True},
        {"type": "RigidBody", "mass": 1, "useGravity": False},
        script,
    ]
    if prefab in WORMHOLE_SHELLS:
        components.append({"type": "PropWormhole", "WormholeRadius": 3, "WormholeDuration": 3,
                           "WormholeForce": 8, "WormholeDamage": 10, "WormholeDamageRadius": 3,
                           "WormholeDamageInterval": 0.5})
    children = [look("effect0"), look("effect2")]
    if record.get("ID", 0) >= ENEMY_WEAPON_ID:
        children.append({"name": "Missile", "layer": "Missile", "components": [
            {"type": "BoxCollider", "size": [0.3, 0.3, 0.6]}, {"type": "DespawnParentBullet"}]})
    return {"name": name, "layer": "Bullets", "components": components, "children": children}


def melee_template(prefab):
    return {"name": prefab, "layer": "Weapon", "components": [
        {"type": "BoxCollider", "size": [0.3, 0.3, 0.5], "isTrigger": True, "enabled": False},
        {"type": "Melee", "Type": 6, "Damage": 20, "Cooldown": 1, "DamageResponseWaitTime": 0.2},
        {"type": "MeleeEffects", "Hit": "Effects/RawArts/Weapon/Impact/effects_Impact_Flesh"},
        {"type": "MeleeSounds", "Attack": ["Audio/Weapons/melee_swing"], "Hit": ["Audio/Weapons/melee_hit"]},
        {"type": "MeleeAlerts"},
    ]}


def apply(files):
    manifest = files.setdefault(MANIFEST, {})
    clips = manifest.setdefault("clips", {})
    for path, length in CLIPS.items():
        clips[path] = {"length": length}
    files.update(effect_templates())
    files[LASER_MATERIAL] = {"shader": "Unlit/Additive", "colors": {"_Color": [1, 0.1, 0.1, 1]},
                             "textures": {"_MainTex": "Weapons/Textures/laser", "_NoiseTex": "Weapons/Textures/noise"}}
    files[PROJECTILE_MATERIAL] = {"shader": "Standard", "colors": {"_Color": [0.3, 0.32, 0.28, 1]}}
    for prefab, record in records().items():
        path = "Weapons/" + prefab
        if prefab in MELEE_PREFABS:
            files[path] = melee_template(prefab)
            continue
        template = files.get(path)
        if not isinstance(template, dict) or _component(template, "Gun") is None:
            continue
        gun_parts(template, record)
        kind = record.get("Type")
        if kind == SNIPER and record.get("ID", 0) < ENEMY_WEAPON_ID:
            add_laser(template)
        if prefab == ENEMY_SNIPER:
            add_laser_scope(template, prefab)
        if kind in PROJECTILE_KINDS:
            bullet = "Weapons/Projectiles/" + prefab
            files[bullet] = projectile(prefab, record)
            _component(template, "Gun")["Bullet"] = bullet
