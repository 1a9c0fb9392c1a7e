"""Eliminations over symbols with little memory left: answered or refused
by name, never the MemoryError of an allocation that nothing foresaw.

The first table: for every room above what the child uses (8, 24, 64, 128,
256 and 320 MiB), every matrix (60 x 60 distinct symbols, a 200-row
tridiagonal of distinct symbols, a 200-row tridiagonal of x and 1) and
every elimination (LU, the inverse through the LU factors and by
Gauss-Jordan elimination, the characteristic polynomial, the eigenvalues),
a child interpreter runs the elimination under the limit, then an inverse
that fits (tests/python/eliminations_with_little_room.py says how).

The second table takes the memory late, where no forecast sees it: each
elimination on a matrix it computes in 320 MiB, with every byte left taken
at 30, 50, 70 and 90 % of its time.

Each cell is the outcome ("answer", "refused" by a forecast, "ran out":
refused by name when memory ran out, "GENERIC", "other"), followed by "+"
when the inverse after it was computed and by what it gave otherwise (and
in the second table by when the memory was taken).  The messages of the
cells that were not answered or refused by name follow the tables (of
every cell with -v).

Not a timing: tables of outcomes, run by hand, one child per cell, three at
a time:

    .venv/bin/python bench/elimination_refusals.py [-v]
"""

import concurrent.futures
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent.parent / "tests" / "python"))
from eliminations_with_little_room import (FITTING_MATRICES, OPERATIONS, ROOM_MATRICES, ROOMS_MIB,  # noqa: E402
                                           run_with_room)

TAKEN_AT = (0.3, 0.5, 0.7, 0.9)
TAKEN_ROOM_MIB = 320


def cell(matrix, operation, room, taken_at=0.0):
    """(the cell's text, the message, whether it was answered or refused by
    name and the inverse after it fitted)."""
    exit_code, outcome, after, when, message, stderr = run_with_room(matrix, operation, room, taken_at)
    if exit_code != 0:
        return f"exit {exit_code}", stderr.strip()[-300:], False
    if outcome == "refused" and " memory ran out " in message:
        outcome = "ran out"
    text = ("GENERIC" if outcome == "generic" else outcome) + ("+" if after == "fits" else f" then {after}")
    if taken_at:
        text += f" {when}"
    return text, message, outcome in ("answer", "refused", "ran out") and after == "fits"


def print_table(title, rows, columns, cells):
    print(f"\n{title}")
    print(f"{'':<52}" + "".join(f"{column:<26}" for column in columns))
    for row in rows:
        print(f"{' '.join(row):<52}" + "".join(f"{cells[row, column].result()[0]:<26}" for column in columns))


def main():
    verbose = "-v" in sys.argv[1:]
    with concurrent.futures.ThreadPoolExecutor(3) as pool:
        rooms = {((matrix, operation), f"{room} MiB"): pool.submit(cell, matrix, operation, room)
                 for matrix in ROOM_MATRICES for operation in OPERATIONS for room in ROOMS_MIB}
        taken = {((FITTING_MATRICES[operation], operation), f"taken at {fraction:.0%}"):
                 pool.submit(cell, FITTING_MATRICES[operation], operation, TAKEN_ROOM_MIB, fraction)
                 for operation in OPERATIONS for fraction in TAKEN_AT}
    print_table("room above what the child uses", [(m, o) for m in ROOM_MATRICES for o in OPERATIONS],
                [f"{room} MiB" for room in ROOMS_MIB], rooms)
    print_table(f"every byte taken late in the call, {TAKEN_ROOM_MIB} MiB of room",
                [(FITTING_MATRICES[o], o) for o in OPERATIONS], [f"taken at {f:.0%}" for f in TAKEN_AT], taken)
    faults = 0
    for ((matrix, operation), column), future in {**rooms, **taken}.items():
        text, message, sound = future.result()
        faults += not sound
        if message and (verbose or not sound):
            print(f"{matrix}, {operation}, {column}: {text}: {message}")
    print(f"cells not answered or refused by name, or not followed by an inverse that fits: "
          f"{faults} of {len(rooms) + len(taken)}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
