"""The battle props: the area props, the props that stand by their owner, and the barrel's wreck.

Area props: the damage area and the adsorption field that buffs summon, and the lava that a projectile's
explosion may leave (its projectile names it as its ExplosionSummonPrefab). Each is a looping particle
effect on the ground with its prop component; the props find their targets by a sphere query around
themselves, so they carry no collider. The wormhole that kills leave is written with the character content
(scripts/avatars/actor.py), where the death routine's path is made.

Props that summoning buffs place for their owner:
- the resistant wall: a slab before the owner on the "ResistantWall" layer whose collider is a body part
  of the owner (the prop hands the part to its owner), so its own side shoots through it and the other
  side's projectiles stop there;
- the landmine: a trigger sphere that enemies stepping in set off and a thin solid plate that shots hit,
  on the "Missile" layer (what shots bring down, and not the scenery the mine's own ground cast looks
  for); it blasts with the chain-blast weapon record and goes at the zone's completion;
- the disguise box: a crate over the owner, without a collider, so it never pushes its owner about.

The wreck an explosive barrel leaves (the barrels themselves are placed in the battle scenes).
"""

ORDER = 30

MATERIAL = "Effects/RawArts/common/Materials/effects_common"

DAMAGE_AREA = "Props/DamageArea"
ADSORPTION_FIELD = "Props/AdsorptionField"
LAYA = "Props/Laya"

RESISTANT_WALL = "Props/ResistantWall"
LANDMINE = "Props/Landmine"
DISGUISE_BOX = "Props/DisguiseBox"
BARREL_WRECK = "Props/ExplosiveBarrel_Destroyed"

PROP_MATERIALS = {
    "Props/Materials/ResistantWall": {"shader": "Unlit/Additive", "colors": {"_Color": [0.3, 0.7, 1, 0.6]}},
    "Props/Materials/Landmine": {"shader": "Standard", "colors": {"_Color": [0.25, 0.27, 0.2, 1]}},
    "Props/Materials/DisguiseBox": {"shader": "Standard", "colors": {"_Color": [0.55, 0.42, 0.25, 1]}},
    "Props/Materials/ExplosiveBarrel": {"shader": "Standard", "colors": {"_Color": [0.7, 0.12, 0.08, 1]}},
}

# The wall before its owner: width, height, thickness, and how far ahead of the owner's feet it stands:
# beyond the 1.2 within which the motor lowers a gun that points into an obstacle, so the owner keeps
# shooting from behind it, and beyond the rear line of a cover the owner takes.
WALL_SIZE = [2.2, 1.8, 0.2]
WALL_AHEAD = 1.5
# The mine: the radius within which a character sets it off, the plate shots hit, its blast record (the
# chain blast: 3 around, a light push) and the light that blinks on it.
MINE_TRIGGER_RADIUS = 1.2
MINE_PLATE = [0.4, 0.08, 0.4]
MINE_WEAPON_ID = 668
BOX_SIZE = [1.1, 1.3, 1.1]


def _effect(size):
    return [
        {"type": "ParticleSystem", "duration": 1, "loop": True, "playOnAwake": True, "startLifetime": 1,
         "maxParticles": 32, "emission": {"enabled": True, "rateOverTime": 24}},
        {"type": "ParticleSystemRenderer", "material": MATERIAL, "boundsSize": size},
    ]


def _prop(path, size, component):
    return {"name": path.rsplit("/", 1)[-1], "components": _effect(size) + [component]}


def _mesh(mesh, material, center, size):
    return {"type": "MeshRenderer", "mesh": mesh, "material": material,
            "bounds": {"center": center, "size": size}}


