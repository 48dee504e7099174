"""Cover content for scripts/generate_avatars.py.

`add(files)` takes the files the main script built and adds:

- to the base layer of every character controller, the cover states and the cover offset move:
  "LowCover" and "LowCoverMove" (crouched behind a low cover, or behind a tall one while crouching; the
  body faces along the cover and walks forward along it), "TallCover" and "TallCoverMove" (standing with the
  back to a tall cover; the walk is sideways), and "MoveCoverOffset", the step out of the cover at a corner
  and back that the motor starts with the trigger "CornerAim" (its state behaviour "CharacterCoverOffset"
  reports the move's progress to the motor). The locomotion states enter the cover states on "IsInCover"
  and "IsInLowCover"; the cover states leave them when "IsInCover" clears. A cover state walks by the
  speed of the state it takes after (the crouch walk, the walk), so every kind keeps its own pace;

- the cover test scene Scenes/CoverTest: flat ground; a field of 30 covers, low and tall by turns, each
  with a spawn marker behind it (Spawns/Cover00 .. Cover29, facing the cover); adjacent pairs whose left
  cover turns by -90, -45, 0, 30, 60 and 90 degrees from the right one (Pairs/Angle<deg>/Left, Right); a low
  cover beside a tall one (Pairs/LowTall); tall covers with open and closed corners (Corners/Open,
  ClosedLeft, ClosedRight, Closed); the player's cover points CoverPoints/101 .. 103 behind three covers,
  with camera viewers of the same names under ViewerPoints; a navigation mesh, a camera and a light.

A cover is a trigger box on the "Cover" layer carrying the "Cover" component, with a solid wall of the same
box beneath it ("Wall", on the "Default" layer) that characters and bullets meet.
"""

import math

from avatars.values import cond, go, r, vec

COVER_OFFSET_BEHAVIOUR = "CharacterCoverOffset"
LOW_HEIGHT = 1.0
TALL_HEIGHT = 2.2
DEPTH = 0.4
WIDTH = 3.0
# A character of the soldiers' radius stands this far behind a cover's rear line.
STAND_BACK = 0.35

# The transitions every living state shares (death, roll, fall, jump, hit reaction, the immediate idle):
# the leading transitions of a locomotion state are these.
INTERRUPT_TARGETS = {"Dead", "Roll", "Fall", "Jump", "GetHitMove", "GetHit"}
# The base-layer states that enter cover.
ENTER_FROM = ["Idle", "Walk", "Run", "Sprint", "CrouchIdle", "CrouchWalk", "TurnLeft45", "TurnRight45",
              "TurnLeft90", "TurnRight90"]










# --- the controllers ----------------------------------------------------------------------------------------

def _is_interrupt(transition):
    if transition["to"] in INTERRUPT_TARGETS:
        return True
    return transition["to"] == "Idle" and transition.get("conditions") == [cond("ImmediateIdle")]


def _interrupts(state):
    """The leading shared transitions of a state."""
    out = []
    for t in state["transitions"]:
        if not _is_interrupt(t):
            break
        out.append(dict(t))
    return out


def _state(name, like, length, loop, motion=None, tag="Cover", behaviours=None):
    st = {"name": name, "tag": tag, "length": r(length), "speedParameter": "Speed", "loop": loop,
          "pose": like["pose"]}
    if motion and any(motion):
        st["rootMotion"] = vec(*motion)
    if behaviours:
        st["behaviours"] = behaviours
    st["transitions"] = []
    return st


