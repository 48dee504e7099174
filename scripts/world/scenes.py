#!/usr/bin/env python3
"""Builds the level geometry of the battle scenes (assets/Scenes/Battle_*.json) from their maps' anchors.

Each big map (Datas/BigMapData_A and _B) names its scene (`SceneName`) and its anchors
(`SceneAnchorPath`); the battle instantiates the anchors at the origin, so a zone's points stand at the
sum of the positions of the nodes above them. For every scene the script writes one top-level node,
"Generated", and leaves every other top-level node of the file as it is (hand-made scenery, the old
"Environment", "Lights" and "SpawnArea" nodes). Below "Generated":

- "NavMesh": the scene's `NavMeshSurface`, built from the static colliders below when the scene loads.
- "Ground": one slab per zone on the "Ground" layer, its top at the zone's floor, reaching `MARGIN`
  beyond every ground-level point and cover of the zone; the slabs are the navmesh's walkable ground.
- "Covers": one solid block per anchor cover (layer "Default", a box of the cover's trigger footprint
  and height), so a character in cover has something solid between it and its enemies and shots stop
  there. Each block is a "Not Walkable" `NavMeshSource`: its top never becomes a navmesh island, its
  sides cut the ground mesh around it.
- "TallCovers": a pair of adjacent tall covers (2 high; the anchors' covers are all 1 high) beside the
  first zone, on the enemies' side and facing the player: each a `Cover` trigger on the "Cover" layer
  with a solid block below it as the anchor covers have. Their facing corners meet, so the covers join as
  neighbours when they start; the joined ends are closed, the outer ends open. They stand outside the
  zone's points, so no walk of the battle passes them, and the first zone's ground reaches `MARGIN`
  around them, so characters walk up to them on the navmesh.
- "Markers" (the scenes of `MARKED_SCENES` only): area markers on the "Zone" layer, box triggers with a
  `DarkZone`, `LightZone` or `GrassZone`: a dark zone over the tall covers holding a light zone at their
  back, and a grass patch on the other side of the first zone.
- "Scenery": props along the sides of each area and a skyline far off, without colliders, each group
  under a `CameraCulling` (the skyline in the far table, culled by angle only).

    scripts/world/scenes.py            rewrite the battle scenes
    scripts/world/scenes.py --check    write nothing; exit 1 naming each file that is out of date
"""

import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ASSETS = os.path.join(ROOT, "assets")
MAP_TABLES = ["Datas/BigMapData_A.json", "Datas/BigMapData_B.json"]
NODE = "Generated"

# How far the ground reaches beyond the outermost point or cover of a zone, and how thick a slab is.
MARGIN = 3.0
SLAB = 1.0
# The navmesh: an agent a little slimmer than a character's capsule (0.35), so the cover points, a
# quarter of a unit in front of their blocks, lie within a few centimetres of the mesh.
SURFACE = {
    "type": "NavMeshSurface",
    "agentRadius": 0.3,
    "agentHeight": 2,
    "agentMaxClimb": 0.4,
    "agentMaxSlope": 45,
}
NOT_WALKABLE = 1
# The tall covers: the size of their boxes, how far beside the zone's outermost point or cover their
# inner end stands, and the scenes that get area markers.
TALL_COVER_SCALE = [2.5, 2, 0.5]
TALL_COVER_GAP = 3.0
MARKED_SCENES = ("Battle_Desert", "Battle_Factory")
GROUND_MATERIAL = "Props/Materials/Scenery_Ground"
BLOCK_MATERIAL = "Props/Materials/Scenery_Concrete"
PROP_MATERIAL = "Props/Materials/Scenery_Crate"


def dump(value):
    """One-space indents, with every object or list that fits in WIDTH columns written on one line."""
    return write(value, 0) + "\n"


WIDTH = 120


