"""The IK content of the battle characters.

- The aim IK ("AimIK": the shooter manager's owner) on the player's template, right after its motor, so
  that it poses the upper body on each frame's animated pose after the motor's late update.
- The test character Avatars/Tests/ActiveRagdollSoldier: a rifle soldier whose body is also an active
  ragdoll: a puppet of three bodies (hips, chest, head) held by joints at the skeleton's pivots and driven
  onto the animated skeleton ("ActiveRagdoll"), a balancer ("RagdollBalancer") and "ActorRagdollAndIK",
  which faints the soldier when it is pushed, gets it up after it has lain on the ground and sets its feet
  on the ground. Its motor places no feet of its own (motor IK off). No table names it; tests spawn it.

add(files, character_template, actors) changes and adds to the files of the main script.
"""

import copy

AIM_IK = {"type": "AimIK", "SmoothArmIKRotation": 30, "MaxAimAngle": 60, "MinDistanceToAim": 1,
          "CheckAimRadius": 0.1, "LeftHandPositionOffset": [0, 0, 0], "LeftHandRotationOffset": [0, 0, 0]}

RAGDOLL_PREFAB = "ActiveRagdollSoldier"
RAGDOLL_PATH = "Avatars/Tests/" + RAGDOLL_PREFAB
RAGDOLL_SOURCE = "Enemy_Soldier_Rifle"

# The puppet's bodies: name, parent body (None: the puppet root), the skeleton bone it follows, its pivot
# (the bone's world position at scale 1), box size and centre above the pivot, mass.
PUPPET = [
    ("Hips", None, "Armature/Hips", [0, 1, 0], [0.34, 0.24, 0.22], [0, 0.02, 0], 12),
    ("Chest", "Hips", "Armature/Hips/Spine/Chest", [0, 1.32, 0], [0.36, 0.42, 0.22], [0, 0.1, 0], 10),
    ("Head", "Chest", "Armature/Hips/Spine/Chest/Neck/Head", [0, 1.64, 0], [0.24, 0.24, 0.24], [0, 0.14, 0], 4),
]


def _vec(values):
    return [round(v, 4) + 0 for v in values]


def _components(template):
    return template["components"]


def _insert_after(components, type_name, component):
    for i, c in enumerate(components):
        if c["type"] == type_name:
            components.insert(i + 1, component)
            return
    raise SystemExit("no %s to put %s after" % (type_name, component["type"]))


def _puppet(root):
    """The puppet subtree and the ragdoll's bones, node paths from the template root."""
    nodes = {}
    bones = []
    top = {"name": "Puppet", "layer": "Character", "children": []}
    for name, parent, target, pivot, size, centre, mass in PUPPET:
        parent_pivot = [0, 0, 0] if parent is None else next(p[3] for p in PUPPET if p[0] == parent)
        local = _vec([pivot[i] - parent_pivot[i] for i in range(3)])
        components = [
            {"type": "BoxCollider", "size": size, "center": centre},
            {"type": "RigidBody", "mass": mass, "drag": 0, "angularDrag": 0.05, "useGravity": True,
             "isKinematic": False},
        ]
        path = "Puppet/" + name if parent is None else nodes[parent]["path"] + "/" + name
        if parent is not None:
            components.append({
                "type": "ConfigurableJoint", "connectedBody": root + "/" + nodes[parent]["path"],
                "anchor": [0, 0, 0], "xMotion": 0, "yMotion": 0, "zMotion": 0, "angularXMotion": 1,
                "angularYMotion": 1, "angularZMotion": 1, "lowAngularXLimit": -40, "highAngularXLimit": 40,
                "angularYLimit": 40, "angularZLimit": 40})
        body = {"name": name, "layer": "Character", "position": local, "components": components}
        nodes[name] = {"node": body, "path": path}
        (top["children"] if parent is None else nodes[parent]["node"].setdefault("children", [])).append(body)
        bones.append({"body": root + "/" + path, "target": root + "/" + target})
    return top, bones


def _retarget(value, old, new):
    """Node paths inside a template start with its root's name: rename them with the root."""
    if isinstance(value, dict):
        return {k: _retarget(v, old, new) for k, v in value.items()}
    if isinstance(value, list):
        return [_retarget(v, old, new) for v in value]
    if isinstance(value, str) and (value == old or value.startswith(old + "/")):
        return new + value[len(old):]
    return value


def ragdoll_soldier(character_template, actors):
    info = next(dict(record, Id=int(key)) for key, record in actors.items()
                if record.get("Prefab") == RAGDOLL_SOURCE)
    template, _ = character_template(info, RAGDOLL_SOURCE)
    template = _retarget(copy.deepcopy(template), RAGDOLL_SOURCE, RAGDOLL_PREFAB)
    template["name"] = RAGDOLL_PREFAB
    for component in _components(template):
        if component["type"] == "CharacterMotor":
            component["IK"] = dict(component["IK"], Enabled=False)
    puppet, bones = _puppet(RAGDOLL_PREFAB)
    template["children"].append(puppet)
    _components(template).extend([
        {"type": "ActiveRagdoll", "isRagdolled": True, "isConnected": True,
         "rootBody": RAGDOLL_PREFAB + "/Puppet/Hips", "bones": bones, "pinWeight": 1, "maxPinSpeed": 10,
         "maxPinAngularSpeed": 720},
        {"type": "RagdollBalancer", "isStanding": True, "balanceVelocityThreshold": 2, "standDistance": 0.1},
        {"type": "ActorRagdollAndIK", "_footOffset": -0.11, "_footUpperLimit": 0.4, "_footLowerLimit": -0.4,
         "_footWeightDistance": 0.05, "_upDownVelocity": 4, "IsCheckGround": True},
    ])
    return template


def add(files, character_template, actors):
    players = [path for path in files if path.startswith("Avatars/Player")]
    if not players:
        raise SystemExit("no player template to carry the aim IK")
    for path in players:
        _insert_after(_components(files[path]), "CharacterMotor", dict(AIM_IK))
    files[RAGDOLL_PATH] = ragdoll_soldier(character_template, actors)
