"""Exact values of zentrope expressions in SymPy, read from their
Wolfram-language text (which writes every node, Complex values included):
the heads that numbers, radicals and roots in trigonometric form use."""

import re

import sympy

HEADS = {"Plus": sympy.Add, "Times": sympy.Mul, "Power": sympy.Pow, "Subtract": lambda a, b: a - b,
         "Complex": lambda a, b: a + sympy.I * b, "Cos": sympy.cos, "ArcCos": sympy.acos, "Sqrt": sympy.sqrt}
ATOMS = {"Pi": sympy.pi, "I": sympy.I}
TOKEN = re.compile(r"\s*(?:(-?\d+\.\d*(?:[eE][-+]?\d+)?|-?\d+[eE][-+]?\d+)|(-?\d+)|([A-Za-z]\w*)|([\[\],]))")


def sympy_form(expression):
    tokens = [m.groups() for m in TOKEN.finditer(expression.to_wolfram())]
    position = 0

    def read():
        nonlocal position
        real, integer, name, _ = tokens[position]
        position += 1
        if real:
            return sympy.Float(real)
        if integer:
            return sympy.Integer(integer)
        if position < len(tokens) and tokens[position][3] == "[":
            position += 1
            args = [read()]
            while tokens[position][3] == ",":
                position += 1
                args.append(read())
            position += 1  # "]"
            return HEADS[name](*args)
        return ATOMS.get(name, sympy.Symbol(name))

    return read()