def write(value, depth, lead=0):
    """value at indent depth, after lead columns of key on its first line."""
    flat = json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
    if not isinstance(value, (dict, list)) or not value or depth + lead + len(flat) <= WIDTH:
        return flat
    pad = " " * (depth + 1)
    if isinstance(value, dict):
        items = []
        for k, v in value.items():
            key = json.dumps(k, ensure_ascii=False) + ": "
            items.append(pad + key + write(v, depth + 1, len(key)))
        return "{\n" + ",\n".join(items) + "\n" + " " * depth + "}"
    items = [pad + write(v, depth + 1) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * depth + "]"


def num(x):
    """A coordinate as the files write it: whole numbers without a fraction, others to 4 places."""
    x = round(float(x), 4)
    if x == int(x):
        return int(x)
    return x


def vec(v):
    return [num(c) for c in v]


def position_of(node):
    return [float(c) for c in node.get("position", [0, 0, 0])]


def check_plain(node, where):
    """Containers above the points only move them: a turned or scaled one would need more than a sum."""
    rotation = node.get("rotation", [0, 0, 0])
    scale = node.get("scale", [1, 1, 1])
    if any(float(c) != 0 for c in rotation) or any(float(c) != 1 for c in scale):
        raise SystemExit("scenes: %s: '%s' is turned or scaled; only moved containers are handled" %
                         (where, node.get("name", "")))


def add(a, b):
    return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]


def is_ground_point(name):
    """Points a character stands on: not the drone's air points 11 and 12, nor the flyers' 5xx."""
    if name in ("11", "12"):
        return False
    if len(name) == 3 and name[0] == "5":
        return False
    return True


class Zone:
    def __init__(self, area_key, name, origin):
        self.name = "%s_%s" % (area_key, name)
        self.area = area_key
        self.origin = origin
        self.points = []  # (name, world position)
        self.covers = []  # (name, world position, rotation, scale)
        self.extra_covers = []  # the scene's own covers standing on this zone's ground, same form


def zones_of(anchors, where):
    check_plain(anchors, where)
    root = position_of(anchors)
    zones = []
    for area in anchors.get("children", []):
        check_plain(area, where)
        at_area = add(root, position_of(area))
        for zone_list in area.get("children", []):
            check_plain(zone_list, where)
            at_list = add(at_area, position_of(zone_list))
            key = area.get("name", "") + zone_list.get("name", "")
            for template in zone_list.get("children", []):
                check_plain(template, where)
                zone = Zone(key, template.get("name", ""), add(at_list, position_of(template)))
                for part in template.get("children", []):
                    if part.get("name") not in ("covers", "points"):
                        continue
                    check_plain(part, where)
                    at_part = add(zone.origin, position_of(part))
                    for child in part.get("children", []):
                        at = add(at_part, position_of(child))
                        if part["name"] == "points":
                            zone.points.append((child.get("name", ""), at))
                        else:
                            zone.covers.append((child.get("name", ""), at, child.get("rotation", [0, 0, 0]),
                                                child.get("scale", [1, 1, 1])))
                zones.append(zone)
    return zones


def footprint(position, rotation, scale):
    """The corners of a cover box on the ground plane (x, z); covers turn about the vertical only."""
    if float(rotation[0]) != 0 or float(rotation[2]) != 0:
        raise SystemExit("scenes: a cover tilted by %s is not handled" % (rotation,))
    yaw = math.radians(float(rotation[1]))
    c, s = math.cos(yaw), math.sin(yaw)
    hx, hz = float(scale[0]) / 2, float(scale[2]) / 2
    corners = []
    for dx, dz in ((-hx, -hz), (hx, -hz), (hx, hz), (-hx, hz)):
        corners.append((position[0] + c * dx + s * dz, position[2] - s * dx + c * dz))
    return corners


def box(size, trigger=False):
    collider = {"type": "BoxCollider", "size": vec(size)}
    if trigger:
        collider["isTrigger"] = True
    return collider


