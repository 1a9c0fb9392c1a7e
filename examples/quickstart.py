"""A first look at zentrope: parse an expression, simplify it, print it."""
import zentrope
from zentrope import parse, pprint, symbols

# The parser builds the canonical form directly: like terms are combined.
expression = parse("x^2 + 2*x + 1 + x^2 - x")
print("parsed:      ", expression)

# simplify() returns a new expression; the original never changes.
simplified = expression.simplify()
print("simplified:  ", simplified)
print("repr:        ", repr(simplified))
print("simple text: ", simplified.to_simple())
print("LaTeX:       ", simplified.to_latex())
print("notebook:    ", simplified._repr_latex_())
print("pretty:       ", end="")
pprint(simplified)

# Expressions combine with Python operators and numbers, and are values:
# equal expressions compare equal and hash equal.
x, y = symbols("x y")
built = (x + 1) * y - 2 / x
print("built:       ", built)
print("equal to itself rebuilt:", built == (x + 1) * y - 2 / x)
print("hash:        ", hash(built))
print("symbols x1:4:", zentrope.symbols("x1:4"))
