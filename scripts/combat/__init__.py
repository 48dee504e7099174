"""Modules of scripts/generate_combat.py: each defines `ORDER` and `apply(files)`."""