def renderer(size, material):
    return {
        "type": "MeshRenderer",
        "mesh": "Cube",
        "material": material,
        "bounds": {"size": vec(size)},
    }


def ground_of(zone):
    xs, zs, ys = [], [], []
    for name, at in zone.points:
        if is_ground_point(name):
            xs.append(at[0])
            zs.append(at[2])
            ys.append(at[1])
    for _, at, rotation, scale in zone.covers + zone.extra_covers:
        for x, z in footprint(at, rotation, scale):
            xs.append(x)
            zs.append(z)
    if not xs:
        return None
    floor = min(ys) if ys else 0.0
    size = [max(xs) - min(xs) + 2 * MARGIN, SLAB, max(zs) - min(zs) + 2 * MARGIN]
    centre = [(max(xs) + min(xs)) / 2, floor - SLAB / 2, (max(zs) + min(zs)) / 2]
    return {
        "name": zone.name,
        "layer": "Ground",
        "position": vec(centre),
        "scale": vec(size),
        "components": [box([1, 1, 1]), renderer([1, 1, 1], GROUND_MATERIAL)],
    }


def cover_block(name, at, rotation, scale):
    node = {"name": name, "layer": "Default", "position": vec(at)}
    if any(float(c) != 0 for c in rotation):
        node["rotation"] = vec(rotation)
    node["scale"] = vec(scale)
    node["components"] = [
        box([1, 1, 1]),
        {"type": "NavMeshSource", "useColliders": True, "area": NOT_WALKABLE},
        renderer([1, 1, 1], BLOCK_MATERIAL),
    ]
    return node


def covers_of(zone):
    return {
        "name": zone.name,
        "components": [{"type": "CameraCulling"}],
        "children": [cover_block(*cover) for cover in zone.covers],
    }


def tall_covers_at(zone):
    """The two tall covers beside the zone: on the side of larger x, as deep as the enemies' covers (those
    turned against the zone's first cover) and facing as they do; (name, position, rotation, scale) each."""
    first = next((c for c in zone.covers if c[0] == "Cover101"), None)
    facing = (float(first[2][1]) + 180) % 360 if first else 180.0
    enemy = [c for c in zone.covers if abs((float(c[2][1]) - facing + 180) % 360 - 180) < 1]
    depth = sum(c[1][2] for c in enemy) / len(enemy) if enemy else zone.origin[2] + 16
    xs = [at[0] for name, at in zone.points if is_ground_point(name)]
    for _, at, rotation, scale in zone.covers:
        xs.extend(x for x, _ in footprint(at, rotation, scale))
    floor = min([at[1] for name, at in zone.points if is_ground_point(name)] or [0.0])
    width = TALL_COVER_SCALE[0]
    inner = max(xs) + TALL_COVER_GAP
    # Facing -z a cover's left end is its end of larger x: the nearer cover's left end meets the farther
    # one's right end.
    rotation = [0, facing, 0]
    y = floor + TALL_COVER_SCALE[1] / 2
    return [("TallCoverA", [inner + width / 2, y, depth], rotation, list(TALL_COVER_SCALE)),
            ("TallCoverB", [inner + 1.5 * width, y, depth], rotation, list(TALL_COVER_SCALE))]


def tall_cover(name, at, rotation, scale, open_left, open_right):
    block = {
        "name": "Block",
        "layer": "Default",
        "components": [
            box([1, 1, 1]),
            {"type": "NavMeshSource", "useColliders": True, "area": NOT_WALKABLE},
            renderer([1, 1, 1], BLOCK_MATERIAL),
        ],
    }
    return {
        "name": name,
        "layer": "Cover",
        "position": vec(at),
        "rotation": vec(rotation),
        "scale": vec(scale),
        "components": [box([1, 1, 1], trigger=True),
                       {"type": "Cover", "OpenLeft": open_left, "OpenRight": open_right}],
        "children": [block],
    }


