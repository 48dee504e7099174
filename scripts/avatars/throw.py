"""The characters' throwable slot.

Every character template whose motor holds hand grenades (the humanoid soldiers: the player, friends, enemy
soldiers, the captain and the commander; see weapons.py) gets a `CharacterGrenade`, so that `Actor.Init`
sets the slot up: the player with the default throwable of the tuning constants and its talent count, the
others with the item of the grenade in the motor's right hand. The slot then hangs the item's hand models
(the weapon templates of the throwables) at the grenade points and the motor throws copies of them.

    apply(files)    adds the slot to the character templates among the generated files (in place)
"""

from avatars.trees import component as _component




def _holds_grenades(template):
    motor = _component(template, "CharacterMotor")
    settings = motor.get("Grenade", {}) if motor else {}
    return bool(settings.get("Right") or settings.get("Left"))


def apply(files):
    for path in sorted(files):
        if not path.startswith("Avatars/") or path.count("/") != 1:
            continue
        template = files[path]
        if not isinstance(template, dict) or _component(template, "Actor") is None:
            continue
        if _holds_grenades(template) and _component(template, "CharacterGrenade") is None:
            template["components"].append({"type": "CharacterGrenade"})
