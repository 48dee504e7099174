"""The characters' weapon content: the "Gun" layer of every animator controller and the hand grenades.

The "Gun" layer plays the upper body's weapon states over the base layer: taking a weapon out and putting
it away (the equip cycle's callbacks), aiming, firing (with the shell and rechamber events the gun takes),
the three reloads (magazine, bullet by bullet, pump; each ends at its "End" through the reload behaviour),
and the grenade's take, hold and throw (the release at the throw's "InputThrow" event). The motor drives it
with its triggers and parameters; nothing here depends on a weapon template.

The humanoid soldiers (the "Soldier" and "Boss" kinds: the player, friends, enemy soldiers, the captain and
the commander) carry a hand grenade in each hand, hidden: the motor throws copies of them. The zombies, the
mech and the flying kinds throw nothing.

    apply(files)    adds the states to each controller's "Gun" layer and the grenades to the templates
"""

from avatars.values import cond as _cond, go, r as _r, vec as _vec


def _go(to, conditions=None, duration=0.1, exit_time=None):
    # The weapon layer's transitions are quicker than the base layer's.
    return go(to, conditions, duration, exit_time)


# The throwable the hand grenades are (the default grenade of the weapon table).
GRENADE_WEAPON_ID = 1091
GRENADE_MATERIAL = "Avatars/Materials/HandGrenade"
GRENADE_RADIUS = 0.06
THROWING_KINDS = ("Soldier", "Boss")

# The motor's state behaviours and the animation events it takes (CharacterMotor.h).
EQUIP_BEHAVIOUR = "CharacterWeaponEquip"
UNEQUIP_BEHAVIOUR = "CharacterWeaponUnequip"
RELOAD_BEHAVIOUR = "ReloadAnimation"
RELOAD_MAGAZINE, RELOAD_BULLET, RELOAD_PUMP = 0, 1, 2

# Seconds at speed 1, and the normalised time each load ends at.
EQUIP_LENGTH, GRAB_AT = 0.5, 0.2
UNEQUIP_LENGTH = 0.4
FIRE_LENGTH, EJECT_AT, RECHAMBER_AT = 0.3, 0.05, 0.2
MAGAZINE_LENGTH, MAGAZINE_END = 1.6, 0.85
BULLET_LENGTH, BULLET_END = 0.5, 0.8
PUMP_LENGTH, PUMP_END = 0.45, 0.85
TAKE_LENGTH = 0.4
THROW_LENGTH, RELEASE_AT = 0.8, 0.3










def _rot(x=0, y=0, z=0):
    return {"rotation": _vec(x, y, z)}


# Upper-body poses of the humanoid rig (bone names of the rig); the other rigs play the states unposed.
HUMANOID_POSES = {
    "Equip": {"RightUpperArm": _rot(-30, 0, 20), "RightLowerArm": _rot(-70)},
    "Unequip": {"RightUpperArm": _rot(-20, 0, 25), "RightLowerArm": _rot(-60)},
    "Aim": {"Spine": _rot(0, 10, 0), "RightUpperArm": _rot(-80), "RightLowerArm": _rot(-10),
            "LeftUpperArm": _rot(-75, 0, 20), "LeftLowerArm": _rot(-30)},
    "Fire": {"Spine": _rot(-3, 10, 0), "RightUpperArm": _rot(-85), "RightLowerArm": _rot(-15),
             "LeftUpperArm": _rot(-78, 0, 20), "LeftLowerArm": _rot(-35)},
    "Load Magazine": {"RightUpperArm": _rot(-45), "RightLowerArm": _rot(-60), "LeftUpperArm": _rot(-30, 0, 30),
                      "LeftLowerArm": _rot(-90)},
    "Load Bullet": {"RightUpperArm": _rot(-50), "RightLowerArm": _rot(-50), "LeftUpperArm": _rot(-40, 0, 30),
                    "LeftLowerArm": _rot(-80)},
    "Pump": {"RightUpperArm": _rot(-70), "RightLowerArm": _rot(-20), "LeftUpperArm": _rot(-60, 0, 15),
             "LeftLowerArm": _rot(-20)},
    "TakeGrenade": {"RightUpperArm": _rot(-20, 0, 10), "RightLowerArm": _rot(-90)},
    "HoldGrenade": {"RightUpperArm": _rot(-30, 0, 10), "RightLowerArm": _rot(-100)},
    "ThrowGrenade": {"Spine": _rot(-10, -20, 0), "RightUpperArm": _rot(-160, 0, 10), "RightLowerArm": _rot(-30)},
}


