"""Times zentrope from Python beside SymPy and SymEngine and prints the ratios.

SymPy and SymEngine are only needed here, never by the library.  Install them
into a separate environment and point it at a built module, e.g.:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install sympy symengine
    PYTHONPATH=build/python build/bench-venv/bin/python bench/python_bench.py

A library that is not installed is left out of the table.  The second table
times parsing one long sum or product (n = 1 000, 10 000, 100 000); a peer
whose time for one size passed PEER_BUDGET seconds is not run on the larger
sizes (its parsing grows quadratically, 100 000 terms would take minutes).
The rows that build one long sum or product (the chains, the long parses)
hash the result inside the timed region, for every library: a sum grown one
term at a time may build its operand list only when something reads it, and
that work belongs to the row.
"""

import importlib
import sys
import time
import timeit

SHORT_FORMULAS = ["x^2 + 2*x + 1", "sin(x)*cos(y) + x/y", "(a + b)^3 - 3*a*b"]
CHAIN_LENGTH = 200
LONG_SIZES = [1_000, 10_000, 100_000]
PEER_BUDGET = 2.0


def load(name):
    try:
        return importlib.import_module(name)
    except ImportError:
        return None


def python_syntax(text):
    return text.replace("^", "**")


def chain_sum(names):
    total = names[0]
    for name in names[1:]:
        total = total + name
    return total


def chain_product(names):
    total = names[0]
    for name in names[1:]:
        total = total * name
    return total


def operation_cases(symbols, parse, native_syntax):
    """The table of small operations, for one library."""
    x, y = symbols("x y")
    names = symbols(" ".join(f"s{i}" for i in range(CHAIN_LENGTH)))
    hashed = parse(native_syntax("x^3*y + x*y^2 + 3/4*x - y^5 + 7"))
    cases = {
        "x + y": lambda: x + y,
        "x * y": lambda: x * y,
        "(x + y)*2 - y": lambda: (x + y) * 2 - y,
        "hash(x + y)": lambda: hash(x + y),
        "hash(parsed)": lambda: hash(hashed),
        # A chain's result is hashed, so whatever a library leaves to do until
        # the result is read is timed too.
        f"{CHAIN_LENGTH}-term + chain": lambda: hash(chain_sum(names)),
        f"{CHAIN_LENGTH}-factor * chain": lambda: hash(chain_product(names)),
    }
    for formula in SHORT_FORMULAS:
        text = native_syntax(formula)
        cases[f"parse {formula}"] = lambda text=text: parse(text)
    return cases


def long_texts(size, native_syntax):
    """A univariate polynomial of `size` terms and a product of `size` symbols."""
    polynomial = " + ".join(f"{k + 1}*x^{k}" for k in range(size))
    product = "*".join(f"s{k}" for k in range(size))
    return {"polynomial": native_syntax(polynomial), "product": native_syntax(product)}


def libraries():
    found = {}
    zentrope = importlib.import_module("zentrope")
    found["zentrope"] = (zentrope.symbols, zentrope.parse, lambda text: text)
    sympy = load("sympy")
    if sympy is not None:
        found["sympy"] = (sympy.symbols, sympy.sympify, python_syntax)
    symengine = load("symengine")
    if symengine is not None:
        found["symengine"] = (lambda names: symengine.symbols(names), symengine.sympify, python_syntax)
    return found


def seconds_per_call(function):
    timer = timeit.Timer(function)
    calls, _ = timer.autorange()
    return min(timer.repeat(repeat=5, number=calls)) / calls


def once(function):
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


def print_operations(found, others):
    cases = {name: operation_cases(*found[name]) for name in found}
    header = f"{'operation':<28}{'zentrope':>12}" + "".join(f"{n:>12}{'ratio':>9}" for n in others)
    print(header)
    print("-" * len(header))
    for case in cases["zentrope"]:
        ours = seconds_per_call(cases["zentrope"][case])
        row = f"{case:<28}{ours * 1e6:>10.2f}us"
        for name in others:
            theirs = seconds_per_call(cases[name][case])
            row += f"{theirs * 1e6:>10.2f}us{ours / theirs:>8.2f}x"
        print(row)
        sys.stdout.flush()


def print_long_parses(found, others):
    header = f"{'parse':<28}{'zentrope':>12}" + "".join(f"{n:>12}{'ratio':>9}" for n in others)
    print(header)
    print("-" * len(header))
    over_budget = set()
    for size in LONG_SIZES:
        for shape in ("polynomial", "product"):
            parse, syntax = found["zentrope"][1], found["zentrope"][2]
            text = long_texts(size, syntax)[shape]
            ours = once(lambda: hash(parse(text)))
            row = f"{f'{size}-term {shape}':<28}{ours * 1e3:>10.1f}ms"
            for name in others:
                if (name, shape) in over_budget:
                    row += f"{'skipped':>12}{'':>9}"
                    continue
                parse, syntax = found[name][1], found[name][2]
                text = long_texts(size, syntax)[shape]
                theirs = once(lambda: hash(parse(text)))
                if theirs > PEER_BUDGET:
                    over_budget.add((name, shape))
                row += f"{theirs * 1e3:>10.1f}ms{ours / theirs:>8.2f}x"
            print(row)
            sys.stdout.flush()


def main():
    found = libraries()
    others = [name for name in found if name != "zentrope"]
    print("ratio = zentrope time / that library's time (below 1: zentrope is faster)\n")
    print_operations(found, others)
    print()
    print_long_parses(found, others)
    print("\nSymPy caches the results of building sums and keeps hashes, so its repeated rows mostly time look-ups.")


if __name__ == "__main__":
    main()
