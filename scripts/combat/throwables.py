"""The throwables' shared scenery: the marker a flying grenade carries (`Texts.GrenadeTipsPath`, made by
`Grenade.Fly`) and the super-fire scene objects the maps' records name ("SuperFire/Airstrike",
"SuperFire/Artillery"): inactive until the bombardment's cut-scene shows them, each with the camera the
cut-scene looks through (registered with the occlusion culling while a super fire runs).
"""

ORDER = 50

MATERIAL = "Effects/RawArts/common/Materials/effects_common"

GRENADE_TIPS = "Effects/RawArts/common/effects_GrenadeTips"

SUPER_FIRES = {
    # name: (camera position, camera rotation in degrees)
    "SuperFire/Airstrike": ([0, 30, -20], [50, 0, 0]),
    "SuperFire/Artillery": ([-15, 18, -15], [35, 45, 0]),
}


def _marker():
    return {
        "name": GRENADE_TIPS.rsplit("/", 1)[-1],
        "components": [
            {"type": "ParticleSystem", "duration": 1, "loop": True, "playOnAwake": True, "startLifetime": 0.5,
             "maxParticles": 8, "emission": {"enabled": True, "rateOverTime": 8}},
            {"type": "ParticleSystemRenderer", "material": MATERIAL, "boundsSize": 0.5},
        ],
    }


def _super_fire(path, camera):
    position, rotation = camera
    return {
        "name": path.rsplit("/", 1)[-1],
        "active": False,
        "children": [
            {"name": "Camera", "position": position, "rotation": rotation,
             "components": [{"type": "Camera", "fieldOfView": 50, "nearClipPlane": 0.5, "farClipPlane": 400}]},
        ],
    }


def apply(files):
    files[GRENADE_TIPS] = _marker()
    for path, camera in SUPER_FIRES.items():
        files[path] = _super_fire(path, camera)
