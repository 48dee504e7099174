"""What every content module reads the same way: the shipped tables, and the nodes and components of a
template tree."""

import json
import os

ASSETS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "assets")


def table(name):
    """The shipped data table `name` (assets/Datas/<name>.json)."""
    with open(os.path.join(ASSETS, "Datas", name + ".json"), encoding="utf-8") as f:
        return json.load(f)


def rows(data):
    """The rows of a table, whether it is stored as a list or keyed by id."""
    return list(data.values()) if isinstance(data, dict) else data


def component(template, kind):
    """The first component of that type on the template's root, or None."""
    for c in template.get("components", []):
        if c.get("type") == kind:
            return c
    return None


def find(node, name, path=None):
    """The first node of that name in the tree, depth first. With a `path` (a list of the names above the
    node), the node and the list of names from the root down to it."""
    here = None if path is None else path + [node.get("name", "Node")]
    if node.get("name") == name:
        return node if path is None else (node, here)
    for child in node.get("children", []):
        found = find(child, name, here)
        if found:
            return found
    return None
