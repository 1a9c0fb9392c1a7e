"""Exact values of zentrope expressions in SymPy, read from their
Wolfram-language text (which writes every node, Complex values included):
the heads that numbers, radicals and roots in trigonometric form use."""

import sympy

from wolfram_text import fold_wolfram

HEADS = {"Plus": sympy.Add, "Times": sympy.Mul, "Power": sympy.Pow, "Subtract": lambda a, b: a - b,
         "Complex": lambda a, b: a + sympy.I * b, "Cos": sympy.cos, "ArcCos": sympy.acos, "Sqrt": sympy.sqrt}
ATOMS = {"Pi": sympy.pi, "I": sympy.I}


def sympy_form(expression):
    def number(text):
        return sympy.Float(text) if "." in text or "e" in text.lower() else sympy.Integer(text)

    return fold_wolfram(expression.to_wolfram(), number, lambda name: ATOMS.get(name, sympy.Symbol(name)),
                        lambda head, args: HEADS[head](*args))