def resistant_wall():
    part = {
        "name": "ResistantWall",
        "layer": "ResistantWall",
        "position": [0, WALL_SIZE[1] / 2, WALL_AHEAD],
        "components": [
            {"type": "BoxCollider", "size": WALL_SIZE},
            {"type": "BodyPart"},
            _mesh("ResistantWall", "Props/Materials/ResistantWall", [0, 0, 0], WALL_SIZE),
        ],
    }
    return {"name": "ResistantWall",
            "components": [{"type": "PropResistantWall", "BodyPart": "ResistantWall/ResistantWall"}],
            "children": [part]}


def landmine():
    light = {"name": "Light", "position": [0, MINE_PLATE[1], 0], "components": [
        {"type": "ParticleSystem", "duration": 1, "loop": True, "playOnAwake": True, "startLifetime": 0.3,
         "maxParticles": 4, "emission": {"enabled": True, "rateOverTime": 2}},
        {"type": "ParticleSystemRenderer", "material": MATERIAL, "boundsSize": 0.3},
    ]}
    return {
        "name": "Landmine",
        "layer": "Missile",
        "components": [
            {"type": "SphereCollider", "radius": MINE_TRIGGER_RADIUS, "isTrigger": True},
            {"type": "BoxCollider", "size": MINE_PLATE, "center": [0, MINE_PLATE[1] / 2, 0]},
            _mesh("Landmine", "Props/Materials/Landmine", [0, MINE_PLATE[1] / 2, 0], MINE_PLATE),
            {"type": "PropLandmine", "DespawnOnWaveClear": True, "WeaponId": MINE_WEAPON_ID, "AutoTrigger": True},
        ],
        "children": [light],
    }


def disguise_box():
    return {"name": "DisguiseBox", "components": [
        _mesh("DisguiseBox", "Props/Materials/DisguiseBox", [0, BOX_SIZE[1] / 2, 0], BOX_SIZE),
        {"type": "PropDisguiseBox"},
    ]}


def barrel_wreck():
    smoke = {"name": "Smoke", "position": [0, 0.4, 0], "components": [
        {"type": "ParticleSystem", "duration": 3, "loop": False, "playOnAwake": True, "startLifetime": 1.5,
         "maxParticles": 16, "emission": {"enabled": True, "rateOverTime": 6}},
        {"type": "ParticleSystemRenderer", "material": MATERIAL, "boundsSize": 2},
    ]}
    return {"name": "ExplosiveBarrel_Destroyed", "components": [
        _mesh("Barrel_Wreck", "Props/Materials/ExplosiveBarrel", [0, 0.25, 0], [0.8, 0.5, 0.8])],
        "children": [smoke]}


def apply(files):
    # A burning patch: a tenth of the owner's attack plus 20 twice a second, 2.5 units around.
    files[DAMAGE_AREA] = _prop(DAMAGE_AREA, 5, {
        "type": "PropDamageArea", "DespawnOnWaveClear": True, "DamageInterval": 0.5, "DamageRadius": 2.5,
        "DamageFactor": 0.1, "IgnoreHitAnim": True, "BaseDamage": 20})
    # A pull field: draws the enemies within 4 units in, and hurts those within 1.5 a little.
    files[ADSORPTION_FIELD] = _prop(ADSORPTION_FIELD, 8, {
        "type": "PropAdsorption", "DespawnOnWaveClear": True, "DamageInterval": 0.2, "DamageRadius": 1.5,
        "DamageFactor": 0.05, "Radius": 4, "Force": 200, "IgnoreHitAnim": True, "IsIgnoreYForce": True,
        "IsIgnoreDamage": False, "BaseDamage": 5})
    files[LAYA] = _prop(LAYA, 3, {
        "type": "PropLaya", "DamageInterval": 0.5, "DamageRadius": 1.5, "DamageDuration": 4,
        "DamageFactor": 0.3})
    files[RESISTANT_WALL] = resistant_wall()
    files[LANDMINE] = landmine()
    files[DISGUISE_BOX] = disguise_box()
    files[BARREL_WRECK] = barrel_wreck()
    files.update(PROP_MATERIALS)
