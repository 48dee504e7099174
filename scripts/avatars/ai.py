"""The AI's locomotion on the battle characters.

- Every AI-driven character (each template of the actor table but the player's: enemies, bosses, the
  friendly soldier, drones and the helicopter) gets "AIMovement" (its orders, path follower and reports;
  the settings keep the component's defaults: roll trigger 2, roll corridor 4, circle delay 2, obstruction
  radius 1.5, 0.75 off the path) and "AIWalkDirection" (the body turns along the walk, at twice its
  "Speed"). The flying kinds carry them too, for the air tasks' orders; they ignore avoidance (the actor's
  "IsIgnoreAvoid"), so an idle one never steps aside.
- The player's template keeps the "AIMovement" its controls run between cover points with, and gets a
  "NavMeshObstacle": a capsule the size of its collider that does not carve the navmesh (the movement
  switches it off while the player runs and on while it stands, so walking agents steer round a standing
  player without the mesh being recut as it moves). No "AIWalkDirection": the player turns by its own
  controls.
- The kinds that fight from cover (the soldiers, the captain, the guard, the commander and the friendly
  soldier) get "CloseToCover" too, with its defaults: their graphs order the cover searches. Zombies,
  drones, the helicopter and the other bosses fight in the open.
- The guard, which carries a flashlight (tools.py), gets "AIFlashlight": it counts the dark zones the guard
  stands in, reports when light is needed ("OnNeedLight", "OnDontNeedLight") and lights the flashlight on
  the graph's orders; it finds the flashlight by searching the inventory.
- Every AI kind (each character whose record's "AIConfig" names a graph: the enemies, the bosses, the
  friends and the drones) sees and hears: an "AISight" (how far it sees: 30, the sniper 60; the tasks cap
  their sight at it, after the area markers) and an "AIAlertReceiver" (a hostile noise of another side
  alerts the actor and sends its graphs "OnAlert"), put before its "AIListener" (added here with Hearing 1
  when the arms gave it none) so the listener finds it.

    apply(files)    adds the components to the character templates of the files (in place)
"""

from avatars import trees
from avatars.values import r, vec

MOVEMENT = {"type": "AIMovement"}
SIGHT_DISTANCE = 30
SIGHT_BY_PREFAB = {"Enemy_Soldier_Sniper": 60}
ALERT_RECEIVER = {"type": "AIAlertReceiver"}
LISTENER = {"type": "AIListener", "Hearing": 1}
WALK_DIRECTION = {"type": "AIWalkDirection", "Speed": 6}
COVER_SEEKER = {"type": "CloseToCover"}
# The characters that take cover, by template name prefix.
COVER_TAKERS = ("Enemy_Soldier_", "Enemy_Captain", "Enemy_Guard", "Boss_Commander", "Friend_")
# The characters that light a flashlight they carry, by template name.
FLASHLIGHT_USERS = ("Enemy_Guard",)
FLASHLIGHT_USER = {"type": "AIFlashlight"}


def _characters(files):
    """The character templates (a root "Actor" directly under Avatars/), by path."""
    for path, content in sorted(files.items()):
        if not path.startswith("Avatars/") or path.count("/") != 1 or not isinstance(content, dict):
            continue
        if trees.component(content, "Actor") is not None:
            yield path, content


def _takes_cover(path):
    return path[len("Avatars/"):].startswith(COVER_TAKERS)


def _is_player(path):
    return path.startswith("Avatars/Player")


def obstacle(template):
    """The player's obstacle: a capsule as tall and wide as its collider, not carving."""
    capsule = trees.component(template, "CapsuleCollider")
    if capsule is None:
        raise SystemExit("%s: no capsule to size the navmesh obstacle by" % template["name"])
    height = capsule["height"]
    return {"type": "NavMeshObstacle", "shape": 1, "center": vec(0, height / 2, 0),
            "radius": r(capsule["radius"]), "height": r(height), "carving": False}


def _insert_after(components, type_name, component):
    for i, c in enumerate(components):
        if c["type"] == type_name:
            components.insert(i + 1, component)
            return
    raise SystemExit("no %s to put %s after" % (type_name, component["type"]))


def _ai_prefabs():
    """The prefabs whose record's AIConfig names at least one graph."""
    prefabs = set()
    for record in trees.table("Actors").values():
        config = record.get("AIConfig") or {}
        if config.get("BTNames") or config.get("FSMNames"):
            prefabs.add(record.get("Prefab", ""))
    return prefabs


def add_senses(path, template):
    """The sight, and the alert receiver ahead of the listener (which finds it when it wakes)."""
    components = template["components"]
    for kind in ("AISight", "AIAlertReceiver"):
        if trees.component(template, kind) is not None:
            raise SystemExit("%s: %s is already there" % (path, kind))
    prefab = path[len("Avatars/"):]
    components.append({"type": "AISight", "Distance": SIGHT_BY_PREFAB.get(prefab, SIGHT_DISTANCE)})
    listener = trees.component(template, "AIListener")
    if listener is None:
        components.append(dict(ALERT_RECEIVER))
        components.append(dict(LISTENER))
    else:
        components.insert(components.index(listener), dict(ALERT_RECEIVER))


def apply(files):
    players = 0
    ai_prefabs = _ai_prefabs()
    for path, template in _characters(files):
        components = template["components"]
        if _is_player(path):
            players += 1
            if trees.component(template, "AIWalkDirection") is not None:
                raise SystemExit("%s: the player turns by its controls, not along its walk" % path)
            _insert_after(components, "AIMovement", obstacle(template))
            continue
        wanted = (MOVEMENT, WALK_DIRECTION) + ((COVER_SEEKER,) if _takes_cover(path) else ())
        if path[len("Avatars/"):] in FLASHLIGHT_USERS:
            wanted += (FLASHLIGHT_USER,)
        for component in wanted:
            if trees.component(template, component["type"]) is not None:
                raise SystemExit("%s: %s is already there" % (path, component["type"]))
            components.append(dict(component))
        if path[len("Avatars/"):] in ai_prefabs:
            add_senses(path, template)
    if not players:
        raise SystemExit("no player template to carry the navmesh obstacle")
    return files
