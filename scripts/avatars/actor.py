"""The actors' own content: what an Actor spawns, shows and drops, and the looks the battle world lends it.

- The markers above the head (guard, linked enemy, warning), the player's level-up effect, the head-shot
  kill effect and the life-siphon effect: small pooled particle effects; those tied to an effect point
  carry an EffectHandler naming it and their life.
- The wormhole a kill may leave: a pooled prop with its PropWormhole.
- The pick-ups of a death: the coin ("Props/Prop_01", PropHandler), one equipment pick-up for every part
  and quality of the equipment table ("Effects/RawArts/common/effects_prop_<part>_<quality + 1>",
  PropEquipHandler) and the material pick-up (PropItemHandler): each a small solid body thrown at death.
- The battle world's four looks: the transparent, camouflage, frozen and hologram materials.
- The player's body renderers carry two more material slots after their own, the shield glow (slot 1)
  and the invincibility glow (slot 2), each with the float "_Glow".
- Small graphs for tests of the actors' AI runners (a behaviour tree and a state machine that wait);
  the battle's own graphs come with the enemy AI.

    apply(files)    adds the content to the generated files (in place); the equipment pick-ups follow the
                    equipment table (assets/Datas/RoleEquipInfo.json)
"""

import json
import os

ASSETS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "assets")

EFFECT_MATERIAL = "Effects/RawArts/common/Materials/effects_common"
PICKUP_MATERIAL = "Effects/RawArts/common/Materials/effects_pickup"
GLOW_MATERIALS = ["Avatars/Materials/PlayerShieldGlow", "Avatars/Materials/PlayerInvincibleGlow"]

# (resource path, seconds the particles live, looping, effect point or None, handler life)
EFFECTS = [
    ("Effects/RawArts/common/effects_Sentry", 1.0, True, None, None),
    ("Effects/RawArts/common/effects_Boss1", 1.0, True, None, None),
    ("Effects/RawArts/common/effects_Warning", 0.5, True, None, None),
    ("Effects/RawArts/common/effects_level", 1.5, False, "ef_00", 2),
    ("Effects/RawArts/Weapon/Impact/effects_HeadShot", 1.0, False, None, None),
    ("Effects/RawArts/Skill/effects_skill_136", 1.0, False, "ef_00", 1.5),
]

WORMHOLE = "Effects/RawArts/Skill/effects_skill_117"

# The world's looks: (resource path, shader, colour)
LOOKS = [
    ("Avatars/TransparentMat", "Transparent/Diffuse", [1, 1, 1, 0.25]),
    ("Effects/RawArts/Textures/wuti/Materials/101_camouflage", "Transparent/Camouflage", [0.6, 0.7, 0.8, 0.2]),
    ("Effects/RawArts/Textures/wenli/Materials/Skill_1087", "Transparent/Frozen", [0.6, 0.85, 1, 0.6]),
    ("Effects/RawArts/Textures/wenli/Materials/Hologram", "Transparent/Hologram", [0.3, 0.9, 1, 0.5]),
]

PART_NAMES = ["helmet", "armor", "accessory", "dna"]
COIN = "Props/Prop_01"
MATERIAL_PICKUP = "Effects/RawArts/common/effects_prop_material_02"

TEST_GRAPHS = {
    "Graphs/Test/ActorWaitTree": {"kind": "BehaviourTree", "repeat": True,
                                  "root": {"type": "Wait", "settings": {"seconds": 1}}},
    "Graphs/Test/ActorWaitMachine": {"kind": "StateMachine", "start": "Idle",
                                     "states": [{"name": "Idle",
                                                 "actions": [{"type": "Wait", "settings": {"seconds": 1}}]}]},
}


def _name(path):
    return path.rsplit("/", 1)[-1]


def effect(path, lifetime, loop, point, life):
    components = [
        {"type": "ParticleSystem", "duration": lifetime, "loop": loop, "playOnAwake": True,
         "startLifetime": lifetime, "maxParticles": 16, "emission": {"enabled": True, "rateOverTime": 12}},
        {"type": "ParticleSystemRenderer", "material": EFFECT_MATERIAL, "boundsSize": 1},
    ]
    if point is not None:
        components.append({"type": "EffectHandler", "EP": point, "Life": life})
    return {"name": _name(path), "components": components}