def tall_covers_of(covers):
    (a_name, a_at, a_rot, a_scale), (b_name, b_at, b_rot, b_scale) = covers
    # The nearer cover's left end and the farther one's right end are joined, so neither is a corner.
    return {
        "name": "TallCovers",
        "components": [{"type": "CameraCulling"}],
        "children": [tall_cover(a_name, a_at, a_rot, a_scale, False, True),
                     tall_cover(b_name, b_at, b_rot, b_scale, True, False)],
    }


def marker(name, kind, at, size, fields):
    return {
        "name": name,
        "layer": "Zone",
        "position": vec(at),
        "scale": vec(size),
        "components": [box([1, 1, 1], trigger=True), dict({"type": kind}, **fields)],
    }


def markers_of(zone, covers):
    """A dark zone over the tall covers and the ground behind them, a light zone at their back (a lamp on
    the wall), and a grass patch on the other side of the zone, around its outermost enemy point there."""
    (_, a_at, _, _), (_, b_at, _, _) = covers
    centre = [(a_at[0] + b_at[0]) / 2, a_at[1] - TALL_COVER_SCALE[1] / 2, a_at[2]]
    floor = centre[1]
    xs = [at for name, at in zone.points if is_ground_point(name)]
    far_left = min(xs, key=lambda at: (at[0], -at[2])) if xs else zone.origin
    return {
        "name": "Markers",
        "children": [
            marker("Dark", "DarkZone", [centre[0], floor + 2, centre[2] + 2], [10, 4, 10],
                   {"Type": 0, "DefaultValue": 6, "AlertValue": 12}),
            marker("Light", "LightZone", [centre[0], floor + 1.5, centre[2] + 1.5], [3, 3, 2],
                   {"Type": 1, "Value": 1}),
            marker("Grass", "GrassZone", [far_left[0], floor + 0.75, far_left[2]], [4, 1.5, 6],
                   {"Type": 0, "DefaultValue": 1, "AlertValue": 6}),
        ],
    }


def scenery_of(area_key, zones):
    """Crates and walls beside the area's ground, clear of every point: renderers only, no colliders."""
    slabs = [g for g in (ground_of(z) for z in zones) if g]
    if not slabs:
        return None
    left = min(s["position"][0] - s["scale"][0] / 2 for s in slabs)
    right = max(s["position"][0] + s["scale"][0] / 2 for s in slabs)
    near = min(s["position"][2] - s["scale"][2] / 2 for s in slabs)
    far = max(s["position"][2] + s["scale"][2] / 2 for s in slabs)
    floor = min(s["position"][1] + SLAB / 2 for s in slabs)
    children = []
    length = far - near
    for side, x in (("L", left - 1.5), ("R", right + 1.5)):
        children.append({
            "name": "Wall" + side,
            "position": vec([x, floor + 2, near + length / 2]),
            "scale": vec([1, 4, length]),
            "components": [renderer([1, 1, 1], BLOCK_MATERIAL)],
        })
        z = near + 4
        i = 1
        while z < far - 2:
            children.append({
                "name": "Crate%s%02d" % (side, i),
                "position": vec([x + (1.6 if side == "L" else -1.6), floor + 0.6, z]),
                "scale": [1.2, 1.2, 1.2],
                "components": [renderer([1, 1, 1], PROP_MATERIAL)],
            })
            z += 12
            i += 1
    return {"name": area_key, "components": [{"type": "CameraCulling"}], "children": children}


def skyline_of(zones):
    xs = [z.origin[0] for z in zones] or [0.0]
    zs = [z.origin[2] for z in zones] or [0.0]
    children = []
    far = max(zs) + 120
    for i, x in enumerate((min(xs) - 80, (min(xs) + max(xs)) / 2, max(xs) + 80)):
        size = [40, 30 + 10 * i, 20]
        children.append({
            "name": "Tower%d" % (i + 1),
            "position": vec([x, size[1] / 2, far]),
            "scale": vec(size),
            "components": [renderer([1, 1, 1], BLOCK_MATERIAL)],
        })
    return {
        "name": "Skyline",
        "components": [{"type": "CameraCulling", "IsCullDistance": False}],
        "children": children,
    }


