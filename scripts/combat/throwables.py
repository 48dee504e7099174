"""The throwables: the hand models of the throwable items, their blasts, the marker a flying grenade carries,
and the super-fire scene objects.

- Hand models: "Weapons/" + `PrefabName` of every throwable record of both weapon tables (a record with a
  `ThrowItemMaxCount`: what the throwable slot carries). The slot spawns two of them into the character's
  grenade points and the motor throws copies. Each is a small sphere on the "Weapon" layer (the flight moves
  it along its own bouncing path, so it has no rigid body) with a `Grenade`, or the `SmokeGrenade` or
  `ToxicGrenade` that VARIANTS names for its record: the record's id, its blast radius (the preview as
  large), its attack as the centre damage of a plain grenade, its push, a fuse of FUSE seconds with the
  blast preview from PREVIEW_TIME on, and the blast effect of its kind.
- Blast effects: a burst (or a cloud that lasts as long as the variant's modifier) with an `Alert`, the noise
  the enemies hear, credited to the thrower when the grenade goes off; each destroys itself.
- The marker a flying grenade carries (`Texts.GrenadeTipsPath`, made by `Grenade.Fly`).
- The super-fire scene objects the maps' records name ("SuperFire/Airstrike", "SuperFire/Artillery"):
  inactive until the bombardment's cut-scene shows them, each with the camera the cut-scene looks through
  (registered with the occlusion culling while a super fire runs).

    apply(files)    adds the hand models, blast effects, marker and super-fire objects
"""

import os
from avatars.trees import rows as _rows, table as _table
from avatars.values import r as _r

ORDER = 50

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(os.path.dirname(os.path.dirname(HERE)), "assets")

MATERIAL = "Effects/RawArts/common/Materials/effects_common"

GRENADE_TIPS = "Effects/RawArts/common/effects_GrenadeTips"

# The ground marker the player's aim shows (written with the player's controls); the grenade's own preview
# near the end of its fuse is the same flat marker of unit size, scaled to the blast.
EXPLOSION_PREVIEW = "Effects/Previews/GrenadeExplosion"

HAND_MATERIAL = "Weapons/Materials/Grenade"
HAND_RADIUS = 0.06
FUSE = 3
PREVIEW_TIME = 1.5
BOUNCINESS = 0.3

BLAST = "Effects/RawArts/Weapon/Explode/effects_Explode_Grenade"
SMOKE = "Effects/RawArts/Weapon/Explode/effects_Smoke_Grenade"
TOXIC = "Effects/RawArts/Weapon/Explode/effects_Toxic_Grenade"

# Weapon id -> the component of its hand model, that component's own settings and its blast. Records not
# named here are plain grenades. Smoke and gas hurt nobody: they add no attack of the player's to their
# centre damage of 0 (and their records ignore hit damage).
MODIFIER_DURATION = 6
VARIANTS = {
    1092: ("SmokeGrenade", {"IgnorePlayerDamage": True, "VisionMultiplier": 0.1, "Duration": MODIFIER_DURATION},
           SMOKE),
    1093: ("ToxicGrenade", {"IgnorePlayerDamage": True, "DamageMultiplier": 0.5, "Duration": MODIFIER_DURATION},
           TOXIC),
}

# Blast effect -> (seconds it stays, whether it loops, bounds size, alert range).
BLASTS = {
    BLAST: (2, False, 6, 30),
    SMOKE: (MODIFIER_DURATION, True, 8, 15),
    TOXIC: (MODIFIER_DURATION, True, 8, 15),
}

SUPER_FIRES = {
    # name: (camera position, camera rotation in degrees)
    "SuperFire/Airstrike": ([0, 30, -20], [50, 0, 0]),
    "SuperFire/Artillery": ([-15, 18, -15], [35, 45, 0]),
}








def is_throwable(row):
    """A record the throwable slot carries: one with a capacity of its own."""
    return (row.get("ThrowItemMaxCount") or 0) > 0


def throwables():
    """The throwable records of both tables, one per `PrefabName`, in table order."""
    seen = {}
    for table in ("Weapons_A", "Weapons_B"):
        for row in _rows(_table(table)):
            name = row.get("PrefabName")
            if name and name not in seen and is_throwable(row):
                seen[name] = row
    return list(seen.items())


def hand_model(prefab, row):
    kind, extra, blast = VARIANTS.get(row["ID"], ("Grenade", {}, BLAST))
    radius = _r(row.get("ExplodeRadius") or 4.5)
    grenade = {
        "type": kind,
        "WeaponId": row["ID"],
        "Explosion": blast,
        "ExplosionPreview": EXPLOSION_PREVIEW,
        "ExplosionPreviewRadius": radius,
        "ExplosionRadius": radius,
        "CenterDamage": _r(row.get("Attack") or 0) if kind == "Grenade" else 0,
        "Bounciness": BOUNCINESS,
        "Timer": FUSE,
        "PreviewTime": PREVIEW_TIME,
        "ShakeDuration": 0.5,
        "ShakeIntensity": 100,
        "ExplosionForce": _r(row.get("ExplodeForce") or 0),
    }
    grenade.update(extra)
    size = _r(HAND_RADIUS * 2)
    return {
        "name": prefab,
        "layer": "Weapon",
        "components": [
            {"type": "SphereCollider", "radius": HAND_RADIUS},
            {"type": "MeshRenderer", "mesh": "Grenade", "material": HAND_MATERIAL,
             "bounds": {"center": [0, 0, 0], "size": [size, size, size]}},
            grenade,
        ],
    }


def _blast(path, settings):
    life, loop, size, alert = settings
    return {
        "name": path.rsplit("/", 1)[-1],
        "components": [
            {"type": "ParticleSystem", "duration": life if loop else 1, "loop": loop, "playOnAwake": True,
             "startLifetime": 1, "maxParticles": 32, "emission": {"enabled": True, "rateOverTime": 24}},
            {"type": "ParticleSystemRenderer", "material": MATERIAL, "boundsSize": size},
            {"type": "Alert", "Range": alert, "IsHostile": True},
            {"type": "DestroySelf", "lifeLine": life},
        ],
    }


def _marker():
    return {
        "name": GRENADE_TIPS.rsplit("/", 1)[-1],
        "components": [
            {"type": "ParticleSystem", "duration": 1, "loop": True, "playOnAwake": True, "startLifetime": 0.5,
             "maxParticles": 8, "emission": {"enabled": True, "rateOverTime": 8}},
            {"type": "ParticleSystemRenderer", "material": MATERIAL, "boundsSize": 0.5},
        ],
    }


def _super_fire(path, camera):
    position, rotation = camera
    return {
        "name": path.rsplit("/", 1)[-1],
        "active": False,
        "children": [
            {"name": "Camera", "position": position, "rotation": rotation,
             "components": [{"type": "Camera", "fieldOfView": 50, "nearClipPlane": 0.5, "farClipPlane": 400}]},
        ],
    }


def apply(files):
    for prefab, row in throwables():
        files["Weapons/" + prefab] = hand_model(prefab, row)
    files[HAND_MATERIAL] = {"shader": "Standard", "colors": {"_Color": [0.25, 0.3, 0.2, 1.0]},
                            "floats": {"_Glossiness": 0.4}}
    for path, settings in BLASTS.items():
        files[path] = _blast(path, settings)
    files[GRENADE_TIPS] = _marker()
    for path, camera in SUPER_FIRES.items():
        files[path] = _super_fire(path, camera)
