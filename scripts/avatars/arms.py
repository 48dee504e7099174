"""The characters' arms: the zombies' claws and the enemies' ears.

- Every zombie ("Enemy_Zombie*" and the zombie king) but the bomber holds a melee weapon in its right hand:
  a trigger box "Claw" under "Weapon_R" on the "Weapon" layer with a Melee (a fist's strike: the zombie
  table weapon's kind) and its effects, sounds and alerts. The claw is the zombie's only weapon slot
  (CharacterInventory "Weapons") and the weapon its motor holds. The bomber holds its record's blast
  instead (guns.py).
- Every enemy and boss hears the noise of shots, swings and blasts: an AIListener with Hearing 1.

    apply(files)    adds both to the character templates among the generated files (in place)
"""

from avatars.trees import component as _component, find as _find

CLAW = "Claw"
CLAW_SIZE = [0.3, 0.3, 0.5]
CLAW_OFFSET = [0, 0, 0.2]
# Damage, seconds between two swings and reaction delay of a claw strike.
CLAW_DAMAGE, CLAW_COOLDOWN, CLAW_REACTION = 20, 1.0, 0.2
CLAW_SOUNDS = {"Attack": ["Audio/Weapons/melee_swing"], "Hit": ["Audio/Weapons/melee_hit"], "Moment": []}
FIST = 6


# Zombies that hold their record's weapon (a gun: guns.py) instead of a claw.
CLAWLESS = ("Enemy_Zombie_Bomber",)


def _is_zombie(prefab):
    return prefab.startswith("Enemy_Zombie") or prefab == "Boss_ZombieKing"


def _is_enemy(prefab):
    return prefab.startswith("Enemy_") or prefab.startswith("Boss_")






def claw():
    return {
        "name": CLAW,
        "layer": "Weapon",
        "position": CLAW_OFFSET,
        "components": [
            {"type": "BoxCollider", "size": CLAW_SIZE, "isTrigger": True, "enabled": False},
            {"type": "Melee", "Type": FIST, "Damage": CLAW_DAMAGE, "Cooldown": CLAW_COOLDOWN,
             "DamageResponseWaitTime": CLAW_REACTION},
            {"type": "MeleeEffects", "Hit": "Effects/RawArts/Weapon/Impact/effects_Impact_Flesh"},
            dict({"type": "MeleeSounds"}, **CLAW_SOUNDS),
            {"type": "MeleeAlerts"},
        ],
    }


def add_claw(template):
    found = _find(template, "Weapon_R", [])
    if not found:
        return
    hand, path = found
    hand.setdefault("children", []).append(claw())
    slot = {"RightItem": "/".join(path + [CLAW])}
    motor = _component(template, "CharacterMotor")
    if motor is not None:
        motor["Weapon"] = dict(slot)
    inventory = _component(template, "CharacterInventory")
    if inventory is None:
        inventory = {"type": "CharacterInventory", "Weapons": []}
        template["components"].append(inventory)
    inventory.setdefault("Weapons", []).append(slot)


def apply(files):
    for path in sorted(files):
        if not path.startswith("Avatars/") or path.count("/") != 1:
            continue
        prefab = path.split("/", 1)[1]
        template = files[path]
        if not isinstance(template, dict) or _component(template, "Actor") is None:
            continue
        if _is_zombie(prefab) and prefab not in CLAWLESS:
            add_claw(template)
        if _is_enemy(prefab):
            template["components"].append({"type": "AIListener", "Hearing": 1})
