#!/usr/bin/env python3
"""Prints the includes of the engine that run up its layers.

The engine's folders are layered, each using only those below it:

    core < functions, matrices < simplify < pattern, evaluation
         < parser, formatter < educational < algebra < calculus

An include from a folder to one of a higher layer, or to another folder of
the same layer, is printed as "from -> to  count  files".  The one pair that
is allowed to meet both ways is the expression and the matrix: a Matrix node
holds a matrix, and a matrix holds expressions (core/expression <->
matrices/unified).  Exits with 1 when anything was printed.

Usage: scripts/upward_includes.py [engine directory]
"""

import collections
import pathlib
import re
import sys

LAYERS = [["core"], ["functions", "matrices"], ["simplify"], ["pattern", "evaluation"], ["parser", "formatter"],
          ["educational"], ["algebra"], ["calculus"]]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
MUTUAL = {("core/expression", "matrices/unified"), ("matrices/unified", "core/expression")}
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "engine")
    arrows = collections.defaultdict(list)
    for path in sorted(root.rglob("*")):
        if path.suffix not in {".cpp", ".hpp", ".y", ".def"}:
            continue
        source = path.parent.relative_to(root).as_posix()
        for line in path.read_text(encoding="utf-8").splitlines():
            match = INCLUDE.match(line)
            if not match or "/" not in match.group(1):
                continue
            target = match.group(1).rsplit("/", 1)[0]
            top_source, top_target = source.split("/")[0], target.split("/")[0]
            if top_target not in RANK or top_source == top_target or (source, target) in MUTUAL:
                continue
            if RANK[top_target] >= RANK[top_source]:
                arrows[(source, target)].append(path.relative_to(root).as_posix())
    for (source, target), files in sorted(arrows.items()):
        print(f"{source} -> {target}  {len(files)}  {' '.join(files)}")
    return 1 if arrows else 0


if __name__ == "__main__":
    sys.exit(main())
