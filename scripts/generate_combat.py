#!/usr/bin/env python3
"""Writes the combat content: weapon, projectile, effect, prop, throwable and super-fire templates.

Each module under scripts/combat/ adds its share to one dictionary of files (path under assets/, without
".json", to its content) through `apply(files)`; the modules run in the order of their `ORDER` number, so a
later one may add to what an earlier one wrote (the weapon templates first, their sights and effects after).
Content that lives on the character templates is not written here: scripts/generate_avatars.py and its
modules under scripts/avatars/ own those templates.

The output depends on the data tables and these files only, so running it twice gives the same bytes.

    scripts/generate_combat.py            write every file
    scripts/generate_combat.py --check    write nothing; exit 1 naming each file that is missing or differs
"""

import importlib
import os
import pkgutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import combat  # noqa: E402
from generate_avatars import write_files  # noqa: E402


def modules():
    found = []
    for info in pkgutil.iter_modules(combat.__path__):
        if info.name.startswith("_"):
            continue
        module = importlib.import_module("combat." + info.name)
        if hasattr(module, "apply"):
            found.append(module)
    return sorted(found, key=lambda m: (getattr(m, "ORDER", 100), m.__name__))


def all_files():
    files = {}
    for module in modules():
        module.apply(files)
    return files


def main(argv):
    return write_files(all_files(), "--check" in argv, "generate_combat")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
