"""The super fires' sounds: each bombardment blast plays its record's `SoundPath` (Datas/SuperFireInfo), so
every path the records name is declared in the resource manifest with its length. The scene objects the
records' `Path` names are written with the throwables' scenery (scripts/combat/throwables.py).

    apply(files)    declares the clips
"""

import json
import os

ORDER = 55

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(os.path.dirname(os.path.dirname(HERE)), "assets")

MANIFEST = "ResourceManifest"
# Seconds of each blast's sound: a bomb's whistle and blast, a shell's shorter crack.
SOUND_LENGTHS = {
    "Audio/superfire_airstrike": 2.0,
    "Audio/superfire_artillery": 1.6,
}


def apply(files):
    with open(os.path.join(ASSETS, "Datas", "SuperFireInfo.json"), encoding="utf-8") as f:
        records = json.load(f)
    clips = files.setdefault(MANIFEST, {}).setdefault("clips", {})
    for record in records:
        path = record.get("SoundPath", "")
        if not path:
            continue
        if path not in SOUND_LENGTHS:
            raise SystemExit("superfire: no length for the sound %s of super fire %s" % (path, record.get("Id")))
        clips[path] = {"length": SOUND_LENGTHS[path]}
