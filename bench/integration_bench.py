"""Times indefinite integration (PyExpression.integrate) beside SymPy's
integrate and prints the ratios.

SymPy is only needed here, never by the library.  Install it into a separate
environment and point it at a built module, e.g.:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install sympy
    PYTHONPATH=build/py build/bench-venv/bin/python bench/integration_bench.py

SymPy remembers results in its cache; its cache is cleared before every call
so that each row times a real integration, as zentrope's does (zentrope
remembers sub-problems only within one call).
"""

import importlib
import timeit

CASES = [
    "3*x^5 - 2*x^2 + 7",
    "x^(-3/2)",
    "exp(3*x)",
    "ln(5*x)",
    "arctan(3*x)",
    "tan(x)",
    "sin(x)^2*cos(x)^2",
    "sin(x)*cos(x)^5",
    "sin(2*x)*cos(3*x)",
    "tan(x)^3*sec(x)^2",
    "cot(x)*csc(x)",
    "2*y*x^2 + y*sin(3*x) + cos(y)*(x^3 + cos(y)*(x^2 + x))",
]


def load(name):
    try:
        return importlib.import_module(name)
    except ImportError:
        return None


def seconds_per_call(function):
    timer = timeit.Timer(function)
    count, _ = timer.autorange()
    return min(timer.repeat(repeat=5, number=count)) / count


def main():
    import zentrope

    sympy = load("sympy")
    print("ratio = zentrope time / SymPy time (below 1: zentrope is faster)\n")
    print(f"{'integrand':58} {'zentrope':>12} {'SymPy':>12} {'zentrope/SymPy':>15}")
    for text in CASES:
        expression = zentrope.parse(text)
        ours = seconds_per_call(lambda: expression.integrate("x"))
        row = f"{text:58} {ours * 1e6:10.1f}µs"
        if sympy:
            from sympy.core.cache import clear_cache

            theirs_expression = sympy.sympify(text.replace("^", "**").replace("ln(", "log(").replace("arctan", "atan"))
            x = sympy.Symbol("x")

            def theirs_call():
                clear_cache()
                sympy.integrate(theirs_expression, x)

            theirs = seconds_per_call(theirs_call)
            row += f" {theirs * 1e6:10.1f}µs {ours / theirs:15.5f}"
        print(row)


if __name__ == "__main__":
    main()
