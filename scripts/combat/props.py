"""The area props: the damage area and the adsorption field that buffs summon, and the lava that a projectile's
explosion may leave (its projectile names it as its ExplosionSummonPrefab).

Each is a looping particle effect on the ground with its prop component; the props find their targets by a
sphere query around themselves, so they carry no collider. The wormhole that kills leave is written with the
character content (scripts/avatars/actor.py), where the death routine's path is made.
"""

ORDER = 30

MATERIAL = "Effects/RawArts/common/Materials/effects_common"

DAMAGE_AREA = "Props/DamageArea"
ADSORPTION_FIELD = "Props/AdsorptionField"
LAYA = "Props/Laya"


def _effect(size):
    return [
        {"type": "ParticleSystem", "duration": 1, "loop": True, "playOnAwake": True, "startLifetime": 1,
         "maxParticles": 32, "emission": {"enabled": True, "rateOverTime": 24}},
        {"type": "ParticleSystemRenderer", "material": MATERIAL, "boundsSize": size},
    ]


def _prop(path, size, component):
    return {"name": path.rsplit("/", 1)[-1], "components": _effect(size) + [component]}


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
