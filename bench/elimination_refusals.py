"""Eliminations over symbols with little memory left: answered or refused
by name, never the MemoryError of an allocation that nothing foresaw.

The first table: for every room above what the child uses (8, 24, 64, 128,
256 and 320 MiB), every matrix (60 x 60 distinct symbols, a 200-row
tridiagonal of distinct symbols, a 200-row tridiagonal of x and 1) and
every elimination (LU, the inverse through the LU factors and by
Gauss-Jordan elimination, the characteristic polynomial, the eigenvalues,
the rank, QR, Cholesky of the matrix made symmetric), a child interpreter
runs the elimination under the limit, then what fits: an inverse, the text
of a larger one and a small QR (tests/python/eliminations_with_little_room.py
says how).

The second table takes the memory late, where no forecast sees it: each
elimination on a matrix it computes in 320 MiB, with every byte left taken
at 30, 50, 70 and 90 % of its time.

Each cell is the outcome ("answer", "refused" by a forecast, "ran out":
refused by name when memory ran out, "GENERIC", "other"), followed by "+"
when what fits after it was computed and by what it gave otherwise (and in
the second table by when the memory was taken).  The messages of the cells
that were not answered or refused by name follow the tables (of every cell
with -v).

With --sweep, every room from 8 to 512 MiB (every STEP MiB with
--sweep=STEP) for the same matrices and the eliminations named by
--operations (all by default), counted per matrix and elimination instead
of the tables: answered, refused by a forecast, refused when memory ran
out, generic messages, other messages or exits, cells after which what fits
was not computed, and refusals whose stated need is not larger than the
room they state ("needs about 9 MiB … than the 9 MiB").  A fault is any
cell of the last four counts.

With --beside OTHER_PYTHONPATH, every room of --rooms (8 to 64 MiB by
default, MiB by MiB) for the matrices named by --matrices and the
eliminations named by --operations, in this build and in another (its
module found on OTHER_PYTHONPATH, e.g. the build directory of an older
commit): the rooms where each answered, and the rooms where the other
answered and this build did not, or where this build gave a generic
message or ended otherwise than answering or refusing by name (a fault).

--matrices names the matrices of the sweep and of --beside (the three of
the tables by default; "120-row band" is another).

Not a timing: tables of outcomes, run by hand, one child per cell, three at
a time:

    .venv/bin/python bench/elimination_refusals.py [-v]
    .venv/bin/python bench/elimination_refusals.py --sweep[=STEP] [--operations=rank,QR,Cholesky]
    .venv/bin/python bench/elimination_refusals.py --beside OTHER_PYTHONPATH [--rooms=8-64]
        [--matrices="200-row tridiagonal,120-row band"] [--operations=QR]
"""

import argparse
import collections
import concurrent.futures
import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent.parent / "tests" / "python"))
from eliminations_with_little_room import (FITTING_MATRICES, MATRICES, OPERATIONS, ROOM_MATRICES,  # noqa: E402
                                           ROOMS_MIB, run_with_room, stated_need_and_room)

TAKEN_AT = (0.3, 0.5, 0.7, 0.9)
TAKEN_ROOM_MIB = 320


def need_not_above_room(message):
    """Whether a refusal states a need that is not larger than its room."""
    sizes = stated_need_and_room(message)
    return sizes is not None and sizes[0] <= sizes[1]


def cell(matrix, operation, room, taken_at=0.0):
    """(the cell's text, the message, whether it was answered or refused by
    name with a need stated above the room, and what fits after it was
    computed)."""
    exit_code, outcome, after, when, message, stderr = run_with_room(matrix, operation, room, taken_at)
    if exit_code != 0:
        return f"exit {exit_code}", stderr.strip()[-300:], False
    if outcome == "refused" and " memory ran out " in message:
        outcome = "ran out"
    if need_not_above_room(message):
        outcome = "NEED = ROOM"
    text = ("GENERIC" if outcome == "generic" else outcome) + ("+" if after == "fits" else f" then {after}")
    if taken_at:
        text += f" {when}"
    return text, message, outcome in ("answer", "refused", "ran out") and after == "fits"


SWEEP_COUNTS = ("answered", "refused", "ran out", "GENERIC", "other", "not fits after", "need = room")


def sweep_counts(matrix, operation, room):
    """The counts of one cell of the sweep, and its message when it is a
    fault."""
    exit_code, outcome, after, when, message, stderr = run_with_room(matrix, operation, room)
    counts = collections.Counter()
    if exit_code != 0:
        counts["other"] += 1
        message = f"exit {exit_code}: {stderr.strip()[-300:]}"
    elif outcome == "answer":
        counts["answered"] += 1
    elif outcome == "refused":
        counts["ran out" if " memory ran out " in message else "refused"] += 1
    else:
        counts["GENERIC" if outcome == "generic" else "other"] += 1
    if exit_code == 0 and after != "fits":
        counts["not fits after"] += 1
    if need_not_above_room(message):
        counts["need = room"] += 1
    faulty = any(counts[name] for name in SWEEP_COUNTS[3:])
    return counts, (f"{matrix}, {operation}, {room} MiB: {outcome} then {after}: {message}" if faulty else None)