def _state(name, length, humanoid, loop=False, speed_parameter=None, behaviours=None, events=None):
    st = {"name": name, "length": _r(length)}
    if speed_parameter:
        st["speedParameter"] = speed_parameter
    st["loop"] = loop
    if humanoid and name in HUMANOID_POSES:
        st["pose"] = HUMANOID_POSES[name]
    if events:
        st["events"] = [{"time": _r(t), "message": m} for t, m in events]
    if behaviours:
        st["behaviours"] = behaviours
    st["transitions"] = []
    return st


def _reload(kind, end):
    return [{"type": RELOAD_BEHAVIOUR, "Type": kind, "End": _r(end)}]


def gun_states(humanoid):
    """The states of the "Gun" layer and its any-state transitions, for a rig."""
    states = [
        _state("Equip", EQUIP_LENGTH, humanoid, behaviours=[{"type": EQUIP_BEHAVIOUR}],
               events=[(EQUIP_LENGTH * GRAB_AT, "InputGrabWeapon")]),
        _state("Unequip", UNEQUIP_LENGTH, humanoid, behaviours=[{"type": UNEQUIP_BEHAVIOUR}]),
        _state("Aim", 1.0, humanoid, loop=True),
        _state("Fire", FIRE_LENGTH, humanoid,
               events=[(FIRE_LENGTH * EJECT_AT, "OnEject"), (FIRE_LENGTH * RECHAMBER_AT, "OnRechamber")]),
        _state("Load Magazine", MAGAZINE_LENGTH, humanoid, speed_parameter="ReloadSpeed",
               behaviours=_reload(RELOAD_MAGAZINE, MAGAZINE_END)),
        _state("Load Bullet", BULLET_LENGTH, humanoid, speed_parameter="ReloadSpeed",
               behaviours=_reload(RELOAD_BULLET, BULLET_END)),
        _state("Pump", PUMP_LENGTH, humanoid, speed_parameter="ReloadSpeed",
               behaviours=_reload(RELOAD_PUMP, PUMP_END)),
        _state("TakeGrenade", TAKE_LENGTH, humanoid),
        _state("HoldGrenade", 1.0, humanoid, loop=True),
        _state("ThrowGrenade", THROW_LENGTH, humanoid, events=[(THROW_LENGTH * RELEASE_AT, "InputThrow")]),
    ]
    by = {st["name"]: st for st in states}
    aiming = _cond("IsUsingWeapon")
    not_aiming = _cond("IsUsingWeapon", "IfNot")
    # Back to the idle upper body or the aim once a state played out.
    settle = [_go("Aim", [aiming], 0.1, exit_time=1), _go("None", None, 0.15, exit_time=1)]
    by["Equip"]["transitions"] = settle
    by["Unequip"]["transitions"] = [_go("Equip", [_cond("Equip")], 0.1), _go("None", None, 0.1, exit_time=1)]
    by["Aim"]["transitions"] = [_go("Fire", [_cond("IsFiring")], 0.05), _go("None", [not_aiming], 0.2)]
    by["Fire"]["transitions"] = [_go("Fire", [_cond("IsFiring")], 0.05, exit_time=1)] + settle
    by["Load Magazine"]["transitions"] = settle
    # A shot cuts a bullet-by-bullet load short; the next bullet replays the state (the motor does that).
    by["Load Bullet"]["transitions"] = [_go("Aim", [_cond("InterruptLoad")], 0.1)] + settle
    by["Pump"]["transitions"] = settle
    by["TakeGrenade"]["transitions"] = [_go("None", [_cond("HasGrenade", "IfNot")], 0.15),
                                        _go("HoldGrenade", None, 0.1, exit_time=1)]
    by["HoldGrenade"]["transitions"] = [_go("None", [_cond("HasGrenade", "IfNot")], 0.15)]
    by["ThrowGrenade"]["transitions"] = [_go("None", None, 0.15, exit_time=1)]
    # The motor's requests reach the layer from wherever it is; death drops the weapon states.
    any_state = [
        _go("None", [_cond("IsDead")], 0.2),
        _go("Unequip", [_cond("Unequip")], 0.1),
        _go("Equip", [_cond("Equip")], 0.1),
        _go("ThrowGrenade", [_cond("ThrowGrenade")], 0.1),
        _go("TakeGrenade", [_cond("TakeGrenade")], 0.1),
        _go("Load Magazine", [_cond("LoadMagazine")], 0.1),
        _go("Load Bullet", [_cond("LoadBullet")], 0.1),
        _go("Pump", [_cond("Pump")], 0.1),
    ]
    return states, any_state


