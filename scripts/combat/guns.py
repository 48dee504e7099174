"""The weapon templates: "Weapons/" + `PrefabName` for every weapon of both weapon tables, and the
attachment models the attachment table names.

Each weapon template is the weapon object the weapon slots spawn and hang at the hand point: a `Gun` with
the gun settings of its weapon kind (the record's master type), a body renderer the skins retexture
(`SkinRenderers`), the muzzle "Aim", the muzzle attachment's muzzle "Aim_01", the shell point "Shell"
and the attachment points "Part_01".."Part_04" (muzzle, sight, magazine, grip). The battle figures
(damage, magazine, reserve, error) come from the record at run time; the template's are only defaults.
Melee weapons (the zombies' claws and fists) are left to the melee content, which writes their
templates with a `Melee`, and throwables (records with a `ThrowItemMaxCount`) to the throwables' content,
which writes their hand models with a `Grenade`.

Attachment models are small meshes on the weapon layer; a sight's model carries the "Center" the scope
looks through. Effects, sounds, alerts, projectiles and lasers are added to these templates by the
modules that come after this one.

    apply(files)    adds the weapon and attachment templates and the weapon material
"""

import os

from combat.throwables import is_throwable
from avatars.trees import rows as _rows, table as _table
from avatars.values import r as _r

ORDER = 20

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(os.path.dirname(os.path.dirname(HERE)), "assets")

WEAPON_MATERIAL = "Weapons/Materials/Gun"
WIDGET_MATERIAL = "Weapons/Materials/Widget"
WEAPON_TEXTURE = "Weapons/Textures/gun_default"
# The melee weapons of the tables (their templates carry a `Melee`, written by the melee content).
MELEE_PREFABS = ("Weapon_2011", "Weapon_2013", "Weapon_2402")

# WeaponMasterType (game/data/DataEnums.h) -> the gun settings of that kind. "Type" is the gun's
# WeaponType (Pistol 0, Rifle 1, Shotgun 2, Sniper 3, Launcher 4, Minigun 5, Explosive 8); "length" is
# the body's length (the muzzle sits at its front).
KINDS = {
    0: {"Type": 0, "Rate": 3, "Distance": 40, "Zoom": 40, "length": 0.25},
    1: {"Type": 1, "Rate": 8, "Distance": 50, "Zoom": 35, "length": 0.7},
    2: {"Type": 2, "Rate": 1.2, "Distance": 25, "Zoom": 45, "BulletsPerShot": 6, "Scattering": True,
        "ScatteringAngle": 20, "ReloadWithMagazines": False, "PumpAfterFire": True,
        "PumpAfterFinalLoad": True, "length": 0.8,
        "Recoil": {"Vertical": 4, "Horizontal": 0.5, "RecoveryRate": 1, "ShakeIntensity": 2, "ShakeTime": 0.3}},
    3: {"Type": 3, "Rate": 0.8, "Distance": 120, "Zoom": 20, "ScopeId": 1, "PumpAfterFire": True, "length": 1.0,
        "Recoil": {"Vertical": 6, "Horizontal": 0.5, "RecoveryRate": 0.8, "ShakeIntensity": 2.5, "ShakeTime": 0.3}},
    4: {"Type": 4, "Rate": 0.5, "Distance": 80, "Zoom": 40, "length": 1.1,
        "Recoil": {"Vertical": 5, "Horizontal": 1, "RecoveryRate": 0.8, "ShakeIntensity": 3, "ShakeTime": 0.4}},
    5: {"Type": 5, "Rate": 15, "Distance": 50, "Zoom": 40, "ShootType": 1, "length": 0.9,
        "Recoil": {"Vertical": 0.8, "Horizontal": 0.4, "RecoveryRate": 1.5, "ShakeIntensity": 0.6, "ShakeTime": 0.15}},
    6: {"Type": 1, "Rate": 12, "Distance": 35, "Zoom": 40, "length": 0.45,
        "Recoil": {"Vertical": 1, "Horizontal": 0.3, "RecoveryRate": 1.2, "ShakeIntensity": 0.8, "ShakeTime": 0.2}},
    7: {"Type": 4, "Rate": 1, "Distance": 60, "Zoom": 40, "length": 0.8,
        "Recoil": {"Vertical": 4, "Horizontal": 0.8, "RecoveryRate": 1, "ShakeIntensity": 2, "ShakeTime": 0.3}},
    8: {"Type": 4, "Rate": 1, "Distance": 60, "Zoom": 35, "length": 0.9},
    9: {"Type": 8, "Rate": 1, "Distance": 5, "Zoom": 40, "length": 0.2},
}
# The magazine and reserve a template starts with (the record's replace them when a gun is set up).
TEMPLATE_MAGAZINE = 30
TEMPLATE_RESERVE = 90

