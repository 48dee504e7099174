"""The rebel commander's force-field emitter: a generator hovering over its head that keeps the commander
invincible while it lives.

The emitter is the child "ForceField" of the commander's template, on the "ForceField" layer: its solid
shield sphere carries the `PropForceFieldEmitter` (shots meet the shield there), its body "Emitter" sits in
the middle, and the hole "Hole" is a trigger sphere on the front of the shield: a projectile that meets the
shield within the hole's radius hits the emitter, one beside it is stopped. "FX" is the shield's glow
(active while the emitter lives) and "HP" the health display, whose material's "_Dissolve" shows the
health lost. The Animation plays the birth, idle and death clips the emitter names (written here, in the
clip file format): the body grows in, turns while it lives and shrinks away.

    apply(files)    adds the emitter to the commander's template and writes its clips and materials
"""

from avatars.values import r

PREFAB = "Boss_Commander"
CLIP_FOLDER = "Effects/RawArts/Boss/Clips/"
MATERIAL_FOLDER = "Effects/RawArts/Boss/Materials/"
CLIP = "effects_403_100_01"
BORN, IDLE, DEAD = CLIP + "_Born", CLIP + "_Idle", CLIP + "_Dead"
BODY_MATERIAL = MATERIAL_FOLDER + CLIP
HP_MATERIAL = MATERIAL_FOLDER + CLIP + "_HP"
SHIELD_MATERIAL = MATERIAL_FOLDER + CLIP + "_Shield"

# Over the head and a little behind it, the shield 0.2 clear of the top of the commander's capsule (2.4
# high): the shield's centre, its radius, the hole's radius on its front, and the emitter's health.
CENTER = [0, 3.3, -0.3]
SHIELD_RADIUS = 0.7
HOLE_RADIUS = 0.35
HEALTH = 3000
# Seconds of the birth, of one idle turn and of the death.
BORN_LENGTH, IDLE_LENGTH, DEAD_LENGTH = 1.0, 2.0, 0.8


def _keys(*points):
    return [{"time": r(t), "value": r(v), "inTangent": 0, "outTangent": 0} for t, v in points]


def _scale_clip(name, length, start, end, wrap):
    curves = [{"path": "Emitter", "property": "localScale." + axis, "keys": _keys((0, start), (length, end))}
              for axis in "xyz"]
    return {"name": name, "length": r(length), "wrapMode": wrap, "curves": curves}


def _turn_clip():
    rate = r(360.0 / IDLE_LENGTH)
    keys = [{"time": 0, "value": 0, "inTangent": rate, "outTangent": rate},
            {"time": r(IDLE_LENGTH), "value": 360, "inTangent": rate, "outTangent": rate}]
    return {"name": IDLE, "length": r(IDLE_LENGTH), "wrapMode": "Loop",
            "curves": [{"path": "Emitter", "property": "localEulerAngles.y", "keys": keys}]}


def clips():
    return {
        CLIP_FOLDER + BORN: _scale_clip(BORN, BORN_LENGTH, 0, 1, "Once"),
        CLIP_FOLDER + IDLE: _turn_clip(),
        CLIP_FOLDER + DEAD: _scale_clip(DEAD, DEAD_LENGTH, 1, 0, "ClampForever"),
    }


def materials():
    return {
        BODY_MATERIAL: {"shader": "Standard", "colors": {"_Color": [0.2, 0.6, 1, 1]}},
        SHIELD_MATERIAL: {"shader": "Unlit/Additive", "colors": {"_Color": [0.3, 0.7, 1, 0.5]}},
        HP_MATERIAL: {"shader": "Effects/Dissolve", "floats": {"_Dissolve": 0},
                      "colors": {"_Color": [0.2, 1, 0.4, 1]}},
    }


def _particles(material, size, rate):
    return [
        {"type": "ParticleSystem", "duration": 1, "loop": True, "playOnAwake": True, "startLifetime": 1,
         "maxParticles": 16, "emission": {"enabled": True, "rateOverTime": rate}},
        {"type": "ParticleSystemRenderer", "material": material, "boundsSize": size},
    ]


def force_field(root):
    path = root + "/ForceField/"
    return {
        "name": "ForceField",
        "layer": "ForceField",
        "position": CENTER,
        "components": [
            {"type": "SphereCollider", "radius": SHIELD_RADIUS},
            {"type": "Animation", "clips": [CLIP_FOLDER + c for c in (BORN, IDLE, DEAD)],
             "playAutomatically": False},
            {"type": "PropForceFieldEmitter", "Health": HEALTH, "MaxHealth": HEALTH, "Armor": 0, "MaxArmor": 0,
             "DamageMultiplier": 1, "IsTakingDamage": True, "Owner": root, "Emitter": path + "Emitter",
             "EmitterHole": path + "Hole", "EmitterShield": root + "/ForceField", "EmitterFX": path + "FX",
             "EmitterHP": path + "HP", "AnimBorn": BORN, "AnimIdle": IDLE, "AnimDead": DEAD},
        ],
        "children": [
            {"name": "Emitter", "layer": "ForceField", "components": [
                {"type": "MeshRenderer", "mesh": "ForceFieldEmitter", "material": BODY_MATERIAL,
                 "bounds": {"center": [0, 0, 0], "size": [0.5, 0.5, 0.5]}}]},
            {"name": "Hole", "layer": "ForceField", "position": [0, 0, SHIELD_RADIUS],
             "components": [{"type": "SphereCollider", "radius": HOLE_RADIUS, "isTrigger": True}]},
            {"name": "FX", "layer": "ForceField", "active": False,
             "components": _particles(SHIELD_MATERIAL, r(SHIELD_RADIUS * 2), 8)},
            {"name": "HP", "layer": "ForceField", "position": [0, r(SHIELD_RADIUS + 0.2), 0],
             "components": _particles(HP_MATERIAL, 0.6, 4)},
        ],
    }


def apply(files):
    template = files.get("Avatars/" + PREFAB)
    if not isinstance(template, dict):
        raise SystemExit("emitter: no template Avatars/%s" % PREFAB)
    template.setdefault("children", []).append(force_field(template["name"]))
    files.update(clips())
    files.update(materials())