def add_cover_states(controller):
    base = controller["layers"][0]
    states = base["states"]
    by = {st["name"]: st for st in states}
    interrupts = _interrupts(by["Idle"])
    walk_speed = by["Walk"].get("rootMotion", [0, 0, 0])[2]
    crouch_speed = by["CrouchWalk"].get("rootMotion", [0, 0, 0])[2]

    in_cover = cond("IsInCover")
    out_of_cover = cond("IsInCover", "IfNot")
    low = cond("IsInLowCover")
    tall = cond("IsInLowCover", "IfNot")
    moving = cond("MovementSpeed", "Greater", 0.1)
    stopped = cond("MovementSpeed", "Less", 0.05)

    low_idle = _state("LowCover", by["CrouchIdle"], 2.0, True)
    low_move = _state("LowCoverMove", by["CrouchWalk"], 1.1, True, motion=(0, 0, crouch_speed))
    tall_idle = _state("TallCover", by["Idle"], 2.0, True)
    tall_move = _state("TallCoverMove", by["Walk"], 1.0, True, motion=(walk_speed, 0, 0))
    offset = _state("MoveCoverOffset", by["Idle"], 0.4, False, tag="CoverOffset",
                    behaviours=[{"type": COVER_OFFSET_BEHAVIOUR, "IgnoreWhilePaused": True}])

    low_idle["transitions"] = interrupts + [
        go("Idle", [out_of_cover], 0.2), go("TallCover", [tall], 0.25),
        go("MoveCoverOffset", [cond("CornerAim")], 0.1), go("LowCoverMove", [moving], 0.2)]
    low_move["transitions"] = interrupts + [
        go("Walk", [out_of_cover], 0.2), go("TallCoverMove", [tall], 0.25), go("LowCover", [stopped], 0.2)]
    tall_idle["transitions"] = interrupts + [
        go("Idle", [out_of_cover], 0.2), go("LowCover", [low], 0.25),
        go("MoveCoverOffset", [cond("CornerAim")], 0.1), go("TallCoverMove", [moving], 0.2)]
    tall_move["transitions"] = interrupts + [
        go("Walk", [out_of_cover], 0.2), go("LowCoverMove", [low], 0.25), go("TallCover", [stopped], 0.2)]
    offset["transitions"] = interrupts + [
        go("Idle", [out_of_cover], 0.1, exit_time=1), go("LowCover", [low], 0.1, exit_time=1),
        go("TallCover", None, 0.1, exit_time=1)]

    enter = [go("LowCover", [in_cover, low], 0.2), go("TallCover", [in_cover, tall], 0.2)]
    for name in ENTER_FROM:
        transitions = by[name]["transitions"]
        at = len(_interrupts(by[name]))
        by[name]["transitions"] = transitions[:at] + [dict(t) for t in enter] + transitions[at:]
    states += [low_idle, low_move, tall_idle, tall_move, offset]


# --- the cover test scene -----------------------------------------------------------------------------------

def node(name, position=None, rotation=None, components=None, children=None, layer=None):
    n = {"name": name}
    if layer is not None:
        n["layer"] = layer
    if position is not None:
        n["position"] = [r(v) for v in position]
    if rotation is not None:
        n["rotation"] = rotation
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def _turn(yaw, x, z):
    """(x, z) in the frame of a yaw, as world (x, z)."""
    t = math.radians(yaw)
    return x * math.cos(t) + z * math.sin(t), -x * math.sin(t) + z * math.cos(t)


def cover(name, foot, yaw=0.0, height=LOW_HEIGHT, width=WIDTH, open_left=True, open_right=True):
    """A cover whose box stands on the ground at foot (its centre's ground point), facing yaw."""
    size = vec(width, height, DEPTH)
    return node(name, layer="Cover", position=[foot[0], height / 2, foot[1]], rotation=vec(0, yaw, 0),
                components=[{"type": "BoxCollider", "size": size, "isTrigger": True},
                            {"type": "Cover", "OpenLeft": open_left, "OpenRight": open_right}],
                children=[node("Wall", layer="Default", components=[{"type": "BoxCollider", "size": size}])])


def behind(foot, yaw, along=0.0):
    """Where a character stands behind a cover at foot: `along` toward its right, on the ground."""
    dx, dz = _turn(yaw, along, -(DEPTH / 2 + STAND_BACK))
    return [foot[0] + dx, 0, foot[1] + dz]


