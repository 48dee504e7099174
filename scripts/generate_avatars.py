#!/usr/bin/env python3
"""Writes the battle characters' content from the actor table.

For every record of assets/Datas/Actors.json it writes the character template assets/Avatars/<Prefab>.json
(capsule, rigid body, animator, rig with the humanoid bones, the virtual head, the eight effect points, the
turning fire base of vehicles and turrets, renderers with their materials, and the components Actor,
CharacterMotor, CharacterHealth and CharacterEffects). It also writes what those templates name: one animator
controller per body kind (assets/Avatars/Controllers/), the body materials (assets/Avatars/Materials/), the
rotor clips of the flying kinds (assets/Avatars/Clips/), the character effect templates with their material
(assets/Effects/RawArts/Character/), and the motor test scene (assets/Scenes/ActorTest.json).

The output depends on the table and this file only, so running it twice gives the same bytes.

    scripts/generate_avatars.py            write every file
    scripts/generate_avatars.py --check    write nothing; exit 1 naming each file that is missing or differs

Body kinds. A record's kind comes from KIND_BY_PREFAB, else from the record (a helicopter, a drone, a boss,
else a soldier). A kind fixes the rig, the controller and the gait speeds; SCALE_BY_PREFAB sizes a body, and
the motor's animation speed multiplier is the record's Speed over the kind's run speed, so a faster record
runs faster on the same controller.
"""

import json
import math
import os
import sys

from avatars import actor
from avatars import ai
from avatars import arms
from avatars import body
from avatars import cover
from avatars import emitter
from avatars import graphs
from avatars import guns
from avatars import helicopter
from avatars import ik
from avatars import player
from avatars import throw
from avatars import tools
from avatars import weapons
from avatars.values import cond, go, r, vec

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")

# --- body kinds ---------------------------------------------------------------------------------------------

# walk, run, sprint and crouch-walk root-motion speeds at animation speed 1 (units per second), the roll's,
# and whether the rig is humanoid (feet that step), flies (rotors), or carries a turning fire base.
KINDS = {
    "Soldier": dict(rig="Humanoid", walk=1.5, run=3.5, sprint=5.5, crouch=1.1, roll=5.0, fireBase=False,
                    metal=False, canSprint=True),
    "Zombie": dict(rig="Humanoid", walk=1.0, run=2.5, sprint=3.5, crouch=0.8, roll=4.0, fireBase=False,
                   metal=False, canSprint=True),
    "Boss": dict(rig="Humanoid", walk=1.3, run=3.0, sprint=4.5, crouch=1.0, roll=4.5, fireBase=False,
                 metal=False, canSprint=True),
    "Mech": dict(rig="Humanoid", walk=1.0, run=2.0, sprint=2.0, crouch=0.8, roll=3.0, fireBase=True,
                 metal=True, canSprint=False),
    "Drone": dict(rig="Drone", walk=0.0, run=0.0, sprint=0.0, crouch=0.0, roll=5.0, fireBase=True,
                  metal=True, canSprint=True),
    "Helicopter": dict(rig="Helicopter", walk=0.0, run=0.0, sprint=0.0, crouch=0.0, roll=0.0, fireBase=True,
                       metal=True, canSprint=False),
}

KIND_BY_PREFAB = {
    "Enemy_Zombie": "Zombie",
    "Enemy_Zombie_Bomber": "Zombie",
    "Enemy_Zombie_Brute": "Zombie",
    "Boss_ZombieKing": "Zombie",
    "Boss_Mech": "Mech",
    "Boss_Commander": "Boss",
}

SCALE_BY_PREFAB = {
    "Enemy_Zombie_Brute": 1.35,
    "Enemy_Captain": 1.1,
    "Boss_ZombieKing": 1.5,
    "Boss_Commander": 1.2,
    "Boss_Mech": 1.8,
}

# Body colours by side and kind (the materials' "_Color").
COLOURS = {
    "Player": [0.20, 0.45, 0.85, 1.0],
    "Friend": [0.25, 0.60, 0.35, 1.0],
    "Soldier": [0.55, 0.30, 0.25, 1.0],
    "Zombie": [0.45, 0.55, 0.35, 1.0],
    "Boss": [0.60, 0.15, 0.15, 1.0],
    "Mech": [0.40, 0.40, 0.45, 1.0],
    "Drone": [0.30, 0.30, 0.35, 1.0],
    "Helicopter": [0.25, 0.30, 0.25, 1.0],
}

SIDE_PLAYER = 1
SIDE_ENEMY = 3
CHARACTER_LAYER = "Character"
FREEZE_ROTATION = 16 | 32 | 64
FREEZE_POSITION_Y = 4

EFFECT_POINTS = ["ef_00", "ef_01", "ef_02", "Weapon_R", "Weapon_L", "Grenade_R", "Grenade_L", "fire_00"]

# --- animator parameters ------------------------------------------------------------------------------------

# Every parameter the motor sets, with its kind; the motor resolves them once per controller and reports a
# missing one. Listed in the order of the motor's parameter table, then the hit, jump, fall, roll and life
# parameters, then the cover and weapon ones (their states come with the cover and weapon work).
PARAMETERS = [
    ("IsDead", "Bool"), ("ImmediateIdle", "Trigger"), ("ImmediateAim", "Trigger"),
    ("Speed", "Float", 1.0), ("AimSpeed", "Float", 1.0), ("AimRotation", "Float"),
    ("SmoothRotation", "Float"), ("Rotation", "Float"), ("IsMirrored", "Bool"), ("MovementSpeed", "Float"),
    ("MovementX", "Float"), ("MovementZ", "Float"), ("IsFalling", "Bool"), ("IsGrounded", "Bool", True),
    ("IsWeaponReady", "Bool"), ("GunType", "Int"), ("MeleeType", "Int"), ("WeaponType", "Float"),
    ("WeaponSubId", "Float"), ("IsTool", "Bool"), ("IsBlocking", "Bool"), ("Body", "Int"),
    ("BodyValue", "Float"),
] + [("BodyValue%d" % i, "Float") for i in range(9)] + [
    ("GunVariant", "Float"), ("Tool", "Float"), ("IdleToAim", "Float"), ("IsUsingWeapon", "Bool"),
    ("IsAlternateUse", "Bool"), ("IsInCover", "Bool"), ("IsInLowCover", "Bool"), ("IsInTallLeftCover", "Bool"),
    ("IsInTallCoverBack", "Bool"), ("CoverDirection", "Float"), ("CoverHeight", "Float"),
    ("ThrowAngle", "Float"), ("ClimbHeight", "Float"), ("IsVault", "Bool"), ("CrouchToStand", "Float", 1.0),
    ("HasGrenade", "Bool"), ("Shutdown", "Bool"),
    # hit reaction, jump, fall, roll, life
    ("GetHit", "Trigger"), ("CancelGetHit", "Trigger"), ("GetHitAngle", "Float"), ("GetHitType", "Int"),
    ("GetHitMove", "Float"), ("Jump", "Trigger"), ("JumpSpeed", "Float"), ("Fall", "Trigger"),
    ("Roll", "Trigger"), ("Resurrect", "Trigger"),
    # cover and weapons
    ("SuccessfulBlock", "Trigger"), ("EndMelee", "Trigger"), ("Hit", "Trigger"), ("ComboHit", "Trigger"),
    ("Equip", "Trigger"), ("Unequip", "Trigger"), ("IsFiring", "Trigger"), ("ShootType", "Float"),
    ("Pump", "Trigger"), ("LoadMagazine", "Trigger"), ("LoadBullet", "Trigger"),
    ("InterruptLoad", "Trigger"), ("ThrowGrenade", "Trigger"), ("TakeGrenade", "Trigger"),
    ("CornerAim", "Trigger"), ("CoverOffsetDirection", "Int"), ("ReloadSpeed", "Float", 1.0),
]

