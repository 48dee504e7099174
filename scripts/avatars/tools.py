"""The held tools: the guard carries a flashlight.

The guard ("Enemy_Guard") holds a flashlight in its right hand besides its record's gun: a node
"Flashlight" under "Weapon_R" on the "Weapon" layer with a "Flashlight" tool and its spot light (off: the
tool turns it on only in the frames it is used), a small body to show, and no record of the weapon tables
(a tool is no gun; no weapon id). It is the guard's second weapon slot (CharacterInventory "Weapons", after
the gun of guns.py), hidden until taken in hand; the motor keeps the gun. The guard's "AIFlashlight" (ai.py)
finds it by searching the inventory.

    apply(files)    adds the flashlights to the character templates among the generated files (in place)
"""

from avatars.trees import component as _component, find as _find

# The characters that carry a flashlight, by template name.
CARRIERS = ("Enemy_Guard",)
FLASHLIGHT = "Flashlight"
HAND = "Weapon_R"
BODY_SIZE = [0.05, 0.05, 0.22]
# The beam: a spot along the hand's forward, white, reaching 18 in a 50-degree cone.
BEAM = {"type": "Light", "enabled": False, "lightType": 0, "color": [1, 0.96, 0.85, 1], "intensity": 2,
        "range": 18, "spotAngle": 50}


def flashlight():
    return {
        "name": FLASHLIGHT,
        "layer": "Weapon",
        "active": False,
        "components": [dict(BEAM), {"type": "Flashlight"}],
        "children": [{"name": "Body", "layer": "Weapon", "position": [0, 0, 0.11],
                      "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "Weapons/Materials/Gun",
                                      "bounds": {"center": [0, 0, 0], "size": list(BODY_SIZE)}}]}],
    }


def add_flashlight(path, template):
    found = _find(template, HAND, [])
    if not found:
        raise SystemExit("%s: no %s to hold the flashlight" % (path, HAND))
    hand, hand_path = found
    hand.setdefault("children", []).append(flashlight())
    inventory = _component(template, "CharacterInventory")
    if inventory is None:
        raise SystemExit("%s: no inventory to carry the flashlight" % path)
    inventory.setdefault("Weapons", []).append({"RightItem": "/".join(hand_path + [FLASHLIGHT])})


def apply(files):
    for prefab in CARRIERS:
        path = "Avatars/" + prefab
        template = files.get(path)
        if not isinstance(template, dict):
            raise SystemExit("%s: no template to carry the flashlight" % path)
        add_flashlight(path, template)
