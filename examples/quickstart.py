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

# Calculus, solving with explanations, matrices and special functions.
print("d/dx:        ", parse("x^3*sin(x)").derivative("x"))
print("integral:    ", parse("x^2 + 3*x").integrate("x").to_latex())
print("limit:       ", parse("sin(x)/x").limit("x", parse("0")))
print("solutions:   ", zentrope.solve(parse("x^2 - 5*x + 6"), "x"))
for step in parse("2*x + 4 = 10").solve_with_steps("x").steps:
    print("  step:      ", step.title, "-", step.description.splitlines()[0])
m = zentrope.PyExpression.matrix([[parse("2"), parse("1")], [parse("1"), parse("2")]])
print("eigenvalues: ", m.eigenvalues())
print("gamma(5):    ", zentrope.gamma(5).simplify())
