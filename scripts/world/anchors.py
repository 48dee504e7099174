#!/usr/bin/env python3
"""Gives the cover nodes of the map anchors (assets/SceneAnchors/Anchors_*.json) their physics.

A cover is a trigger box on the "Cover" layer: each child of a zone's "covers" node gets the layer and a
trigger `BoxCollider` of unit size, first among its components (the `Cover` finds it when it wakes). The
node's scale gives the box its extent, so a cover scaled [2.5, 1, 0.5] is a box 2.5 wide, 1 high and 0.5
deep. Everything else in the files is kept as it is, and running the script twice gives the same bytes.

    scripts/world/anchors.py            rewrite the anchors files
    scripts/world/anchors.py --check    write nothing; exit 1 naming each file that is out of date
"""

import glob
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ANCHORS = os.path.join(ROOT, "assets", "SceneAnchors")

COLLIDER = {"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": True}


def dump(value):
    """The files' own layout: one-space indents, lists of numbers on one line."""
    text = json.dumps(value, indent=1, ensure_ascii=False)
    numbers = re.compile(r"\[\s*((?:-?[\d.eE+-]+,\s*)*-?[\d.eE+-]+)\s*\]")
    text = numbers.sub(lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)
    return text + "\n"


def with_collider(cover):
    """The cover node on the cover layer with its trigger box first; the keys keep their order."""
    node = {}
    for key, value in cover.items():
        if key == "layer":
            continue
        node[key] = value
        if key == "name":
            node["layer"] = "Cover"
    if "layer" not in node:
        node = {"layer": "Cover", **node}
    others = [c for c in node.get("components", []) if c.get("type") != "BoxCollider"]
    node["components"] = [dict(COLLIDER)] + others
    return node


def covers_of(anchors):
    """Each "covers" node of the tree: root / area / list / template / covers."""
    for area in anchors.get("children", []):
        for zone_list in area.get("children", []):
            for template in zone_list.get("children", []):
                for part in template.get("children", []):
                    if part.get("name") == "covers":
                        yield part


def rewrite(anchors):
    for covers in covers_of(anchors):
        covers["children"] = [with_collider(c) for c in covers.get("children", [])]
    return anchors


def main(argv):
    check = "--check" in argv
    stale = []
    for path in sorted(glob.glob(os.path.join(ANCHORS, "Anchors_*.json"))):
        with open(path, encoding="utf-8") as f:
            old = f.read()
        new = dump(rewrite(json.loads(old)))
        if new == old:
            continue
        if check:
            stale.append(os.path.relpath(path, ROOT))
            continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(new)
    if stale:
        for path in stale:
            print("anchors: %s is out of date" % path)
        print("anchors: run scripts/world/anchors.py")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
