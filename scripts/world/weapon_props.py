#!/usr/bin/env python3
"""Writes the weapon pick-ups (assets/Props/Weapons/Prop_WP_<id>.json), one for every weapon a player can
choose: each weapon of the weapon tables (Datas/Weapons_A and _B) that the arsenal lists (no
`NoShowInLib`), in table order.

A weapon pick-up is a small solid body the swap throws up and away (a box collider and a rigid body with
gravity), the `PropWeaponHandler` that swaps the chosen weapon when the player walks over it, and the
`PropFlashHandler` that blinks its mesh from 6 s on: its `FlashCurve` runs over the 4 s until the pick-up
is gone, blinking faster toward the end. The mesh is a gun-coloured box sized by the weapon's slot (light,
middle, heavy), laid flat.

The output depends on the weapon tables and this file only, so running it twice gives the same bytes.

    scripts/world/weapon_props.py            write every file
    scripts/world/weapon_props.py --check    write nothing; exit 1 naming each file that is missing or differs
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "scripts"))

from generate_avatars import write_files  # noqa: E402

ASSETS = os.path.join(ROOT, "assets")
WEAPON_TABLES = ["Datas/Weapons_A.json", "Datas/Weapons_B.json"]
PREFIX = "Props/Weapons/Prop_WP_"
MATERIAL = "Weapons/Materials/Gun"
# The box of a gun lying on the ground, by weapon slot (0 light, 1 middle, 2 heavy): width, height, length.
SIZES = {0: [0.06, 0.1, 0.25], 1: [0.07, 0.12, 0.6], 2: [0.1, 0.15, 0.9]}
# The flashing lasts from the warning (6 s) to the end of the pick-up's life (10 s).
FLASH_SECONDS = 4.0


def choosable_weapons():
    """(id, slot) of every weapon the arsenal lists, in table order, each id once."""
    seen = {}
    for table in WEAPON_TABLES:
        with open(os.path.join(ASSETS, table), encoding="utf-8") as f:
            rows = json.load(f)
        for row in rows:
            if row.get("NoShowInLib", False):
                continue
            seen.setdefault(int(row["ID"]), int(row.get("SlotLimit", 0)))
    return list(seen.items())


def flash_curve():
    """Alpha over seconds: fades to 0.2 and back, each blink shorter than the one before."""
    keys = [{"time": 0, "value": 1}]
    t, period = 0.0, 0.8
    while t + period <= FLASH_SECONDS + 1e-6:
        keys.append({"time": round(t + period / 2, 3), "value": 0.2})
        keys.append({"time": round(t + period, 3), "value": 1})
        t += period
        period = max(0.2, round(period * 0.7, 3))
    return keys


def pickup(weapon_id, slot):
    size = SIZES.get(slot, SIZES[0])
    return {
        "name": "Prop_WP_%d" % weapon_id,
        "layer": "Default",
        "components": [
            {"type": "BoxCollider", "size": size},
            {"type": "RigidBody", "mass": 1, "drag": 0.5, "angularDrag": 0.5, "useGravity": True,
             "isKinematic": False},
            {"type": "PropWeaponHandler"},
            {"type": "PropFlashHandler", "FlashCurve": flash_curve()},
        ],
        "children": [
            {"name": "Body", "components": [
                {"type": "MeshRenderer", "mesh": "Cube", "material": MATERIAL,
                 "bounds": {"center": [0, 0, 0], "size": size}},
            ]},
        ],
    }


def all_files():
    return {PREFIX + str(weapon_id): pickup(weapon_id, slot) for weapon_id, slot in choosable_weapons()}


def main(argv):
    return write_files(all_files(), "--check" in argv, "world/weapon_props")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
