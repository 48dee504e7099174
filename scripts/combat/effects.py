"""The battle's effect templates: one for every effect path the data tables name.

Paths come from the buff table (`EffectPaths`, `ExitEffectPaths`), the weapon tables (`HitActorName`,
`HitSceneName`, `HitExplodeName`), the maps (`HitSceneEffectPath`) and the shield impact of the tuning
constants (`StaticDatas.HitShieldEffectPath`, whose default is repeated here; a test checks that it loads).
Effects the character content already writes (scripts/avatars/actor.py) are left to it.

Each template is a small particle burst with an `EffectHandler`:
- a buff's lasting effect (an entry effect of a buff that is not a damage or heal tick) follows the
  actor's point and stays until the buff ends (`Attach`, `Life` 0);
- a buff's timed effect (an exit effect, or the entry effect of a DOT or HOT tick, which plays again at
  every tick) plays once at the point for `TIMED_LIFE` seconds;
- impacts and blast models play once where they are spawned (their life comes from the weapon record).

    apply(files)    adds the effect templates
"""

import os
from avatars.trees import rows as _rows, table as _table

ORDER = 10

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(os.path.dirname(os.path.dirname(HERE)), "assets")

EFFECT_MATERIAL = "Effects/RawArts/common/Materials/effects_common"
HIT_SHIELD_EFFECT_PATH = "Effects/RawArts/Weapon/Impact/effects_Impact_Metal"
# BuffType values of the damage and heal ticks (game/data/DataEnums.h).
TICK_TYPES = (91, 96)
TIMED_LIFE = 1.5






def _name(path):
    return path.rsplit("/", 1)[-1]


def effect(path, lifetime, loop, handler, size=1):
    return {"name": _name(path), "components": [
        {"type": "ParticleSystem", "duration": lifetime, "loop": loop, "playOnAwake": True,
         "startLifetime": lifetime, "maxParticles": 16, "emission": {"enabled": True, "rateOverTime": 12}},
        {"type": "ParticleSystemRenderer", "material": EFFECT_MATERIAL, "boundsSize": size},
        dict({"type": "EffectHandler"}, **handler),
    ]}


def effect_paths():
    """Every effect path of the tables with its kind ("lasting", "timed", "impact", "blast"), in a fixed
    order; a path named in several ways takes the first kind of that list."""
    kinds = {}

    def add(path, kind):
        if path:
            kinds.setdefault(path, set()).add(kind)

    for buff in _rows(_table("BuffData")):
        tick = int(buff.get("AffectType", 0)) in TICK_TYPES
        for path in buff.get("EffectPaths") or []:
            add(path, "timed" if tick else "lasting")
        for path in buff.get("ExitEffectPaths") or []:
            add(path, "timed")
    for table in ("Weapons_A", "Weapons_B"):
        for weapon in _rows(_table(table)):
            add(weapon.get("HitActorName"), "impact")
            add(weapon.get("HitSceneName"), "impact")
            add(weapon.get("HitExplodeName"), "blast")
    for table in ("BigMapData_A", "BigMapData_B"):
        for big_map in _rows(_table(table)):
            add(big_map.get("HitSceneEffectPath"), "impact")
    add(HIT_SHIELD_EFFECT_PATH, "impact")
    order = ("lasting", "timed", "impact", "blast")
    return {path: next(k for k in order if k in found) for path, found in sorted(kinds.items())}


def template(path, kind):
    if kind == "lasting":
        return effect(path, 1.0, True, {"EP": "ef_00", "Life": 0, "Attach": True})
    if kind == "timed":
        return effect(path, TIMED_LIFE, False, {"EP": "ef_00", "Life": TIMED_LIFE})
    if kind == "blast":
        return effect(path, 1.0, False, {"Life": 2}, size=4)
    return effect(path, 0.3, False, {"Life": 1}, size=0.5)


def apply(files):
    from generate_avatars import all_files as avatar_files

    taken = set(avatar_files())
    for path, kind in effect_paths().items():
        if path in taken or path in files:
            continue
        files[path] = template(path, kind)