def wormhole():
    return {"name": _name(WORMHOLE), "components": [
        {"type": "ParticleSystem", "duration": 1, "loop": True, "playOnAwake": True, "startLifetime": 1,
         "maxParticles": 32, "emission": {"enabled": True, "rateOverTime": 24}},
        {"type": "ParticleSystemRenderer", "material": EFFECT_MATERIAL, "boundsSize": 2},
        {"type": "PropWormhole", "WormholeRadius": 1, "WormholeDamageInterval": 0.2, "WormholeDuration": 3,
         "WormholeForce": 200, "WormholeDamage": 10, "WormholeDamageRadius": 1, "IsIgnoreYForce": False},
    ]}


def pickup(path, handler, size=0.2):
    """A pick-up thrown at death: a small solid ball with gravity and the handler that arms it."""
    return {"name": _name(path), "layer": "Default", "components": [
        {"type": "SphereCollider", "radius": size / 2},
        {"type": "RigidBody", "mass": 0.2, "drag": 0.5, "angularDrag": 0.5, "useGravity": True,
         "isKinematic": False},
        {"type": "MeshRenderer", "mesh": "Pickup", "material": PICKUP_MATERIAL,
         "bounds": {"center": [0, 0, 0], "size": [size, size, size]}},
        {"type": handler},
    ]}


def equip_pickup_paths(equips):
    """The pick-up path of every part and quality the equipment table has, in part and quality order."""
    kinds = sorted({(int(e.get("Type", 0)), int(e.get("Quality", 0))) for e in equips})
    paths = []
    for part, quality in kinds:
        if not 0 <= part < len(PART_NAMES):
            raise SystemExit("Datas/RoleEquipInfo: part %d has no pick-up name" % part)
        paths.append("Effects/RawArts/common/effects_prop_%s_%02d" % (PART_NAMES[part], quality + 1))
    return paths


def _renderers(tree):
    for component in tree.get("components", []):
        if component["type"] in ("MeshRenderer", "SkinnedMeshRenderer"):
            yield component
    for child in tree.get("children", []):
        yield from _renderers(child)


def add_glow_slots(template):
    """The player's body renderers (those with the body material) get the two glow slots after it."""
    body = "Avatars/Materials/" + template["name"]
    found = 0
    for renderer in _renderers(template):
        if renderer.get("material") == body:
            del renderer["material"]
            renderer["materials"] = [body] + GLOW_MATERIALS
            found += 1
    if not found:
        raise SystemExit("%s: no body renderer for the glow slots" % template["name"])


def apply(files):
    with open(os.path.join(ASSETS, "Datas", "RoleEquipInfo.json"), encoding="utf-8") as f:
        equips = json.load(f)
    for path, lifetime, loop, point, life in EFFECTS:
        files[path] = effect(path, lifetime, loop, point, life)
    files[WORMHOLE] = wormhole()
    files[EFFECT_MATERIAL] = {"shader": "Particles/Additive", "colors": {"_TintColor": [1, 0.85, 0.4, 1]},
                              "textures": {"_MainTex": "Effects/RawArts/Textures/particle"}}
    files[PICKUP_MATERIAL] = {"shader": "Standard", "colors": {"_Color": [1, 0.8, 0.2, 1]},
                              "floats": {"_Glossiness": 0.6}}
    files[COIN] = pickup(COIN, "PropHandler")
    for path in equip_pickup_paths(equips):
        files[path] = pickup(path, "PropEquipHandler", 0.3)
    files[MATERIAL_PICKUP] = pickup(MATERIAL_PICKUP, "PropItemHandler", 0.25)
    for path, shader, colour in LOOKS:
        files[path] = {"shader": shader, "colors": {"_Color": colour}}
    for path in GLOW_MATERIALS:
        files[path] = {"shader": "Standard", "colors": {"_Color": [0.4, 0.8, 1, 0.5]}, "floats": {"_Glow": 0}}
    for path, content in files.items():
        if path.startswith("Avatars/Player") and path.count("/") == 1:
            add_glow_slots(content)
    files.update(TEST_GRAPHS)
    return files