def sweep(step, matrices, operations):
    rooms = range(8, 513, step)
    with concurrent.futures.ThreadPoolExecutor(3) as pool:
        cells = {(matrix, operation): [pool.submit(sweep_counts, matrix, operation, room) for room in rooms]
                 for matrix in matrices for operation in operations}
    print(f"\nrooms from 8 to 512 MiB, every {step} MiB: {len(rooms)} rooms")
    print(f"{'':<52}" + "".join(f"{name:>16}" for name in SWEEP_COUNTS))
    total, faults = collections.Counter(), []
    for (matrix, operation), futures in cells.items():
        row = collections.Counter()
        for future in futures:
            counts, fault = future.result()
            row += counts
            if fault:
                faults.append(fault)
        total += row
        print(f"{matrix + ' ' + operation:<52}" + "".join(f"{row[name]:>16}" for name in SWEEP_COUNTS))
    print(f"{'total':<52}" + "".join(f"{total[name]:>16}" for name in SWEEP_COUNTS))
    for fault in faults:
        print(fault)
    print(f"faulty cells: {len(faults)} of {len(rooms) * len(cells)}")
    return 1 if faults else 0


def room_ranges(rooms):
    """"8-12, 15" for the rooms 8, 9, 10, 11, 12 and 15."""
    ranges, rooms = [], sorted(rooms)
    for room in rooms:
        if ranges and room == ranges[-1][1] + 1:
            ranges[-1][1] = room
        else:
            ranges.append([room, room])
    return ", ".join(f"{a}" if a == b else f"{a}-{b}" for a, b in ranges) or "none"


def beside(other, rooms, matrices, operations):
    """This build's outcomes beside the other's, room by room."""
    other_env = dict(os.environ, PYTHONPATH=other)
    with concurrent.futures.ThreadPoolExecutor(3) as pool:
        cells = {(matrix, operation, room, build): pool.submit(run_with_room, matrix, operation, room, 0.0, env)
                 for matrix in matrices for operation in operations for room in rooms
                 for build, env in (("this", None), ("other", other_env))}
    print(f"rooms {rooms[0]} to {rooms[-1]} MiB; other build: {other}")
    faults = 0
    for matrix in matrices:
        for operation in operations:
            answered = {"this": [], "other": []}
            improper = []
            for room in rooms:
                for build in answered:
                    exit_code, outcome, after, _, message, stderr = cells[matrix, operation, room, build].result()
                    if exit_code == 0 and outcome == "answer":
                        answered[build].append(room)
                    elif build == "this" and (exit_code != 0 or outcome != "refused" or after != "fits"):
                        improper.append(f"{room} MiB: exit {exit_code}, {outcome} then {after}: "
                                        f"{message or stderr.strip()[-300:]}")
            other_only = sorted(set(answered["other"]) - set(answered["this"]))
            faults += len(other_only) + len(improper)
            print(f"\n{matrix}, {operation}")
            print(f"  answered, this build:  {room_ranges(answered['this'])}")
            print(f"  answered, other build: {room_ranges(answered['other'])}")
            print(f"  answered by the other only: {room_ranges(other_only)}")
            for line in improper:
                print(f"  {line}")
    print(f"\nfaults: {faults}")
    return 1 if faults else 0


def print_table(title, rows, columns, cells):
    print(f"\n{title}")
    print(f"{'':<52}" + "".join(f"{column:<26}" for column in columns))
    for row in rows:
        print(f"{' '.join(row):<52}" + "".join(f"{cells[row, column].result()[0]:<26}" for column in columns))


def tables(verbose):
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
    print(f"cells not answered or refused by name, or not followed by what fits: "
          f"{faults} of {len(rooms) + len(taken)}")
    return 1 if faults else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-v", action="store_true", help="the message of every cell of the tables")
    parser.add_argument("--sweep", nargs="?", const=1, type=int, metavar="STEP",
                        help="every STEP MiB of room from 8 to 512 (1 by default) instead of the tables")
    parser.add_argument("--operations", default=",".join(OPERATIONS),
                        help="the eliminations the sweep runs, separated by commas")
    parser.add_argument("--matrices", default=",".join(ROOM_MATRICES),
                        help="the matrices the sweep runs, separated by commas")
    parser.add_argument("--beside", metavar="OTHER_PYTHONPATH",
                        help="each room in this build and in the one found on OTHER_PYTHONPATH")
    parser.add_argument("--rooms", default="8-64", metavar="FROM-TO", help="the rooms of --beside, in MiB")
    arguments = parser.parse_args()
    operations, matrices = arguments.operations.split(","), arguments.matrices.split(",")
    for names, known in ((operations, OPERATIONS), (matrices, MATRICES)):
        unknown = [name for name in names if name not in known]
        if unknown:
            parser.error(f"unknown {unknown}: known are {list(known)}")
    if arguments.beside:
        first, last = (int(room) for room in arguments.rooms.split("-"))
        return beside(arguments.beside, list(range(first, last + 1)), matrices, operations)
    if arguments.sweep:
        return sweep(arguments.sweep, matrices, operations)
    return tables(arguments.v)


if __name__ == "__main__":
    sys.exit(main())
