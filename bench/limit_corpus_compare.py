"""Compares the limits of two builds of zentrope, byte for byte, on a corpus:
every limit the tests of limits take (tests/python/test_limits.py, with its
random shapes), the documented examples, nested expressions of moderate
depth, and a seeded random sample of expressions at points, at ∞ and at −∞
(`limit` and `limit_at_infinity`).

Run it once per build, then compare the two outputs:

    PYTHONPATH=/path/to/build/one python bench/limit_corpus_compare.py run one.tsv
    PYTHONPATH=/path/to/build/two python bench/limit_corpus_compare.py run two.tsv
    python bench/limit_corpus_compare.py compare one.tsv two.tsv

`run` takes --seed, --count and --shard i/n to split the corpus among
processes (their outputs are concatenated before comparing).  Each line holds
the case and its outcome: the answer's plain text and structural hash, or the
exception raised, or a time-out after --limit seconds (the build is
interrupted as by Ctrl-C)."""

import os
import random
import sys

from corpus_runs import main, read_rows, timed_outcome, write_shard

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "python"))

INFINITY = "@limit_at_infinity"  # the point of a limit_at_infinity case

DOCUMENTED = [
    ("x^2", "0"), ("sin(x)*x^(-1)", "0"), ("x^(-1)", "0"), ("(x + 1)*x^(-1)", "0"), ("sin(x)^6/x^6", "0"),
    ("x^(-1)", INFINITY), ("(2*x^2 + 1)*(x^2 + 3)^(-1)", INFINITY), ("x*(x^2 + 1)^(-1)", INFINITY),
    ("x^3*(x + 1)^(-1)", INFINITY), ("-x^2 + 1", INFINITY), ("(1 + x^(-1))^x", INFINITY),
    ("ln(x)*x^(-1)", INFINITY), ("sin(x)", INFINITY), ("sin(x)/x", "0"), ("1/x", "0"),
    ("(2*x + 1)/(x + 3)", INFINITY), ("(2*x + 1)/(x + 3)", "infinity"), ("1/x", "-infinity"),
]


def nested(kind, depth):
    """The nested expressions whose limits cost what their nesting costs."""
    if kind == "sqrt":
        text = "x"
        for _ in range(depth):
            text = f"sqrt({text} + 2)"
        return text
    if kind == "sin":
        return "sin(" * depth + "x" + ")" * depth
    if kind == "exp":
        return "exp(" * depth + "1/x" + ")" * depth
    text = "x"
    for _ in range(depth):
        text = f"ln(1 + {text}^2)"
    return text


NESTED = ([(nested("sqrt", d), p) for d in (1, 2, 5, 12, 18) for p in (INFINITY, "-infinity", "0", "-2", "1")] +
          [(nested("sqrt", d), "0") for d in (40, 80)] +
          [(nested("sin", d), p) for d in (3, 50, 1500) for p in ("0", "1", INFINITY)] +
          [(nested("exp", d), p) for d in (1, 2, 4) for p in ("0", "1", INFINITY)] +
          [(nested("ln", d), p) for d in (1, 3, 8) for p in ("0", INFINITY)])


AT_INFINITY_TESTS = {"test_limits_at_infinity", "test_the_sign_of_the_leading_coefficient_decides",
                     "test_undecided_limits_at_infinity_stay_unevaluated"}


def test_suite_cases():
    """(text, point) of every limit test_limits.py takes, its random samples included."""
    import test_limits as t
    cases = []
    for name in dir(t):
        function = getattr(t, name)
        if not name.startswith("test_") or not callable(function):
            continue
        for mark in getattr(function, "pytestmark", []):
            if mark.name != "parametrize":
                continue
            names = [n.strip() for n in mark.args[0].split(",")] if isinstance(mark.args[0], str) else mark.args[0]
            for values in mark.args[1]:
                row = dict(zip(names, values if len(names) > 1 else (values,)))
                if "text" not in row:
                    continue
                point = row.get("point", INFINITY if name in AT_INFINITY_TESTS else "0")
                if name == "test_limits_at_both_infinities_against_sympy":
                    cases += [(row["text"], INFINITY), (row["text"], "infinity"), (row["text"], "-infinity")]
                else:
                    cases.append((row["text"], point))
    cases += [(text, point) for text, point, _ in t.ZERO_OVER_ZERO]
    cases += [(text, INFINITY) for text in t.AT_INFINITY]
    cases += t.SINGULAR_LOGARITHMS + t.EDGE_VALUES + t.NO_LIMIT
    cases += [("x^2 + 1", "y"), ("1/x", "infinity"), ("(2*x + 1)/(x + 5)", "infinity"), ("sin(x)/x", "0"),
              ("x", INFINITY)]
    # The seeded samples of the tests, as they take them.
    rng = random.Random(20240611)
    points = ["0", "1", "-1", "1/2", "2.5", "pi", "pi/2", "sqrt(2)", "infinity", "-infinity"]
    for _ in range(500):
        text = t.random_expression(rng, 4)
        point = rng.choice(points)
        cases += [(text, point), (text, INFINITY)]
        rng.randrange(4)
    rng = random.Random(44)
    cases += [t.random_edge_case(rng) for _ in range(60)]
    return cases


