"""The helicopter's flight: its controller, its engine sound and the ground marker its aim shows.

Every character template of the "Helicopter" body kind flies on the rigid body of its root under a
"HelicopterController" there, the node its graphs run on (the air tasks take it as their agent):
- the body falls under gravity (the motor's own gravity is off and the motor leaves moving and turning the
  body to the controller: "IsCustomController"), turns only about the vertical (the controller sets the
  pitch and roll itself) and has a linear and an angular drag that only damp (the lift scales with the
  mass, so the mass cancels out of the hover);
- the hover: the lift, EngineForce x (1 - height / EffectiveHeight) per unit of mass, meets gravity at
  EffectiveHeight x (1 - g / EngineForce). The template's engine force is below gravity (the helicopter
  settles while its graph has not started); the graph's TakeFlight adds `take_flight_height(record)`, which
  puts the hover at the record's FlightHeight over ground level, where the spawner puts it in the air;
- "EngineSound", a looping 3D AudioSource of the engine clip, whose pitch the engine force sets.

The ground marker (TARGET_PREVIEW) is a flat disc of unit size that AirAim scales to its TargetRadius.

    apply(files)    adds the flight to the helicopter templates and writes the marker (in place)
"""

from avatars.trees import component as _component, rows as _rows, table as _table
from avatars.values import r as _r

GRAVITY = 9.81
EFFECTIVE_HEIGHT = 20.0
RESTING_ENGINE_FORCE = 8.0
MASS_DRAG = 1.0
ANGULAR_DRAG = 3.0
FREEZE_ROTATION_X_Z = 16 | 64
ENGINE_CLIP = "Audio/Vehicles/helicopter_engine"
TARGET_PREVIEW = "Effects/RawArts/common/effects_TargetPreview"
MARKER_MATERIAL = "Effects/RawArts/common/Materials/effects_common"


def take_flight_height(flight_height):
    """The engine force TakeFlight adds so that the hover sits flight_height over ground level."""
    if not 0 <= flight_height < EFFECTIVE_HEIGHT:
        raise SystemExit("a flight height of %s is outside the lift's reach (0 to %s)" % (flight_height,
                                                                                        EFFECTIVE_HEIGHT))
    return _r(GRAVITY / (1.0 - flight_height / EFFECTIVE_HEIGHT) - RESTING_ENGINE_FORCE)


def flight_height_of(prefab):
    """The FlightHeight of the first actor record of the template."""
    for record in _rows(_table("Actors")):
        if record.get("Prefab") == prefab:
            return record.get("FlightHeight", 0.0)
    raise SystemExit("no actor record for %s" % prefab)


def _is_helicopter(template):
    animator = _component(template, "Animator") or {}
    return animator.get("controller", "").endswith("/Helicopter")


def _fly(template):
    name = template["name"]
    body = _component(template, "RigidBody")
    if body is None:
        raise SystemExit("%s: no rigid body to fly" % name)
    body.update({"useGravity": True, "drag": MASS_DRAG, "angularDrag": ANGULAR_DRAG,
                 "constraints": FREEZE_ROTATION_X_Z})
    motor = _component(template, "CharacterMotor")
    motor.update({"Gravity": 0, "IsCustomController": True})
    template.setdefault("children", []).append({
        "name": "EngineSound",
        "components": [{"type": "AudioSource", "clip": ENGINE_CLIP, "loop": True, "playOnAwake": True,
                        "spatialBlend": 1, "volume": 0.6}]})
    components = template["components"]
    at = components.index(motor)
    components.insert(at + 1, {
        "type": "HelicopterController", "HelicopterSound": name + "/EngineSound", "HelicopterModel": name,
        "TurnForce": 3, "ForwardForce": 10, "ForwardTiltForce": 20, "TurnTiltForce": 30,
        "EffectiveHeight": EFFECTIVE_HEIGHT, "turnTiltForcePercent": 1.5, "EngineForce": RESTING_ENGINE_FORCE})


def _marker():
    return {"name": TARGET_PREVIEW.rsplit("/", 1)[-1],
            "components": [{"type": "MeshRenderer", "mesh": "PreviewDisc", "material": MARKER_MATERIAL,
                            "bounds": {"center": [0, 0, 0], "size": [1, 0.02, 1]}}]}


def apply(files):
    for path, template in files.items():
        if path.startswith("Avatars/") and isinstance(template, dict) and _is_helicopter(template):
            _fly(template)
    files[TARGET_PREVIEW] = _marker()