def generated(zones, marked):
    areas = []
    for zone in zones:
        if zone.area not in areas:
            areas.append(zone.area)
    tall = zones[0].extra_covers if zones else []
    scenery = [s for s in (scenery_of(a, [z for z in zones if z.area == a]) for a in areas) if s]
    children = [
        {"name": "NavMesh", "components": [dict(SURFACE)]},
        {"name": "Ground", "children": [g for g in (ground_of(z) for z in zones) if g]},
        {"name": "Covers", "children": [covers_of(z) for z in zones]},
    ]
    if tall:
        children.append(tall_covers_of(tall))
        if marked:
            children.append(markers_of(zones[0], tall))
    children.append({"name": "Scenery", "children": scenery + [skyline_of(zones)]})
    return {"name": NODE, "children": children}


def check_points_clear(zones, where):
    """A ground point inside a cover block could never be reached: the anchors must be mended."""
    blocks = []
    for zone in zones:
        for name, at, rotation, scale in zone.covers + zone.extra_covers:
            blocks.append((zone.name, name, at, rotation, scale))
    for zone in zones:
        for name, at in zone.points:
            if not is_ground_point(name):
                continue
            for zone_name, cover, c_at, rotation, scale in blocks:
                yaw = math.radians(float(rotation[1]))
                dx, dz = at[0] - c_at[0], at[2] - c_at[2]
                lx = math.cos(yaw) * dx - math.sin(yaw) * dz
                lz = math.sin(yaw) * dx + math.cos(yaw) * dz
                bottom = c_at[1] - float(scale[1]) / 2
                if (abs(lx) < float(scale[0]) / 2 and abs(lz) < float(scale[2]) / 2 and
                        bottom - 0.01 <= at[1] < bottom + float(scale[1])):
                    raise SystemExit("scenes: %s: point '%s' of zone '%s' stands inside cover '%s' of '%s'" %
                                     (where, name, zone.name, cover, zone_name))


def scenes_and_anchors():
    """Each battle scene with the anchors of the maps that play in it (the same for every map)."""
    pairs = {}
    for table in MAP_TABLES:
        with open(os.path.join(ASSETS, table), encoding="utf-8") as f:
            maps = json.load(f)
        for row in maps:
            scene = row.get("SceneName", "")
            anchors = row.get("SceneAnchorPath", "")
            if not scene or not anchors:
                continue
            known = pairs.setdefault(scene, anchors)
            if known != anchors:
                raise SystemExit("scenes: %s plays with both %s and %s" % (scene, known, anchors))
    return sorted(pairs.items())


def rewrite(scene, zones, marked):
    nodes = scene.setdefault("nodes", [])
    made = generated(zones, marked)
    for i, node in enumerate(nodes):
        if node.get("name") == NODE:
            nodes[i] = made
            break
    else:
        nodes.append(made)
    return scene


def main(argv):
    check = "--check" in argv
    stale = []
    for scene_name, anchors_path in scenes_and_anchors():
        path = os.path.join(ASSETS, "Scenes", scene_name + ".json")
        with open(os.path.join(ASSETS, anchors_path + ".json"), encoding="utf-8") as f:
            zones = zones_of(json.load(f), anchors_path)
        if zones:
            zones[0].extra_covers = tall_covers_at(zones[0])
        check_points_clear(zones, anchors_path)
        with open(path, encoding="utf-8") as f:
            old = f.read()
        new = dump(rewrite(json.loads(old), zones, scene_name in MARKED_SCENES))
        if new == old:
            continue
        if check:
            stale.append(os.path.relpath(path, ROOT))
            continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(new)
    if stale:
        for path in stale:
            print("scenes: %s is out of date" % path)
        print("scenes: run scripts/world/scenes.py")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