# WepaonWidgetType -> (attachment point, the model's box size); skins (4) are textures, not models.
WIDGET_POINTS = {0: "Part_01", 1: "Part_02", 2: "Part_03", 3: "Part_04"}
WIDGET_SIZES = {0: (0.05, 0.05, 0.12), 1: (0.05, 0.06, 0.14), 2: (0.04, 0.1, 0.06), 3: (0.03, 0.08, 0.04)}








def _vec(*values):
    return [_r(v) for v in values]


def _node(name, position, children=None, components=None):
    node = {"name": name, "layer": "Weapon", "position": _vec(*position)}
    if components:
        node["components"] = components
    if children:
        node["children"] = children
    return node


def _box(size, material):
    return {"type": "MeshRenderer", "mesh": "Cube", "material": material,
            "bounds": {"center": _vec(0, 0, 0), "size": _vec(*size)}}


def weapons():
    """(PrefabName, master type) of every weapon of both tables that is not a throwable, each name once, in
    table order."""
    seen = {}
    for table in ("Weapons_A", "Weapons_B"):
        for row in _rows(_table(table)):
            name = row.get("PrefabName")
            if name and name not in seen and not is_throwable(row):
                seen[name] = row.get("Type", 0)
    return list(seen.items())


def weapon_template(prefab, master_type):
    kind = dict(KINDS.get(master_type, KINDS[1]))
    length = kind.pop("length")
    gun = {"type": "Gun", "Name": prefab, "MagazineSize": TEMPLATE_MAGAZINE, "LoadedBullets": TEMPLATE_MAGAZINE,
           "BulletInventory": TEMPLATE_RESERVE, "Aim": prefab + "/Aim", "ShellPoint": prefab + "/Shell",
           "LeftHandDefault": prefab + "/LeftHand", "SkinRenderers": [prefab + "/Body"]}
    gun.update(kind)
    children = [
        _node("Body", (0, 0, length / 2), components=[_box((0.06, 0.1, length), WEAPON_MATERIAL)]),
        _node("Aim", (0, 0.02, length)),
        _node("Aim_01", (0, 0.02, length + 0.12)),
        _node("Shell", (0.04, 0.04, length * 0.4)),
        _node("LeftHand", (0, -0.04, length * 0.6)),
        _node("Part_01", (0, 0.02, length)),
        _node("Part_02", (0, 0.07, length * 0.45)),
        _node("Part_03", (0, -0.07, length * 0.4)),
        _node("Part_04", (0, -0.06, length * 0.7)),
    ]
    return {"name": prefab, "layer": "Weapon", "components": [gun], "children": children}


def widget_templates():
    """The attachment models (non-skin rows of the attachment table), by model path."""
    found = {}
    for row in _rows(_table("WeaponWidgetInfo")):
        kind = row.get("Type", 0)
        path = row.get("ModelPath") or ""
        if kind not in WIDGET_POINTS or not path or path in found:
            continue
        name = path.rsplit("/", 1)[-1]
        children = [_node("Center", (0, 0.03, 0))] if kind == 1 else None
        model = _node(name, (0, 0, 0), children=children,
                      components=[_box(WIDGET_SIZES[kind], WIDGET_MATERIAL)])
        del model["position"]
        found[path] = model
    return found


def apply(files):
    for prefab, master_type in weapons():
        if prefab in MELEE_PREFABS:
            continue
        files["Weapons/" + prefab] = weapon_template(prefab, master_type)
    for path, model in widget_templates().items():
        files[path] = model
    files[WEAPON_MATERIAL] = {"shader": "Standard", "colors": {"_Color": [0.25, 0.26, 0.28, 1.0]},
                              "floats": {"_Glossiness": 0.5}, "textures": {"_MainTex": WEAPON_TEXTURE}}
    files[WIDGET_MATERIAL] = {"shader": "Standard", "colors": {"_Color": [0.12, 0.12, 0.13, 1.0]},
                              "floats": {"_Glossiness": 0.4}}
