"""Times zentrope from Python beside SymPy and SymEngine and prints the ratios.

SymPy and SymEngine are only needed here, never by the library.  Install them
into a separate environment and point it at a built module, e.g.:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install sympy symengine
    PYTHONPATH=build/python build/bench-venv/bin/python bench/python_bench.py

A library that is not installed is left out of the table.
"""

import importlib
import timeit

PARSE_TEXT = "x^2 + 2*x + 1"
CHAIN_LENGTH = 200


def load(name):
    try:
        return importlib.import_module(name)
    except ImportError:
        return None


def zentrope_cases(zentrope):
    names = zentrope.symbols(f"s0:{CHAIN_LENGTH}")
    x, y = zentrope.symbols("x y")
    hashed = zentrope.parse("x^3*y + x*y^2 + 3/4*x - y^5 + 7")
    return {
        "parse": lambda: zentrope.parse(PARSE_TEXT),
        "x + y": lambda: x + y,
        f"{CHAIN_LENGTH}-term + chain": lambda: chain(names),
        "hash": lambda: hash(hashed),
    }


# SymPy and SymEngine keep an object's hash once computed; zentrope renders
# the structural text on every call, so the "hash" row compares a cache hit
# with a full hash.  SymPy also caches the results of building sums, so its
# repeated "+" rows mostly time cache look-ups.


def sympy_cases(sympy):
    names = sympy.symbols(f"s0:{CHAIN_LENGTH}")
    x, y = sympy.symbols("x y")
    hashed = sympy.sympify("x**3*y + x*y**2 + 3/4*x - y**5 + 7")
    return {
        "parse": lambda: sympy.sympify(PARSE_TEXT),
        "x + y": lambda: x + y,
        f"{CHAIN_LENGTH}-term + chain": lambda: chain(names),
        "hash": lambda: hash(hashed),
    }


def symengine_cases(symengine):
    names = symengine.symbols(" ".join(f"s{i}" for i in range(CHAIN_LENGTH)))
    x, y = symengine.symbols("x y")
    hashed = symengine.sympify("x**3*y + x*y**2 + 3/4*x - y**5 + 7")
    return {
        "parse": lambda: symengine.sympify(PARSE_TEXT.replace("^", "**")),
        "x + y": lambda: x + y,
        f"{CHAIN_LENGTH}-term + chain": lambda: chain(names),
        "hash": lambda: hash(hashed),
    }


def chain(names):
    total = names[0]
    for name in names[1:]:
        total = total + name
    return total


def seconds_per_call(function):
    timer = timeit.Timer(function)
    calls, _ = timer.autorange()
    return min(timer.repeat(repeat=5, number=calls)) / calls


def main():
    zentrope = importlib.import_module("zentrope")
    libraries = {"zentrope": zentrope_cases(zentrope)}
    for name, cases in (("sympy", sympy_cases), ("symengine", symengine_cases)):
        module = load(name)
        if module is not None:
            libraries[name] = cases(module)
    others = [name for name in libraries if name != "zentrope"]

    header = f"{'case':<22}{'zentrope':>12}" + "".join(f"{n:>12}{'ratio':>8}" for n in others)
    print(header)
    print("-" * len(header))
    for case in libraries["zentrope"]:
        ours = seconds_per_call(libraries["zentrope"][case])
        row = f"{case:<22}{ours * 1e6:>10.2f}us"
        for name in others:
            theirs = seconds_per_call(libraries[name][case])
            row += f"{theirs * 1e6:>10.2f}us{theirs / ours:>7.2f}x"
        print(row)
    print("\nratio = the other library's time / zentrope's time (above 1: zentrope is faster)")


if __name__ == "__main__":
    main()
