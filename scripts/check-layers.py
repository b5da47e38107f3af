#!/usr/bin/env python3
"""Checks that each source folder includes only the folders below it.

Every top-level folder of the tree must be listed here, either as a layer with the folders it
may include, or as a folder the check leaves alone; a new folder fails the check until it is
added."""
import pathlib
import re
import sys

# folder -> the project folders its files may include (itself is always allowed)
LAYERS = {
    "platform": set(),
    "imageio": {"platform"},
    "imageops": {"imageio", "platform"},
    "engine": {"imageops", "imageio", "platform"},
    "cli": {"engine", "imageops", "imageio", "platform"},
    "widgets": {"engine", "imageops", "imageio", "platform"},
    "editor": {"widgets", "engine", "imageops", "imageio", "platform"},
    "redeye": {"widgets", "engine", "imageops", "imageio", "platform"},
    "panel": {"editor", "redeye", "widgets", "engine", "imageops", "imageio", "platform"},
}
# Tests, benchmarks and fuzzers may use every layer; the rest holds no C++ sources.
UNCHECKED = {"tests", "bench", "fuzz", "docs", "data", "scripts", "cmake", "build"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/', re.MULTILINE)


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent
    problems = []
    for folder in sorted(p for p in root.iterdir() if p.is_dir() and not p.name.startswith(".")):
        name = folder.name
        if name in UNCHECKED or name.startswith("build"):
            continue
        if name not in LAYERS:
            problems.append(f"{name}/: a folder the layer check does not know; add it to "
                            f"scripts/check-layers.py")
            continue
        allowed = LAYERS[name] | {name}
        for source in sorted(folder.rglob("*")):
            if source.suffix not in {".h", ".cpp"}:
                continue
            for included in INCLUDE.findall(source.read_text(errors="replace")):
                if included in LAYERS and included not in allowed:
                    problems.append(f"{source.relative_to(root)} includes {included}/, "
                                    f"which {name}/ may not use")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