def marker(name, position, yaw=0):
    return node(name, position=position, rotation=vec(0, yaw, 0))


def left_of(foot, yaw, turn, width=WIDTH):
    """The foot of a cover turned by `turn` from the cover at foot whose right end meets its left end."""
    lx, lz = _turn(yaw, -width / 2, -DEPTH / 2)
    joint = (foot[0] + lx, foot[1] + lz)
    other = yaw + turn
    cx, cz = _turn(other, -width / 2, DEPTH / 2)
    return (joint[0] + cx, joint[1] + cz), other


def cover_scene():
    covers, spawns = [], []
    # The field: 6 columns by 5 rows, low and tall by turns, 30 spawn markers.
    for i in range(30):
        column, row = i % 6, i // 6
        foot = (-20 + 6 * column, -30 + 7 * row)
        yaw = 0
        tall = (i % 2) == 1
        covers.append(cover("Cover%02d" % i, foot, yaw, TALL_HEIGHT if tall else LOW_HEIGHT))
        spawns.append(marker("Cover%02d" % i, behind(foot, yaw), yaw))
    field = node("Field", children=covers)

    pairs = []
    for k, turn in enumerate((-90, -45, 0, 30, 60, 90)):
        foot = (24, -30 + 9 * k)
        left_foot, left_yaw = left_of(foot, 0, turn)
        pairs.append(node("Angle%d" % turn, children=[
            cover("Right", foot, 0, LOW_HEIGHT), cover("Left", left_foot, left_yaw, LOW_HEIGHT)]))
    low_foot = (24, 26)
    tall_foot, tall_yaw = left_of(low_foot, 0, 0)
    pairs.append(node("LowTall", children=[cover("Low", low_foot, 0, LOW_HEIGHT),
                                           cover("Tall", tall_foot, tall_yaw, TALL_HEIGHT)]))

    corners = []
    for i, (name, left, right) in enumerate([("Open", True, True), ("ClosedLeft", False, True),
                                             ("ClosedRight", True, False), ("Closed", False, False)]):
        corners.append(cover(name, (-20 + 8 * i, 10), 0, TALL_HEIGHT, open_left=left, open_right=right))

    # The player's cover points behind the first three covers of the open and closed corners, and their
    # camera viewers: behind and above, looking at the point.
    points, viewers = [], []
    for i, name in enumerate(["101", "102", "103"]):
        foot = (-20 + 8 * i, 10)
        at = behind(foot, 0)
        points.append(marker(name, at))
        viewers.append(marker(name, [at[0] + 0.6, 1.8, at[2] - 3.0], 0))

    return {
        "name": "CoverTest",
        "nodes": [
            node("Level", children=[node("Ground", layer="Ground", position=[0, -0.5, 0],
                                         components=[{"type": "BoxCollider", "size": [80, 1, 80]}])]),
            node("Covers", children=[field, node("Pairs", children=pairs), node("Corners", children=corners)]),
            node("NavMesh", components=[{"type": "NavMeshSurface", "agentRadius": 0.4, "agentHeight": 2,
                                         "agentMaxClimb": 0.4, "agentMaxSlope": 50}]),
            node("Spawns", children=spawns),
            node("CoverPoints", children=points),
            node("ViewerPoints", children=viewers),
            node("MainCamera", position=[0, 30, -50], rotation=vec(35, 0, 0),
                 components=[{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 200}]),
            node("Light", position=[0, 20, 0], rotation=vec(50, -30, 0),
                 components=[{"type": "Light", "lightType": 1, "intensity": 1}]),
        ],
    }


def add(files):
    for path, content in files.items():
        if path.startswith("Avatars/Controllers/"):
            add_cover_states(content)
    files["Scenes/CoverTest"] = cover_scene()
