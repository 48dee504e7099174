"""The player's controls on the player's templates, and the grenade previews they show.

- "ThirdPersonInput": the touch input. Keyboard play runs rather than sprints ("FastMovement" off) and
  walks while zooming; no override camera, no custom actions, no disabler.
- "ThirdPersonController": the controller the input runs. With the touch controls only the take-cover,
  fire, zoom and scope, reload, equip and unequip, grenade throw and cancel wishes ever occur, so the values
  are chosen for them: the controller takes covers by itself (the input's first wish, and every arrival at
  a cover point) a tenth of a second after it knows one, aims only while fire is held (no always-aim, no aim
  while walking), lets the aim last a second after a shot, keeps the pump mode 0.6 s after a pump gun's
  shot (above 0: a pump mode that ends at once would send the step round Aim, Pump and Default), lifts a
  throw by 15 degrees up to 45, and waits 0.2 s after a landing before it aims.
- "AIMovement" (the runs between cover points), "CharacterInventory" (the weapon slots the input
  switches through) and "CharacterActiveSkill" (the skill slot the skill button uses and the skill rewards
  replace), added only when the template lacks them.
- The grenade previews: "Effects/Previews/GrenadeExplosion" (a flat marker of unit size that the controller
  scales to the blast) and "Effects/Previews/GrenadePath" (a line in world space that takes the path).

    add(files)    changes the player templates and adds the preview templates (in place)
"""

EXPLOSION_PREVIEW = "Effects/Previews/GrenadeExplosion"
PATH_PREVIEW = "Effects/Previews/GrenadePath"
PREVIEW_MATERIAL = "Effects/RawArts/common/Materials/effects_common"

INPUT = {
    "type": "ThirdPersonInput",
    "FastMovement": False,
    "WalkWhenZooming": True,
    "HorizontalRotateSpeed": 1,
    "VerticalRotateSpeed": 1,
    "ZoomRotateMultiplier": 1,
    "RotateWhenUnlocked": False,
    "DoubleTapDelay": 0.3,
    "CustomActions": [],
}

CONTROLLER = {
    "type": "ThirdPersonController",
    "AutoTakeCover": True,
    "CoverEnterDelay": 0.1,
    "AlwaysAim": False,
    "AimWhenWalking": False,
    "CrouchNearCovers": False,
    "ImmediateTurns": True,
    "MeleeRadius": 3,
    "MinMeleeDistance": 1.5,
    "AimSustain": 1,
    "NoAimSustain": 0.3,
    "PumpSustain": 0.6,
    "CancelHurt": True,
    "ThrowAngleOffset": 15,
    "MaxThrowAngle": 45,
    "PostLandAimDelay": 0.2,
    "ArmLiftDelay": 0,
    "ExplosionPreview": EXPLOSION_PREVIEW,
    "PathPreview": PATH_PREVIEW,
}

MOVEMENT = {"type": "AIMovement", "StoppingDistance": 0.15, "RollTriggerDistance": 0,
            "RollUnobstructedDistance": 3}
INVENTORY = {"type": "CharacterInventory"}
SKILL = {"type": "CharacterActiveSkill"}


def explosion_preview():
    return {
        "name": EXPLOSION_PREVIEW.split("/")[-1],
        "components": [{
            "type": "MeshRenderer",
            "mesh": "PreviewDisc",
            "material": PREVIEW_MATERIAL,
            "bounds": {"center": [0, 0, 0], "size": [1, 0.02, 1]},
        }],
    }


def path_preview():
    return {
        "name": PATH_PREVIEW.split("/")[-1],
        "components": [{
            "type": "LineRenderer",
            "material": PREVIEW_MATERIAL,
            "positions": [],
            "startWidth": 0.05,
            "endWidth": 0.05,
            "widthMultiplier": 1,
            "startColor": [1, 1, 1, 0.8],
            "endColor": [1, 0.4, 0.2, 0.8],
            "useWorldSpace": True,
            "loop": False,
        }],
    }


def _add_missing(components, component):
    if not any(c["type"] == component["type"] for c in components):
        components.append(dict(component))


def add(files):
    players = [path for path in files if path.startswith("Avatars/Player") and path.count("/") == 1]
    if not players:
        raise SystemExit("no player template to carry the player's controls")
    for path in players:
        components = files[path]["components"]
        components.append(dict(CONTROLLER))
        components.append(dict(INPUT))
        _add_missing(components, MOVEMENT)
        _add_missing(components, INVENTORY)
        _add_missing(components, SKILL)
    files[EXPLOSION_PREVIEW] = explosion_preview()
    files[PATH_PREVIEW] = path_preview()