def extend_gun_layer(layer, humanoid):
    """Adds the weapon states to a "Gun" layer (its idle state "None" leads to the aim and the fire)."""
    states, any_state = gun_states(humanoid)
    names = {st["name"] for st in layer["states"]}
    clash = names.intersection(st["name"] for st in states)
    if clash:
        raise SystemExit("the Gun layer already has the states %s" % ", ".join(sorted(clash)))
    for st in layer["states"]:
        if st["name"] == "None":
            st.setdefault("transitions", []).extend([
                _go("Fire", [_cond("IsFiring")], 0.05), _go("Aim", [_cond("IsUsingWeapon")], 0.2)])
    layer["states"].extend(states)
    layer.setdefault("anyState", []).extend(any_state)


def hand_grenade():
    """A hand grenade: hidden, a small solid sphere with a kinematic body until it is thrown."""
    return {
        "name": "HandGrenade",
        "layer": "Weapon",
        "active": False,
        "components": [
            {"type": "SphereCollider", "radius": GRENADE_RADIUS},
            {"type": "RigidBody", "mass": 0.4, "drag": 0, "angularDrag": 0.05, "useGravity": True,
             "isKinematic": True},
            {"type": "MeshRenderer", "mesh": "Grenade", "material": GRENADE_MATERIAL,
             "bounds": {"center": _vec(0, 0, 0), "size": _vec(0.12, 0.12, 0.12)}},
            {"type": "Grenade", "WeaponId": GRENADE_WEAPON_ID, "Timer": 3, "Bounciness": 0.3},
        ],
    }


def _find_path(tree, name, path=""):
    here = (path + "/" if path else "") + tree["name"]
    if tree["name"] == name:
        return here, tree
    for child in tree.get("children", []):
        found = _find_path(child, name, here)
        if found:
            return found
    return None


def add_hand_grenades(template):
    """Puts a hidden hand grenade under the grenade points and names them in the motor's grenade settings."""
    motor = next(c for c in template["components"] if c["type"] == "CharacterMotor")
    for point, field in (("Grenade_L", "Left"), ("Grenade_R", "Right")):
        found = _find_path(template, point)
        if not found:
            raise SystemExit("%s: no node %s for the hand grenade" % (template["name"], point))
        path, hand = found
        hand.setdefault("children", []).append(hand_grenade())
        motor["Grenade"][field] = path + "/HandGrenade"


def _kind_of_template(template):
    animator = next((c for c in template.get("components", []) if c["type"] == "Animator"), None)
    if not animator:
        return None
    return animator["controller"].rsplit("/", 1)[-1]


def apply(files):
    """Adds the weapon content to the generated files (in place)."""
    for path, content in files.items():
        if path.startswith("Avatars/Controllers/"):
            humanoid = any(layer["name"] == "Feet" for layer in content["layers"])
            gun = next((layer for layer in content["layers"] if layer["name"] == "Gun"), None)
            if gun is None:
                raise SystemExit("%s has no Gun layer" % path)
            extend_gun_layer(gun, humanoid)
        elif path.startswith("Avatars/") and path.count("/") == 1:
            if _kind_of_template(content) in THROWING_KINDS:
                add_hand_grenades(content)
    files[GRENADE_MATERIAL] = {"shader": "Standard", "colors": {"_Color": [0.25, 0.3, 0.2, 1.0]},
                               "floats": {"_Glossiness": 0.4}}
    return files
