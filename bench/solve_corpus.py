"""Prints what zentrope's solvers give for a fixed corpus of random equations,
one equation per block, so that two builds can be compared byte for byte:

    PYTHONPATH=/path/to/old/module python bench/solve_corpus.py > old.txt
    python bench/solve_corpus.py > new.txt
    diff old.txt new.txt

For every equation: the text of each solution `solve` returns (str), and
with --steps also the result type, the solutions and every step (title and
description) of `solve_with_steps`.  The corpus (fixed seed) holds
polynomials of degree 1 to 7 with integer roots, random integer, rational,
Float and symbolic coefficients, written expanded or as products and powers
of factors, repeated factors among them, and a few equations of other kinds.
"""

import random
import sys

import zentrope

SIZE = 400


def polynomial(coefficients):
    degree = len(coefficients) - 1
    return " + ".join(f"({c})*x^{degree - i}" for i, c in enumerate(coefficients) if c != 0) or "0"


def integer_roots(rng):
    roots = [rng.randint(-6, 6) for _ in range(rng.randint(1, 6))]
    return "*".join(f"(x - ({r}))" for r in roots) if rng.random() < 0.5 else expanded(roots, rng.choice([1, -2, 3]))


def expanded(roots, lead):
    coefficients = [lead]
    for r in roots:
        coefficients = [a - r * b for a, b in zip(coefficients + [0], [0] + coefficients)]
    return polynomial(coefficients)


def random_coefficients(rng):
    degree = rng.randint(1, 7)
    return polynomial([rng.choice([1, 2, 3, -1])] + [rng.randint(-9, 9) for _ in range(degree)])


def rational_coefficients(rng):
    degree = rng.randint(2, 4)
    return polynomial([f"{rng.randint(1, 5)}/{rng.randint(1, 4)}" for _ in range(degree + 1)])


def float_coefficients(rng):
    degree = rng.randint(1, 4)
    return polynomial([rng.choice([1, 2]) * 1.0] + [rng.choice([0, 1, -2, 0.5, -3.0, 6]) for _ in range(degree)])


def symbolic_coefficients(rng):
    degree = rng.randint(1, 4)
    return polynomial([1] + [rng.choice(["a", "-a", "b", "1", "-2", "a*b", "0"]) for _ in range(degree)])


def repeated_factors(rng):
    factors = [rng.choice(["x - 1", "x + 2", "2*x - 3", "x^2 + 1", "x^2 - 2", "x^2 + x + 1", "x"])
               for _ in range(rng.randint(1, 3))]
    return "*".join(f"({f})^{rng.randint(1, 3)}" for f in factors)


OTHERS = ["x - x", "5", "sin(x)", "x + 1/x", "x^(1/2) - 2", "x < 3", "x^2 + y", "x^2*y + x - 1", "a*x + b",
          "2.5*x - 5", "x^3 + a*x - a - 1", "x^4 + x + 1", "x^5 - x - 1", "exp(x) - 1", "pi^2*x^2 - 1"]


def corpus():
    rng = random.Random(20240617)
    makers = [integer_roots, random_coefficients, rational_coefficients, float_coefficients,
              symbolic_coefficients, repeated_factors]
    texts = list(OTHERS)
    while len(texts) < SIZE:
        texts.append(rng.choice(makers)(rng))
    return texts


def main():
    with_steps = "--steps" in sys.argv[1:]
    for text in corpus():
        equation = zentrope.parse(text)
        print(f"== {text}")
        print("solve:", [str(s) for s in zentrope.solve(equation, "x")])
        if with_steps:
            result = equation.solve_with_steps("x")
            print("steps:", result.result_type, [str(s) for s in result.solutions])
            for step in result.steps:
                print(f"  [{step.title}] {step.description!r}")


if __name__ == "__main__":
    main()
