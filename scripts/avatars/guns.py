"""The gunmen's guns: every soldier-like character but the player holds its record's own weapon.

A character of the "Soldier" or "Boss" body kind (friends, enemy soldiers, guards, the captain and the
commander; not the player, whose weapons come from the profile's loadout) holds the weapon of its record
(`WeaponId` of assets/Datas/Actors.json, `PrefabName` of the weapon tables) in its right hand: a copy of the
weapon template "Weapons/<PrefabName>" under "Weapon_R", its node references moved to where it now hangs and
its gun told the weapon id (so the gun reads its record). The gun is the character's only weapon slot
(CharacterInventory "Weapons") and the weapon its motor holds, equipped from the start. A record whose
weapon has no template with a Gun (a melee or a throwable id) keeps its hands empty.

A few characters of other kinds fire their record's weapon too (RECORD_WEAPON_NODES): the mech, the two
enemy drones, the player's drone and the helicopter from their turning "Fire_Base" (the gun turns with it
and aims where it points), the zombie bomber from its right hand (its blast, in place of a claw). Their
weapon is held the same way: the only slot, the motor's weapon, equipped from the start.

The hands' weapon points ("Weapon_R", "Weapon_L") of those kinds, the player's too, are turned a quarter
about their x axis, so a weapon hung there unturned (as the weapon slots hang the player's) points along
the hand: ahead when the arm is raised to aim, down while it hangs.

The weapon templates are built in memory by the combat generator's weapon modules (scripts/combat/guns.py
and arms.py), so the characters' copies follow what scripts/generate_combat.py writes.

    apply(files)    adds the guns to the character templates among the generated files (in place)
"""

import copy

from avatars.trees import component as _component, find as _find, rows as _rows, table as _table
from combat import arms as combat_arms
from combat import guns as combat_guns

ARMED_KINDS = ("Soldier", "Boss")
# The characters of other kinds that hold their record's gun, and the node it hangs under.
RECORD_WEAPON_NODES = {
    "Boss_Mech": "Fire_Base",
    "Enemy_Drone_Scout": "Fire_Base",
    "Enemy_Drone_Bomber": "Fire_Base",
    "Drone_501": "Fire_Base",
    "Enemy_Zombie_Bomber": "Weapon_R",
    "Enemy_Helicopter": "Fire_Base",
}
HAND = "Weapon_R"
WEAPON_POINTS = {"RightHand": "Weapon_R", "LeftHand": "Weapon_L"}
# The hand's forward runs across the hand; its down (the bones' direction) runs along it.
WEAPON_POINT_ROTATION = [90, 0, 0]


def _prefab_names():
    names = {}
    for name in ("Weapons_A", "Weapons_B"):
        for row in _rows(_table(name)):
            names.setdefault(row.get("ID"), row.get("PrefabName", ""))
    return names


def _moved(value, old, new):
    """The value with every node reference under old (a path starting "old/") moved under new."""
    if isinstance(value, str):
        return new + value[len(old):] if value.startswith(old + "/") else value
    if isinstance(value, list):
        return [_moved(item, old, new) for item in value]
    if isinstance(value, dict):
        return {key: _moved(item, old, new) for key, item in value.items()}
    return value


def _hand_gun(weapon, weapon_id, hand_path):
    old = weapon.get("name", "Node")
    new = "/".join(hand_path + [old])
    gun = _moved(copy.deepcopy(weapon), old, new)  # node names hold no "/": only references change
    for key in ("position", "rotation"):
        gun.pop(key, None)
    _component(gun, "Gun")["WeaponId"] = weapon_id
    return gun, new


def _turn_weapon_points(node):
    point = WEAPON_POINTS.get(node.get("name"))
    for child in node.get("children", []):
        if point and child.get("name") == point:
            turned = {}
            for key, value in child.items():
                turned[key] = value
                if key == "position":
                    turned["rotation"] = list(WEAPON_POINT_ROTATION)
            turned.setdefault("rotation", list(WEAPON_POINT_ROTATION))
            child.clear()
            child.update(turned)
        _turn_weapon_points(child)


def _kind(template):
    animator = _component(template, "Animator") or {}
    return animator.get("controller", "").rsplit("/", 1)[-1]


def apply(files):
    weapons = {}
    for module in (combat_guns, combat_arms):  # the weapon templates, then their effects, sounds and alerts
        module.apply(weapons)
    prefab_names = _prefab_names()
    for record in _table("Actors").values():
        prefab = record.get("Prefab", "")
        template = files.get("Avatars/" + prefab)
        if not isinstance(template, dict):
            continue
        point = RECORD_WEAPON_NODES.get(prefab)
        if point is None:
            if _kind(template) not in ARMED_KINDS:
                continue
            _turn_weapon_points(template)
            if prefab.startswith("Player"):
                continue
            point = HAND
        weapon_id = record.get("WeaponId", 0)
        weapon = weapons.get("Weapons/" + prefab_names.get(weapon_id, ""))
        if not isinstance(weapon, dict) or _component(weapon, "Gun") is None:
            if prefab in RECORD_WEAPON_NODES:
                raise SystemExit("%s: weapon %s has no gun template to hold" % (prefab, weapon_id))
            continue
        found = _find(template, point, [])
        if not found:
            if prefab in RECORD_WEAPON_NODES:
                raise SystemExit("%s: no node %s to hold its weapon" % (prefab, point))
            continue
        hand, hand_path = found
        gun, path = _hand_gun(weapon, weapon_id, hand_path)
        hand.setdefault("children", []).append(gun)
        slot = {"RightItem": path}
        motor = _component(template, "CharacterMotor")
        if motor is not None:
            motor["Weapon"] = dict(slot)
            motor["IsEquipped"] = True
        inventory = _component(template, "CharacterInventory")
        if inventory is None:
            inventory = {"type": "CharacterInventory", "Weapons": []}
            template["components"].append(inventory)
        inventory.setdefault("Weapons", []).append(slot)