# The motor's state behaviours (CharacterMotor.h).
ROLL_BEHAVIOUR = "CharacterRoll"
HIT_BEHAVIOUR = "CharacterHitReaction"
JUMP_BEHAVIOUR = "CharacterJump"
RESURRECT_BEHAVIOUR = "CharacterResurrect"

# --- small helpers ------------------------------------------------------------------------------------------






def scaled(values, s):
    return [r(v * s) for v in values]


def dump(value):
    """JSON with one-line lists of numbers and short objects, so the files read and diff well."""
    return _dump(value, 0) + "\n"


def _inline(value):
    return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))


def _dump(value, depth):
    pad = " " * depth
    inner = " " * (depth + 1)
    if isinstance(value, dict):
        if not value:
            return "{}"
        text = _inline(value)
        if len(text) + depth <= 110 and all(not isinstance(v, (dict, list)) or _flat(v) for v in value.values()):
            return text
        items = [inner + json.dumps(k, ensure_ascii=False) + ": " + _dump(v, depth + 1) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if not value:
            return "[]"
        text = _inline(value)
        if all(not isinstance(v, (dict, list)) for v in value) and len(text) + depth <= 110:
            return text
        if len(text) + depth <= 110 and all(_flat(v) for v in value):
            return text
        return "[\n" + ",\n".join(inner + _dump(v, depth + 1) for v in value) + "\n" + pad + "]"
    return _inline(value)


def _flat(value):
    if isinstance(value, dict):
        return all(not isinstance(v, (dict, list)) or (isinstance(v, list) and _flat(v)) for v in value.values())
    if isinstance(value, list):
        return all(not isinstance(v, (dict, list)) for v in value)
    return True


def node(name, position=None, rotation=None, scale=None, components=None, children=None, layer=None):
    n = {"name": name}
    if layer is not None:
        n["layer"] = layer
    if position is not None:
        n["position"] = position
    if rotation is not None:
        n["rotation"] = rotation
    if scale is not None:
        n["scale"] = scale
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


# --- materials, clips, effects ------------------------------------------------------------------------------

EFFECT_FOLDER = "Effects/RawArts/Character"
EFFECT_MATERIAL = EFFECT_FOLDER + "/Materials/effects_character"

# Effect templates CharacterEffects names: (field, file, seconds the particles live, attach point or None,
# handler life). A state effect stays until the character leaves the state (handler life 0).
EFFECTS = [
    ("Step", "effects_step", 0.4, None, None),
    ("Land", "effects_land", 0.8, None, None),
    ("Death", "effects_death", 1.5, None, None),
    ("Resurrection", "effects_resurrection", 1.5, None, None),
    ("Jump", "effects_jump", 0.6, None, None),
    ("Hurt", "effects_hurt", 0.5, None, None),
    ("Block", "effects_block", 0.4, None, None),
    ("Hit", "effects_hit", 0.4, None, None),
    ("BigHit", "effects_bighit", 0.8, None, None),
    ("Teleport", "effects_teleport", 1.0, None, None),
    ("Shutdown", "effects_shutdown", 1.0, "ef_02", 0),
    ("Madness", "effects_madness", 1.0, "ef_00", 0),
]
RECHARGES = [("effects_recharge_01", 1.0, "ef_00", 0), ("effects_recharge_02", 1.0, "ef_00", 0)]
BIG_DAMAGE_THRESHOLD = 100


def effect_template(name, lifetime, point, life):
    components = [
        {"type": "ParticleSystem", "duration": r(lifetime), "loop": point is not None, "playOnAwake": True,
         "startLifetime": r(lifetime), "maxParticles": 32, "emission": {"enabled": True, "rateOverTime": 20}},
        {"type": "ParticleSystemRenderer", "material": EFFECT_MATERIAL, "boundsSize": 1},
    ]
    if point is not None:
        components.append({"type": "EffectHandler", "EP": point, "Life": r(life)})
    return node(name, components=components)


def effect_files():
    files = {}
    files[EFFECT_MATERIAL] = {"shader": "Particles/Additive", "colors": {"_TintColor": [1, 0.9, 0.6, 1]},
                              "textures": {"_MainTex": "Effects/RawArts/Textures/particle"}}
    for _, name, lifetime, point, life in EFFECTS:
        files[EFFECT_FOLDER + "/" + name] = effect_template(name, lifetime, point, life)
    for name, lifetime, point, life in RECHARGES:
        files[EFFECT_FOLDER + "/" + name] = effect_template(name, lifetime, point, life)
    return files


def effects_component():
    c = {"type": "CharacterEffects"}
    for field, name, _, _, _ in EFFECTS:
        c[field] = EFFECT_FOLDER + "/" + name
    c["Recharges"] = [EFFECT_FOLDER + "/" + name for name, _, _, _ in RECHARGES]
    c["BigDamageThreshold"] = BIG_DAMAGE_THRESHOLD
    return c


def rotor_clip(name, path_axis_pairs, period):
    curves = []
    rate = 360.0 / period
    for path, axis in path_axis_pairs:
        curves.append({"path": path, "property": "localEulerAngles." + axis,
                       "keys": [{"time": 0, "value": 0, "inTangent": r(rate), "outTangent": r(rate)},
                                {"time": r(period), "value": 360, "inTangent": r(rate), "outTangent": r(rate)}]})
    return {"name": name, "length": r(period), "wrapMode": "Loop", "curves": curves}


# --- rigs ---------------------------------------------------------------------------------------------------

# The humanoid rig at scale 1: local positions of the bones. The feet rest 0.05 above the root, so they stay
# under the motor's feet level (0.14) up to a scale of 2, and a step lifts a foot 0.3 (above the raise
# level of 0.19 from a scale of 0.5).
HIPS_Y = 1.0
UPPER_LEG = 0.45
LOWER_LEG = 0.45
FOOT_REST_Y = HIPS_Y - 0.05 - UPPER_LEG - LOWER_LEG
FOOT_LIFT = 0.3


def humanoid_rig(prefab, s, kind):
    """The armature (scaled by s) and what hangs on it; returns (armature node, bone paths)."""
    arm = "Armature"
    hips = arm + "/Hips"
    spine = hips + "/Spine"
    chest = spine + "/Chest"
    neck = chest + "/Neck"
    head = neck + "/Head"
    bones = {"Hips": hips, "Spine": spine, "Chest": chest, "Neck": neck, "Head": head}

    def arm_chain(side, sign):
        shoulder = chest + "/%sShoulder" % side
        upper = shoulder + "/%sUpperArm" % side
        lower = upper + "/%sLowerArm" % side
        hand = lower + "/%sHand" % side
        bones.update({side + "Shoulder": shoulder, side + "UpperArm": upper, side + "LowerArm": lower,
                      side + "Hand": hand})
        hand_children = []
        if not KINDS[kind]["fireBase"]:
            hand_children.append(node("Weapon_" + side[0], position=vec(0, -0.08, 0.04)))
            hand_children.append(node("Grenade_" + side[0], position=vec(0, -0.06, -0.03)))
            if side == "Right":
                hand_children.append(node("fire_00", position=vec(0, -0.05, 0.5)))
        return node(side + "Shoulder", position=vec(sign * 0.08, 0.18, 0), children=[
            node(side + "UpperArm", position=vec(sign * 0.12, 0, 0), children=[
                node(side + "LowerArm", position=vec(0, -0.28, 0), children=[
                    node(side + "Hand", position=vec(0, -0.26, 0), children=hand_children)])])])

    def leg_chain(side, sign):
        upper = hips + "/%sUpperLeg" % side
        lower = upper + "/%sLowerLeg" % side
        foot = lower + "/%sFoot" % side
        bones.update({side + "UpperLeg": upper, side + "LowerLeg": lower, side + "Foot": foot})
        return node(side + "UpperLeg", position=vec(sign * 0.1, -0.05, 0), children=[
            node(side + "LowerLeg", position=vec(0, -UPPER_LEG, 0), children=[
                node(side + "Foot", position=vec(0, -LOWER_LEG, 0))])])

    chest_children = [arm_chain("Left", -1), arm_chain("Right", 1),
                      node("Neck", position=vec(0, 0.22, 0), children=[
                          node("Head", position=vec(0, 0.1, 0), components=[
                              {"type": "MeshRenderer", "mesh": "Humanoid_Head",
                               "material": "Avatars/Materials/" + prefab,
                               "bounds": {"center": vec(0, 0.1, 0), "size": vec(0.3, 0.3, 0.3)}}],
                              children=[node("ef_02", position=vec(0, 0.5, 0))])])]
    if KINDS[kind]["fireBase"]:
        chest_children.append(turret(prefab, [0, 0.3, 0], mount=0.5, reach=1.2))
    body_mesh = node("Mesh_Body", components=[
        {"type": "SkinnedMeshRenderer", "mesh": "Humanoid_Body", "material": "Avatars/Materials/" + prefab,
         "rootBone": prefab + "/" + hips, "bounds": {"center": vec(0, 0.9, 0), "size": vec(0.8, 1.9, 0.5)}}])
    armature = node(arm, scale=vec(s, s, s), children=[
        node("Hips", position=vec(0, HIPS_Y, 0), children=[
            node("Spine", position=vec(0, 0.12, 0), children=[
                node("ef_00", position=vec(0, 0.1, 0.1)),
                node("Chest", position=vec(0, 0.2, 0), children=chest_children)]),
            leg_chain("Left", -1), leg_chain("Right", 1)]),
        node("ef_01", position=vec(0, 0.02, 0)),
        body_mesh])
    return armature, bones


def turret(prefab, position, mount, reach):
    """The fire base that AI aiming turns about the vertical, with the guns, launchers and muzzle on it."""
    return node("Fire_Base", position=vec(*position), components=[
        {"type": "MeshRenderer", "mesh": "Turret", "material": "Avatars/Materials/" + prefab,
         "bounds": {"center": vec(0, 0, 0.3), "size": vec(0.6, 0.4, 1.2)}}], children=[
        node("Weapon_R", position=vec(mount, 0, 0.6)),
        node("Weapon_L", position=vec(-mount, 0, 0.6)),
        node("Grenade_R", position=vec(mount + 0.1, 0.25, 0)),
        node("Grenade_L", position=vec(-mount - 0.1, 0.25, 0)),
        node("fire_00", position=vec(0, 0.05, reach))])


def drone_rig(prefab, s):
    body = node("Body", position=vec(0, 1.3 * s, 0), children=[
        node("Mesh_Body", components=[
            {"type": "MeshRenderer", "mesh": "Drone_Body", "material": "Avatars/Materials/" + prefab,
             "bounds": {"center": vec(0, 0, 0), "size": scaled([1.0, 0.35, 0.8], s)}}]),
        node("Rotor_L", position=scaled([-0.4, 0.15, 0], s)),
        node("Rotor_R", position=scaled([0.4, 0.15, 0], s)),
        node("ef_00", position=vec(0, 0, 0)),
        node("ef_02", position=scaled([0, 0.6, 0], s)),
        turret(prefab, scaled([0, -0.2, 0.1], s), mount=r(0.12 * s), reach=r(0.45 * s))])
    return [body, node("ef_01", position=vec(0, 0.02, 0))]


def helicopter_rig(prefab, s):
    body = node("Body", position=vec(0, 1.6 * s, 0), children=[
        node("Mesh_Fuselage", components=[
            {"type": "MeshRenderer", "mesh": "Helicopter_Fuselage", "material": "Avatars/Materials/" + prefab,
             "bounds": {"center": vec(0, 0, -0.5), "size": scaled([2.2, 2.2, 8.0], s)}}]),
        node("MainRotor", position=scaled([0, 1.3, 0], s), components=[
            {"type": "MeshRenderer", "mesh": "Helicopter_Rotor", "material": "Avatars/Materials/" + prefab,
             "bounds": {"center": vec(0, 0, 0), "size": scaled([9.0, 0.2, 9.0], s)}}]),
        node("TailRotor", position=scaled([0.3, 0.5, -4.2], s)),
        node("ef_00", position=vec(0, 0, 0)),
        node("ef_02", position=scaled([0, 2.3, 0], s)),
        turret(prefab, scaled([0, -1.0, 2.2], s), mount=r(0.3 * s), reach=r(1.0 * s))])
    return [body, node("ef_01", position=vec(0, 0.02, 0))]


# --- character templates ------------------------------------------------------------------------------------


# Height of the virtual head (the eyes the aim and the sight checks start from) by rig, at scale 1.
HEAD_HEIGHT = {"Humanoid": 1.55, "Drone": 1.3, "Helicopter": 1.6}


def is_friend_prefab(prefab):
    """The player's side: the player, friendly soldiers and the support drone; enemies and bosses are named
    so."""
    return not (prefab.startswith("Enemy_") or prefab.startswith("Boss_"))


def kind_of(prefab, info):
    if prefab in KIND_BY_PREFAB:
        return KIND_BY_PREFAB[prefab]
    if info.get("IsHelicopter") or info.get("Type") == 2:
        return "Helicopter"
    if info.get("Type") == 1:
        return "Drone"
    if info.get("IsBoss"):
        return "Boss"
    return "Soldier"


def body_size(kind, s):
    """Capsule height, radius and the crouch height of a kind at scale s."""
    if kind == "Drone":
        return 1.6 * s, 0.4 * s, 1.2 * s
    if kind == "Helicopter":
        return 3.0 * s, 1.5 * s, 3.0 * s
    return 2.0 * s, (0.45 if kind == "Mech" else 0.35) * s, 1.5 * s


def motor_component(prefab, info, kind, s, height, crouch, is_player):
    k = KINDS[kind]
    flies = k["rig"] == "Helicopter"
    humanoid = k["rig"] == "Humanoid"
    base_run = k["run"] if k["run"] > 0 else 0
    speed = info.get("Speed", 0) / base_run if base_run > 0 else 1.0
    return {
        "type": "CharacterMotor",
        "Speed": r(speed, 3), "MoveMultiplier": 1, "MoveStairFactor": 0 if flies else 0.2, "AimSpeed": 1,
        "CanRun": True, "CanSprint": k["canSprint"], "GroundThreshold": 0.3, "FallThreshold": 2,
        "ObstacleDistance": 0.05, "Gravity": 10, "RecoilRecovery": 17, "IsFiringFromCamera": is_player,
        "ZoomErrorMultiplier": 0.75, "CrouchHeight": r(crouch), "AccelerationDamp": 1, "DeccelerationDamp": 3,
        "MaxSlope": 60, "DamageMultiplier": 1, "IsEquipped": True, "IsDualWielding": False,
        "useSphereDetectSlope": True, "IsCustomController": False, "IsIgnoreBodyRotation": False,
        "IsAvoiding": False, "IsInvisible": False, "PhysicalMaterial": 1 if k["metal"] else 0,
        "CoverSettings": {
            "CanUseTallCorners": True, "CanUseLowCorners": False, "ExitBack": 120, "LowCapsuleHeight": r(0.75 * s),
            "LowAimCapsuleHeight": r(1.25 * s), "LowRotationSpeed": 10, "TallRotationSpeed": 15,
            "EnterDistance": 0.15, "LeaveDistance": 0.25, "ClimbDistance": 0.5, "MinCrouchDistance": 0.2,
            "MaxCrouchDistance": 1.5, "PivotSideMargin": 0.5, "CornerAimTriggerDistance": 0.6,
            "TallSideEnterRadius": 0.15, "TallSideLeaveRadius": 0.05, "LeftTallCornerOffset": 0.2,
            "RightTallCornerOffset": 0.2, "LowSideEnterRadius": 0.3, "LowSideLeaveRadius": 0.2,
            "LeftLowCornerOffset": 0.4, "RightLowCornerOffset": 0.4, "DirectionChangeDelay": 0.25,
            "CornerOffset": [0.8, 0, 0],
            "Update": {"IdleNonCover": 10, "IdleCover": 2, "MovingNonCover": 0.5, "MovingCover": 0.1}},
        "AimSettings": {"MaxAimAngle": 60, "WalkError": 2.5, "RunError": 4, "SprintError": 6, "RotationSpeed": 4},
        "TurnSettings": {"StandingRotationSpeed": 5, "RunningRotationSpeed": 5, "MeleeIdleRotationSpeed": 7,
                         "MeleeAttackRotationSpeed": 10, "SprintingRotationSpeed": 20, "GrenadeRotationSpeed": 20},
        "HitResponseSettings": {"Wait": 0.5, "Strength": 20},
        "JumpSettings": {"Strength": 6, "Speed": 5, "CapsuleHeight": r(height / 2), "HeightDuration": 0.75,
                         "RotationSpeed": 50},
        "RollSettings": {"CapsuleHeight": r(height / 2), "RotationSpeed": 10},
        "ClimbSettings": {"CapsuleHeight": r(1.5 * s), "VerticalScale": 1, "HorizontalScale": 1.05, "Push": 0.5,
                          "PushOn": 0.6, "PushOff": 0.9, "CollisionOff": 0.3, "CollisionOn": 0.7},
        "VaultSettings": {"CapsuleHeight": r(1.5 * s), "VerticalScale": 1.3, "HorizontalScale": 1.4, "Push": 0,
                          "PushOn": 0, "PushOff": 1, "CollisionOff": 0.1, "CollisionOn": 0.7},
        "Grenade": {"MaxVelocity": 10, "Gravity": 12.5, "Step": 0.05, "StandingOrigin": scaled([0.33, 1.88, 0], s),
                    "CrouchOrigin": scaled([0.5, 1.43, 0], s), "DropOnHit": True},
        "ShoulderSettings": {"Standing": scaled([0, 1.4, 0], s), "Crouching": scaled([0, 0.9, 0], s)},
        "IK": {"Enabled": humanoid, "MinIterations": 2, "MaxIterations": 10, "Delay": 0},
    }


def character_template(info, prefab):
    kind = kind_of(prefab, info)
    k = KINDS[kind]
    s = SCALE_BY_PREFAB.get(prefab, 1.0)
    is_player = prefab.startswith("Player")
    is_friend = is_friend_prefab(prefab)
    height, radius, crouch = body_size(kind, s)
    constraints = FREEZE_ROTATION | (FREEZE_POSITION_Y if k["rig"] == "Helicopter" else 0)
    components = [
        {"type": "CapsuleCollider", "height": r(height), "radius": r(radius), "direction": 1,
         "center": vec(0, height / 2, 0),
         "material": {"dynamicFriction": 0, "staticFriction": 0, "bounciness": 0, "frictionCombine": 1,
                      "bounceCombine": 0}},
        {"type": "RigidBody", "mass": r(80 * s ** 3), "drag": 0, "angularDrag": 0.05, "useGravity": False,
         "isKinematic": False, "constraints": constraints},
    ]
    animator = {"type": "Animator", "controller": "Avatars/Controllers/" + kind, "applyRootMotion": True,
                "speed": 1, "cullingMode": 0, "updateMode": 0}
    if k["rig"] != "Humanoid" and s != 1.0:
        raise SystemExit("%s: the %s controller poses its body at scale 1 only" % (prefab, kind))
    children = [node("VirtualHead", position=vec(0, HEAD_HEIGHT[k["rig"]] * s, 0))]
    if k["rig"] == "Humanoid":
        armature, bones = humanoid_rig(prefab, s, kind)
        animator["bones"] = bones
        children.append(armature)
    elif k["rig"] == "Drone":
        children += drone_rig(prefab, s)
    else:
        children += helicopter_rig(prefab, s)
    components.append(animator)
    if k["rig"] != "Humanoid":
        clip = "Avatars/Clips/" + k["rig"] + "Rotors"
        components.append({"type": "Animation", "clips": [clip], "clip": clip, "playAutomatically": True})
    components += [
        {"type": "Actor", "IsSupportMadness": bool(info.get("IsBoss")), "MadnessDampPerSeconds": 0.03,
         "MadnessDamageRato": 3, "MadnessAttackPerUnit": 0.25, "MadnessSpeedPerUnit": 0.5,
         "ForceScale": r(info.get("ForceScale", 1)), "Side": SIDE_PLAYER if is_friend else SIDE_ENEMY,
         "IsAggressive": True, "IsIgnoreAvoid": k["rig"] != "Humanoid", "IsOnlyAvoidSameKind": False},
        motor_component(prefab, info, kind, s, height, crouch, is_player),
        {"type": "CharacterHealth", "Health": r(info.get("HP", 100)), "MaxHealth": r(info.get("HP", 100)),
         "Armor": r(info.get("Armor", 0)), "MaxArmor": r(info.get("Armor", 0)), "Regeneration": 0,
         "DamageMultiplier": 1, "IsTakingDamage": True, "IsRegisteringHits": True},
        effects_component(),
    ]
    template = node(prefab, layer=CHARACTER_LAYER, components=components, children=children)
    body.add_body(template, k["rig"] == "Humanoid", is_player, s)
    check_template(prefab, template, kind, s)
    return template, kind


def node_names(tree, names=None):
    names = [] if names is None else names
    names.append(tree["name"])
    for child in tree.get("children", []):
        node_names(child, names)
    return names


# The motor's feet level and the height a raised foot must pass, at scale 1 (it scales them with the body).
FEET_LEVEL = 0.14
FOOT_RAISED = FEET_LEVEL + 0.05


def check_template(prefab, template, kind, s):
    """What every template must hold; a broken table of this script stops it before anything is written."""
    names = node_names(template)
    missing = [p for p in EFFECT_POINTS + ["VirtualHead"] if names.count(p) != 1]
    if KINDS[kind]["fireBase"] and names.count("Fire_Base") != 1:
        missing.append("Fire_Base")
    if missing:
        raise SystemExit("%s: no single node %s" % (prefab, ", ".join(missing)))
    # A foot at rest stands under the feet level and a lifted one above the raise level (world heights,
    # the motor's levels are those of an unscaled root).
    if KINDS[kind]["rig"] == "Humanoid" and not (FOOT_REST_Y * s < FEET_LEVEL and
                                                  (FOOT_REST_Y + FOOT_LIFT) * s > FOOT_RAISED):
        raise SystemExit("%s: at scale %s the feet would not step" % (prefab, s))


def material(kind_colour):
    return {"shader": "Standard", "colors": {"_Color": kind_colour}, "floats": {"_Glossiness": 0.3}}


# --- animator controllers -----------------------------------------------------------------------------------






def rot(x=0, y=0, z=0):
    return {"rotation": vec(x, y, z)}


def humanoid_poses():
    """Poses of the base layer states over the humanoid bones (names of the humanoid rig)."""
    up = {"Hips": {"position": vec(0, HIPS_Y, 0), "rotation": vec(0, 0, 0)}}

    def crouched(lean=15):
        return {"Hips": {"position": vec(0, 0.7, 0), "rotation": vec(0, 0, 0)}, "Spine": rot(lean),
                "LeftUpperLeg": rot(-70), "RightUpperLeg": rot(-70), "LeftLowerLeg": rot(95),
                "RightLowerLeg": rot(95)}

    return {
        "Idle": dict(up, Spine=rot(0), Chest=rot(0), Head=rot(0)),
        "Walk": dict(up, Spine=rot(5), LeftUpperArm=rot(-10), RightUpperArm=rot(10)),
        "Run": dict(up, Spine=rot(12), LeftUpperArm=rot(-25), RightUpperArm=rot(25),
                    LeftLowerArm=rot(-60), RightLowerArm=rot(-60)),
        "Sprint": dict(up, Spine=rot(22), LeftUpperArm=rot(-40), RightUpperArm=rot(40),
                       LeftLowerArm=rot(-80), RightLowerArm=rot(-80)),
        "CrouchIdle": crouched(),
        "CrouchWalk": crouched(25),
        "TurnLeft45": dict(up, Spine=rot(0, -15, 0), Head=rot(0, -15, 0)),
        "TurnRight45": dict(up, Spine=rot(0, 15, 0), Head=rot(0, 15, 0)),
        "TurnLeft90": dict(up, Spine=rot(0, -30, 0), Head=rot(0, -25, 0)),
        "TurnRight90": dict(up, Spine=rot(0, 30, 0), Head=rot(0, 25, 0)),
        "Jump": dict({"Hips": {"position": vec(0, HIPS_Y, 0)}}, LeftUpperLeg=rot(-40), LeftLowerLeg=rot(60),
                     LeftUpperArm=rot(-60, 0, -30), RightUpperArm=rot(-60, 0, 30)),
        "Fall": dict(up, LeftUpperArm=rot(0, 0, -80), RightUpperArm=rot(0, 0, 80), LeftUpperLeg=rot(-20),
                     RightLowerLeg=rot(30)),
        "Land": crouched(30),
        "Roll": {"Hips": {"position": vec(0, 0.5, 0), "rotation": vec(60, 0, 0)}, "Spine": rot(40),
                 "LeftUpperLeg": rot(-100), "RightUpperLeg": rot(-100), "LeftLowerLeg": rot(120),
                 "RightLowerLeg": rot(120)},
        "GetHit": dict(up, Spine=rot(-15), Head=rot(-20), LeftUpperArm=rot(0, 0, -30),
                       RightUpperArm=rot(0, 0, 30)),
        "GetHitMove": dict(up, Spine=rot(-10, 10, 0), Head=rot(-15)),
        "Dead": {"Hips": {"position": vec(0, 0.15, -0.6), "rotation": vec(-85, 0, 0)}, "Spine": rot(0),
                 "Head": rot(0, 30, 0), "LeftUpperArm": rot(0, 0, -70), "RightUpperArm": rot(0, 0, 70)},
        "Resurrect": crouched(40),
        "StandUp": dict(up, Spine=rot(10)),
    }


def body_poses(kind, s):
    """Poses of the base layer states over the node "Body" of the flying kinds."""
    y = (1.3 if kind == "Drone" else 1.6) * s

    def body(dy=0.0, pitch=0.0, yaw=0.0, roll=0.0):
        return {"Body": {"position": vec(0, y + dy, 0), "rotation": vec(pitch, yaw, roll)}}

    low = -0.4 * s if kind == "Drone" else 0.0
    return {
        "Idle": body(), "Walk": body(pitch=6), "Run": body(pitch=12), "Sprint": body(pitch=18),
        "CrouchIdle": body(dy=low), "CrouchWalk": body(dy=low, pitch=8),
        "TurnLeft45": body(roll=-8), "TurnRight45": body(roll=8), "TurnLeft90": body(roll=-15),
        "TurnRight90": body(roll=15), "Jump": body(dy=0.2 * s, pitch=-5), "Fall": body(pitch=10, roll=5),
        "Land": body(dy=-0.1 * s), "Roll": body(roll=70), "GetHit": body(pitch=-12, roll=6),
        "GetHitMove": body(pitch=-6, roll=-6),
        "Dead": body(dy=-(y - 0.25 * s), pitch=20, roll=35), "Resurrect": body(dy=-0.5 * s),
        "StandUp": body(),
    }


def base_layer(kind):
    """The base layer: locomotion, crouch, turn steps, jump, fall, land, roll, hit reaction, death and
    resurrection. Every state but the looping ones ends on its own (length, exit time); the roll, the jump,
    the hit reaction and the resurrection end through the motor's state behaviours, on exit, so a cut
    short state ends its motor state too."""
    k = KINDS[kind]
    s = 1.0
    poses = humanoid_poses() if k["rig"] == "Humanoid" else body_poses(kind, s)
    # Root motion forward (units per second at speed 1). The flying kinds move by their actor's speed
    # without animation; only their roll carries them.
    walk, run, sprint, crouch, roll = k["walk"], k["run"], k["sprint"], k["crouch"], k["roll"]

    def state(name, length, loop=False, motion=0.0, tag=None, behaviours=None, events=None):
        st = {"name": name}
        if tag:
            st["tag"] = tag
        st["length"] = r(length)
        st["speedParameter"] = "Speed"
        st["loop"] = loop
        st["pose"] = poses[name]
        if motion:
            st["rootMotion"] = vec(0, 0, motion)
        if events:
            st["events"] = events
        if behaviours:
            st["behaviours"] = [{"type": b} for b in behaviours]
        st["transitions"] = []
        return st

    states = [
        state("Idle", 2.0, loop=True, tag="Idle"),
        state("Walk", 1.0, loop=True, motion=walk, tag="Move"),
        state("Run", 0.7, loop=True, motion=run, tag="Move"),
        state("Sprint", 0.6, loop=True, motion=sprint, tag="Move"),
        state("CrouchIdle", 2.0, loop=True, tag="Crouch"),
        state("CrouchWalk", 1.1, loop=True, motion=crouch, tag="Crouch"),
        state("TurnLeft45", 0.4, tag="Turn"),
        state("TurnRight45", 0.4, tag="Turn"),
        state("TurnLeft90", 0.6, tag="Turn"),
        state("TurnRight90", 0.6, tag="Turn"),
        state("Jump", 0.6, tag="Air", behaviours=[JUMP_BEHAVIOUR]),
        state("Fall", 1.0, loop=True, tag="Air"),
        state("Land", 0.35, tag="Land"),
        state("Roll", 0.8, motion=roll, tag="Roll", behaviours=[ROLL_BEHAVIOUR]),
        state("GetHit", 0.5, motion=-0.4 if k["rig"] == "Humanoid" else 0, tag="Hit", behaviours=[HIT_BEHAVIOUR]),
        state("GetHitMove", 0.45, motion=walk, tag="Hit", behaviours=[HIT_BEHAVIOUR]),
        state("Dead", 1.2, tag="Dead"),
        state("Resurrect", 1.5, tag="Dead", behaviours=[RESURRECT_BEHAVIOUR]),
        state("StandUp", 0.3, tag="Idle"),
    ]
    by = {st["name"]: st for st in states}

    moving = cond("MovementSpeed", "Greater", 0.1)
    stopped = cond("MovementSpeed", "Less", 0.05)
    crouching = cond("CrouchToStand", "Less", 0.5)
    standing = cond("CrouchToStand", "Greater", 0.5)

    def gait_from_stand():
        return [go("Sprint", [cond("MovementSpeed", "Greater", 1.5)], 0.2),
                go("Run", [cond("MovementSpeed", "Greater", 0.75)], 0.2),
                go("Walk", [moving], 0.2)]

    # What interrupts every living state, first match first: death, then the roll, the fall and the hit
    # reaction where the state allows them, then the immediate idle.
    def interrupts(roll_ok=True, fall_ok=True, hit_ok=True, idle_ok=True):
        t = [go("Dead", [cond("IsDead")], 0.2)]
        if roll_ok:
            t.append(go("Roll", [cond("Roll")], 0.1))
        if fall_ok:
            t.append(go("Fall", [cond("Fall")], 0.2))
            t.append(go("Jump", [cond("Jump")], 0.1))
        if hit_ok:
            t.append(go("GetHitMove", [cond("GetHit"), cond("GetHitType", "Equals", -1)], 0.1))
            t.append(go("GetHit", [cond("GetHit")], 0.1))
        if idle_ok:
            t.append(go("Idle", [cond("ImmediateIdle")], 0))
        return t

    by["Idle"]["transitions"] = interrupts() + [
        go("CrouchIdle", [crouching], 0.25)] + gait_from_stand() + [
        go("TurnLeft90", [cond("Rotation", "Less", -60)], 0.1),
        go("TurnRight90", [cond("Rotation", "Greater", 60)], 0.1),
        go("TurnLeft45", [cond("Rotation", "Less", -15)], 0.1),
        go("TurnRight45", [cond("Rotation", "Greater", 15)], 0.1)]
    by["Walk"]["transitions"] = interrupts() + [
        go("CrouchWalk", [crouching], 0.25), go("Idle", [stopped], 0.25),
        go("Sprint", [cond("MovementSpeed", "Greater", 1.5)], 0.25),
        go("Run", [cond("MovementSpeed", "Greater", 0.75)], 0.25)]
    # A fast gait that is slowing down stops at once rather than through each slower gait.
    slowing = cond("MovementSpeed", "Less", 0.2)
    by["Run"]["transitions"] = interrupts() + [
        go("CrouchWalk", [crouching], 0.25), go("Idle", [slowing], 0.25),
        go("Walk", [cond("MovementSpeed", "Less", 0.65)], 0.25),
        go("Sprint", [cond("MovementSpeed", "Greater", 1.5)], 0.25)]
    by["Sprint"]["transitions"] = interrupts() + [
        go("CrouchWalk", [crouching], 0.25), go("Idle", [slowing], 0.3),
        go("Walk", [cond("MovementSpeed", "Less", 0.65)], 0.25),
        go("Run", [cond("MovementSpeed", "Less", 1.3)], 0.25)]
    by["CrouchIdle"]["transitions"] = interrupts() + [
        go("Idle", [standing], 0.25), go("CrouchWalk", [moving], 0.2)]
    by["CrouchWalk"]["transitions"] = interrupts() + [
        go("Walk", [standing], 0.25), go("CrouchIdle", [stopped], 0.2)]
    for name in ("TurnLeft45", "TurnRight45", "TurnLeft90", "TurnRight90"):
        by[name]["transitions"] = interrupts() + [
            go("CrouchIdle", [crouching], 0.2)] + gait_from_stand() + [go("Idle", None, 0.15, exit_time=1)]
    # A jump ends on the ground or in a fall; a fall ends on the ground.
    by["Jump"]["transitions"] = interrupts(roll_ok=False, fall_ok=False, hit_ok=False) + [
        go("Fall", [cond("Fall")], 0.2), go("Land", [cond("IsGrounded")], 0.1, exit_time=0.5),
        go("Fall", None, 0.2, exit_time=1)]
    # A hit in the air plays after the landing; the fall drops any jump wish it meets.
    by["Fall"]["transitions"] = interrupts(roll_ok=False, fall_ok=False, hit_ok=False) + [
        go("Land", [cond("IsGrounded")], 0.1), go("Fall", [cond("Fall")], 0)]
    by["Land"]["transitions"] = interrupts(fall_ok=False) + [
        go("Fall", [cond("Fall")], 0.2)] + [
        go(g["to"], g["conditions"], 0.2, exit_time=0.6) for g in gait_from_stand()] + [
        go("CrouchIdle", [crouching], 0.2, exit_time=1), go("Idle", None, 0.2, exit_time=1)]
    # The roll plays out: only death cuts it.
    by["Roll"]["transitions"] = interrupts(roll_ok=False, fall_ok=False, hit_ok=False, idle_ok=False) + [
        go("Fall", [cond("Fall")], 0.2, exit_time=0.9), go("Idle", None, 0.15, exit_time=1)]
    for name in ("GetHit", "GetHitMove"):
        by[name]["transitions"] = interrupts(hit_ok=False) + [
            go("Idle", [cond("CancelGetHit")], 0.1), go("Idle", None, 0.15, exit_time=1)]
    # Dead: back to life by the resurrection animation, or at once when healed; the triggers a dead body
    # gets (hits, rolls, falls) are consumed here so none plays after it lives again.
    by["Dead"]["transitions"] = [
        go("Resurrect", [cond("Resurrect")], 0.2), go("Idle", [cond("IsDead", "IfNot")], 0.3)] + [
        go("Dead", [cond(t)], 0) for t in ("GetHit", "CancelGetHit", "Roll", "Fall", "Jump", "ImmediateIdle")]
    # The resurrection cannot fall back into death: the motor comes alive on its exit, and the stand-up
    # that follows lets the motor's next parameters through before the idle state reads them.
    by["Resurrect"]["transitions"] = [go("StandUp", None, 0.1, exit_time=1)]
    by["StandUp"]["transitions"] = [go("Idle", None, 0.1, exit_time=1)]
    return {"name": "Base", "weight": 1, "ikPass": k["rig"] == "Humanoid", "defaultState": "Idle",
            "states": states}


def gun_layer():
    """The layer of the upper body's weapon states: filled by the weapon work (aim, fire, reload, equip)."""
    return {"name": "Gun", "weight": 1, "defaultState": "None",
            "states": [{"name": "None", "length": 1, "loop": True}]}


def feet_layer():
    """The gait of the feet: while the character moves on the ground the feet lift in turn, and each foot
    that comes down is a footstep for the motor (which watches the feet's heights). The step rate follows
    "MovementSpeed": about two steps a second walking, three running."""
    def step(name, foot):
        return {"name": name, "length": 0.3, "speed": 2, "speedParameter": "MovementSpeed",
                "pose": {foot: {"position": vec(0, -LOWER_LEG + FOOT_LIFT, 0.1)}},
                "transitions": []}

    grounded_moving = [cond("IsDead", "IfNot"), cond("IsGrounded"), cond("MovementSpeed", "Greater", 0.1)]
    stop = [go("Planted", [cond("IsDead")], 0.1), go("Planted", [cond("IsGrounded", "IfNot")], 0.1),
            go("Planted", [cond("MovementSpeed", "Less", 0.05)], 0.15)]
    left, right = step("LeftStep", "LeftFoot"), step("RightStep", "RightFoot")
    left["transitions"] = stop + [go("RightStep", None, 0.2, exit_time=1)]
    right["transitions"] = stop + [go("LeftStep", None, 0.2, exit_time=1)]
    planted = {"name": "Planted", "length": 1, "loop": True,
               "transitions": [go("LeftStep", grounded_moving, 0.12)]}
    return {"name": "Feet", "weight": 1, "defaultState": "Planted", "states": [planted, left, right]}


def controller(kind):
    params = []
    for p in PARAMETERS:
        entry = {"name": p[0], "type": p[1]}
        if len(p) > 2:
            entry["default"] = p[2]
        params.append(entry)
    layers = [base_layer(kind), gun_layer()]
    if KINDS[kind]["rig"] == "Humanoid":
        layers.append(feet_layer())
    return {"parameters": params, "layers": layers}


# --- the motor test scene -----------------------------------------------------------------------------------

SLOPES = [20, 30, 45, 70]
SLOPE_X = {20: -24, 30: -16, 45: -8, 70: 0}
SLOPE_START_Z = 5.0
SLOPE_HEIGHT = 2.5
RAMP_WIDTH = 6.0
RAMP_THICKNESS = 1.0
RAMP_BURIED = 1.0
STEP_X, STEP_Z, STEP_HEIGHT = 8.0, 8.0, 0.2
LEDGE_X, LEDGE_Z, LEDGE_HEIGHT, LEDGE_SIZE = 18.0, 10.0, 4.0, 8.0


def box(name, center, size, rotation=None, layer="Ground"):
    return node(name, layer=layer, position=[r(c) for c in center], rotation=rotation,
                components=[{"type": "BoxCollider", "size": [r(v) for v in size]}])


def ramp(angle):
    """A ramp rising at angle degrees toward +Z from the ground line z = SLOPE_START_Z to SLOPE_HEIGHT,
    its lower end buried, and the plateau it leads onto."""
    x = SLOPE_X[angle]
    t = math.radians(angle)
    slope_length = SLOPE_HEIGHT / math.sin(t)
    length = slope_length + RAMP_BURIED
    up = (0.0, math.cos(t), -math.sin(t))
    fwd = (0.0, math.sin(t), math.cos(t))
    s0 = -length / 2 + RAMP_BURIED  # where the top face meets the ground
    ground_point = (x, 0.0, SLOPE_START_Z)
    center = [ground_point[i] - up[i] * RAMP_THICKNESS / 2 - fwd[i] * s0 for i in range(3)]
    top_z = SLOPE_START_Z + SLOPE_HEIGHT / math.tan(t)
    plateau = box("Plateau%d" % angle, [x, SLOPE_HEIGHT / 2, top_z + 3], [RAMP_WIDTH, SLOPE_HEIGHT, 6])
    return [box("Slope%d" % angle, center, [RAMP_WIDTH, RAMP_THICKNESS, length], rotation=vec(-angle, 0, 0)),
            plateau]


def marker(name, position, yaw=0):
    return node(name, position=[r(v) for v in position], rotation=vec(0, yaw, 0))


def test_scene():
    geometry = [box("Ground", [0, -0.5, 0], [80, 1, 80])]
    for angle in SLOPES:
        geometry += ramp(angle)
    geometry.append(box("Step02", [STEP_X, STEP_HEIGHT / 2, STEP_Z], [4, STEP_HEIGHT, 4]))
    geometry.append(box("Ledge4", [LEDGE_X, LEDGE_HEIGHT / 2, LEDGE_Z], [LEDGE_SIZE, LEDGE_HEIGHT, LEDGE_SIZE]))
    spawns = [marker("Flat", [30, 0, -30])]
    for angle in SLOPES:
        spawns.append(marker("Slope%d" % angle, [SLOPE_X[angle], 0, SLOPE_START_Z - 3]))
    spawns.append(marker("Step", [STEP_X, 0, STEP_Z - 5]))
    # On the ledge, 2 m from its south edge, facing the drop.
    spawns.append(marker("LedgeTop", [LEDGE_X, LEDGE_HEIGHT, LEDGE_Z - LEDGE_SIZE / 2 + 2], yaw=180))
    # A row of places on the flat for crowds (benchmarks, the content test).
    for i in range(30):
        spawns.append(marker("Crowd%02d" % i, [-18 + (i % 10) * 4, 0, -30 + (i // 10) * 5]))
    return {
        "name": "ActorTest",
        "nodes": [
            node("Level", children=geometry),
            node("NavMesh", components=[{"type": "NavMeshSurface", "agentRadius": 0.4, "agentHeight": 2,
                                         "agentMaxClimb": 0.4, "agentMaxSlope": 50}]),
            node("Spawns", children=spawns),
            node("MainCamera", position=vec(0, 30, -45), rotation=vec(35, 0, 0),
                 components=[{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 200}]),
            node("Light", position=vec(0, 20, 0), rotation=vec(50, -30, 0),
                 components=[{"type": "Light", "lightType": 1, "intensity": 1}]),
        ],
    }


# --- writing ------------------------------------------------------------------------------------------------


def all_files():
    with open(os.path.join(ASSETS, "Datas", "Actors.json"), encoding="utf-8") as f:
        actors = json.load(f)
    files = {}
    kinds = []
    for key, info in actors.items():
        prefab = info.get("Prefab", "")
        if not prefab:
            raise SystemExit("Datas/Actors %s has no Prefab" % key)
        info = dict(info, Id=int(key))
        template, kind = character_template(info, prefab)
        files["Avatars/" + prefab] = template
        if kind not in kinds:
            kinds.append(kind)
        side = "Player" if prefab.startswith("Player") else "Friend" if is_friend_prefab(prefab) else kind
        files["Avatars/Materials/" + prefab] = material(COLOURS.get(side, COLOURS["Soldier"]))
    for kind in KINDS:
        if kind in kinds:
            files["Avatars/Controllers/" + kind] = controller(kind)
    if "Drone" in kinds:
        files["Avatars/Clips/DroneRotors"] = rotor_clip("DroneRotors", [("Body/Rotor_L", "y"),
                                                                       ("Body/Rotor_R", "y")], 0.1)
    if "Helicopter" in kinds:
        files["Avatars/Clips/HelicopterRotors"] = rotor_clip("HelicopterRotors", [("Body/MainRotor", "y"),
                                                                                 ("Body/TailRotor", "x")], 0.25)
    files.update(effect_files())
    files["Scenes/ActorTest"] = test_scene()
    cover.add(files)
    weapons.apply(files)
    actor.apply(files)
    ik.add(files, character_template, actors)
    player.add(files)
    arms.apply(files)
    guns.apply(files)
    tools.apply(files)
    emitter.apply(files)
    throw.apply(files)
    ai.apply(files)
    helicopter.apply(files)
    graphs.apply(files)
    return files


def write_files(files, check, tool):
    """Writes each file that is missing or differs; with check, writes nothing and names them (exit 1)."""
    stale = []
    for path, content in sorted(files.items()):
        target = os.path.join(ASSETS, *path.split("/")) + ".json"
        text = content if isinstance(content, str) else dump(content)
        old = None
        if os.path.exists(target):
            with open(target, encoding="utf-8") as f:
                old = f.read()
        if old == text:
            continue
        if check:
            stale.append(path)
            continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w", encoding="utf-8") as f:
            f.write(text)
    if check and stale:
        for path in stale:
            print("%s: assets/%s.json is missing or out of date" % (tool, path))
        print("%s: run scripts/%s.py" % (tool, tool))
        return 1
    return 0


def main(argv):
    return write_files(all_files(), "--check" in argv, "generate_avatars")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
