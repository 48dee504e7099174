"""Body parts, the ragdoll and the companion of the character templates.

Every humanoid rig gets a body part on eleven of its bones (hips, chest, head, both upper and lower arms
and legs): a box or sphere collider, a rigid body of its own (kinematic until the ragdoll lets it fall,
with gravity), a character joint to the part above it in the body (the hips hang free) and a BodyPart
owned by the template's Actor. The parts' volumes keep clear of each other where no joint ties them, so
a ragdoll lies still instead of pushing itself apart; their sizes are at scale 1 and grow with the
armature's scale, their masses with its cube.

The enemies', friends' and bosses' humanoid templates also carry a RagdollController, so their bodies
fall as ragdolls and go back to the pool after the ragdoll time. The player's body does not: a fallen
player waits for the relive where it fell, and a ragdoll would return it to the pool two seconds later.

The player's template carries the companion: a FlockEntity with its child "avatar", a small renderer
over the right shoulder.
"""

from avatars.values import r as _r

CHARACTER_LAYER = "Character"

# Seconds a ragdoll lies before the body sinks.
RAGDOLL_TIME = 2

# name: shape, local centre, size (box) or radius (sphere), mass at scale 1, the part it hangs from, the
# joint's anchor (local, the pivot it turns about) and limits (low twist, high twist, swing 1, swing 2).
PARTS = [
    ("Hips", "box", (0, 0.05, 0), (0.3, 0.2, 0.22), 12, None, None, None),
    ("Chest", "box", (0, 0.02, 0), (0.3, 0.44, 0.22), 12, "Hips", (0, -0.2, 0), (-15, 15, 30, 20)),
    ("Head", "sphere", (0, 0.1, 0), 0.13, 4, "Chest", (0, -0.1, 0), (-30, 30, 40, 30)),
    ("LeftUpperArm", "box", (0, -0.14, 0), (0.09, 0.28, 0.09), 2.5, "Chest", (0, 0, 0), (-30, 30, 70, 60)),
    ("RightUpperArm", "box", (0, -0.14, 0), (0.09, 0.28, 0.09), 2.5, "Chest", (0, 0, 0), (-30, 30, 70, 60)),
    ("LeftLowerArm", "box", (0, -0.13, 0), (0.08, 0.24, 0.08), 1.5, "LeftUpperArm", (0, 0, 0), (-10, 10, 90, 5)),
    ("RightLowerArm", "box", (0, -0.13, 0), (0.08, 0.24, 0.08), 1.5, "RightUpperArm", (0, 0, 0),
     (-10, 10, 90, 5)),
    ("LeftUpperLeg", "box", (0, -0.225, 0), (0.13, 0.45, 0.13), 7, "Hips", (0, 0, 0), (-20, 20, 60, 30)),
    ("RightUpperLeg", "box", (0, -0.225, 0), (0.13, 0.45, 0.13), 7, "Hips", (0, 0, 0), (-20, 20, 60, 30)),
    ("LeftLowerLeg", "box", (0, -0.24, 0), (0.11, 0.48, 0.11), 4, "LeftUpperLeg", (0, 0, 0), (-5, 5, 90, 5)),
    ("RightLowerLeg", "box", (0, -0.24, 0), (0.11, 0.48, 0.11), 4, "RightUpperLeg", (0, 0, 0), (-5, 5, 90, 5)),
]

# The companion: where it rides (the anchor, at scale 1) and how it looks.
AVATAR_POSITION = (0.8, 1.9, -0.6)
AVATAR_SIZE = 0.3




def _vec(values):
    return [_r(v) for v in values]


def _paths(tree, prefix=""):
    """Node name -> path from the root (the root's own name first), for every node of the tree."""
    path = prefix + tree["name"]
    found = {tree["name"]: (path, tree)}
    for child in tree.get("children", []):
        found.update(_paths(child, path + "/"))
    return found


# The order of a node's keys in the files (as generate_avatars.py writes them).
_NODE_KEYS = ["name", "layer", "position", "rotation", "scale", "components", "children"]


def _rewrite(tree, **changes):
    """Sets keys of a node, keeping the files' key order."""
    merged = dict(tree, **changes)
    tree.clear()
    for key in _NODE_KEYS + [k for k in merged if k not in _NODE_KEYS]:
        if key in merged:
            tree[key] = merged[key]


def _part_components(root, paths, name, shape, centre, size, mass, parent, anchor, limits, s):
    if shape == "box":
        collider = {"type": "BoxCollider", "isTrigger": True, "center": _vec(centre), "size": _vec(size)}
    else:
        collider = {"type": "SphereCollider", "isTrigger": True, "center": _vec(centre), "radius": _r(size)}
    components = [
        collider,
        {"type": "RigidBody", "mass": _r(mass * s ** 3), "drag": 0, "angularDrag": 0.05, "useGravity": True,
         "isKinematic": True},
    ]
    if parent:
        low, high, swing1, swing2 = limits
        components.append({"type": "CharacterJoint", "connectedBody": paths[parent][0], "anchor": _vec(anchor),
                           "axis": [0, 1, 0], "swingAxis": [1, 0, 0], "lowTwistLimit": low, "highTwistLimit": high,
                           "swing1Limit": swing1, "swing2Limit": swing2})
    components.append({"type": "BodyPart", "Owner": root["name"]})
    return components


def add_body(template, humanoid, is_player, s):
    """Adds the body parts and the ragdoll (humanoid rigs) and the companion (the player) to a template
    built by generate_avatars.py, in place. s is the armature's scale."""
    if humanoid:
        paths = _paths(template)
        for name, shape, centre, size, mass, parent, anchor, limits in PARTS:
            if name not in paths:
                raise SystemExit("%s: no bone %s for its body part" % (template["name"], name))
            bone = paths[name][1]
            components = bone.get("components", []) + _part_components(
                template, paths, name, shape, centre, size, mass, parent, anchor, limits, s)
            _rewrite(bone, layer=CHARACTER_LAYER, components=components)
        if not is_player:
            template["components"].append({"type": "RagdollController", "destroyTime": RAGDOLL_TIME})
    if is_player:
        avatar = {"name": "avatar", "position": _vec(v * s for v in AVATAR_POSITION), "components": [
            {"type": "MeshRenderer", "mesh": "Companion", "material": "Avatars/Materials/" + template["name"],
             "bounds": {"center": [0, 0, 0], "size": _vec([AVATAR_SIZE] * 3)}}]}
        _rewrite(template, children=template.get("children", []) + [avatar])
        template["components"].append({"type": "FlockEntity", "IsDummy": False})
    check_body(template, humanoid, is_player)


def check_body(template, humanoid, is_player):
    """What add_body promises; a broken table of this module stops the generator before it writes."""
    paths = _paths(template)
    parts = [name for name, (_, n) in paths.items()
             if any(c.get("type") == "BodyPart" for c in n.get("components", []))]
    if humanoid and sorted(parts) != sorted(p[0] for p in PARTS):
        raise SystemExit("%s: body parts %s" % (template["name"], ", ".join(sorted(parts))))
    if is_player and [c.get("name") for c in template.get("children", [])].count("avatar") != 1:
        raise SystemExit("%s: no single companion avatar" % template["name"])