def random_cases(seed, count):
    import test_limits as t
    rng = random.Random(seed)
    points = ["0", "1", "-1", "2", "1/2", "-1/3", "2.5", "pi", "pi/2", "sqrt(2)", "e", "a", "infinity", "-infinity",
              INFINITY]
    cases = []
    for i in range(count):
        shape = i % 4
        if shape == 0:
            text = t.random_expression(rng, rng.randrange(2, 6))
        elif shape == 1:
            text, point = t.random_edge_case(rng)
            cases.append((text, point if point != "infinity" or rng.random() < 0.5 else INFINITY))
            continue
        elif shape == 2:
            # Parameters, i, and the functions that jump or meet a cut.
            a = t.random_expression(rng, 3)
            b = t.random_expression(rng, 2)
            wrap = rng.choice(["sign", "floor", "sqrt", "ln", "abs", "exp", "sin", "cos"])
            text = rng.choice([f"{wrap}({a})*{b}", f"({a})^({b})", f"{wrap}({a} + i*{b})", f"a*{a} + {b}",
                               f"({a})/({b} - a)", f"sin(1/({a}))*({b})", f"{wrap}(-4 - i*({a})^2)"])
        else:
            # Nested chains of a random function.
            depth = rng.randrange(2, 12)
            text = "x"
            for _ in range(depth):
                text = rng.choice([f"sqrt({text} + 2)", f"sin({text})", f"exp(-{text})", f"ln(1 + ({text})^2)",
                                   f"({text})^2 + 1", f"1/({text} + 3)", f"atan({text})"])
        cases.append((text, rng.choice(points)))
    return cases


def run(arguments):
    import zentrope

    def outcome_fields(case):
        text, point = case
        f = zentrope.parse(text)
        a = None if point == INFINITY else zentrope.parse(point)
        status, result, structure, seconds = timed_outcome(
            lambda: f.limit_at_infinity("x") if a is None else f.limit("x", a), arguments.limit,
            (MemoryError, RecursionError, ValueError))
        shown = text if len(text) < 2000 else f"{text[:60]}...({len(text)} characters)"
        return [shown, point, status, result, structure, f"{seconds:.6f}"]

    cases = DOCUMENTED + NESTED + test_suite_cases() + random_cases(arguments.seed, arguments.count)
    write_shard(arguments, cases, outcome_fields)


def compare(arguments):
    one, two = read_rows(arguments.one), read_rows(arguments.two)
    shared = sorted(set(one) & set(two))
    same = differ = 0
    times = [0.0, 0.0]
    slower = []
    for i in shared:
        a, b = one[i], two[i]
        times[0] += float(a[6])
        times[1] += float(b[6])
        if float(b[6]) > 2 * float(a[6]) + 0.05:
            slower.append((float(b[6]) - float(a[6]), a[1][:100], a[2], float(a[6]), float(b[6])))
        if a[3:6] == b[3:6]:
            same += 1
        else:
            differ += 1
            print("DIFFER:", "\t".join(a[1:3]))
            print("   first :", "\t".join(a[3:6]))
            print("   second:", "\t".join(b[3:6]))
    for _, text, point, t1, t2 in sorted(slower, reverse=True)[:10]:
        print(f"slower: {text} at {point}: {t1:.3f} s -> {t2:.3f} s")
    print(f"{len(shared)} cases: {same} identical, {differ} different")
    print(f"total time: first {times[0]:.1f} s, second {times[1]:.1f} s")
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main(__doc__.splitlines()[0], run, compare, seed=5353, count=4000)
