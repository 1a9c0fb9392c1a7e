"""Module start-up: registration order, documentation, signatures, identity."""

import inspect
import os
import subprocess
import sys
import textwrap

import pytest
from child_process import run_python

import zentrope

# Every name the module will ever export, in registration order: the classes,
# then the functions.  What is registered so far must follow this order.
FULL_REGISTRATION_ORDER = [
    "EvalContext", "PyExpression", "PyMathSolver", "PySolverResult", "PySolveWithStepsResult", "PyStep",
    "PyStepByStepExplanation", "PyPattern", "PyODESolver", "PyPDESolver", "PyGroebnerBasis", "PolyZp",
    "parse", "symbols", "symbol", "solve", "init_printing", "pprint",
    "sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh", "tanh", "exp", "log", "sqrt", "abs_expr",
    "ln", "sign", "floor", "ceil", "round", "gamma", "factorial", "digamma", "zeta", "erf", "erfc", "isprime",
    "gcd", "lcm", "modulo", "polygamma", "bessel_j", "bessel_y", "beta", "degree", "roots",
    "sin_macro_generated", "cos_macro_generated", "tan_macro_generated", "poly_zp", "poly_gcd", "poly_mul_fast",
]

# (name, text signature as inspect shows it, first line of the documentation)
FUNCTIONS = [
    ("parse", "(input)", "Parse a mathematical expression from a string"),
    ("symbols", "(names)", "Create multiple symbols at once"),
    ("symbol", "(name)", "Create a single symbol"),
    ("solve", "(equation, variable)", "Solve an equation for a variable"),
    ("init_printing", "(use_latex=True, latex_mode='mathjax', unicode=True)",
     "Initialize printing for Jupyter/IPython"),
    ("pprint", "(expr, use_unicode=True)", "Pretty print expression with Unicode"),
    ("poly_zp", "(coeffs, modulus)", "Convenience function to create polynomial from Python list"),
    ("poly_gcd", "(a, b)", "Compute GCD of two polynomials over Z_p"),
    ("poly_mul_fast", "(a, b)", "Fast polynomial multiplication using NTT"),
]

EXPRESSION_METHODS = [
    ("integer", "(value)", "Create a new expression from an integer"),
    ("symbol", "(name)", "Create a new expression from a symbol"),
    ("add", "(self, /, other)", "Add two expressions with auto-conversion"),
    ("multiply", "(self, /, other)", "Multiply two expressions with auto-conversion"),
    ("pow", "(self, /, exponent)", "Raise expression to a power with auto-conversion"),
    ("simplify", "(self, /)", "Simplify the expression"),
    ("parse", "(input)", "Parse a mathematical expression from string with automatic language detection"),
    ("parse_with_config", "(input, enable_implicit_multiplication)", "Parse with explicit parser configuration"),
    ("to_latex", "(self, /)", "Convert expression to LaTeX format"),
    ("to_simple", "(self, /)", "Convert expression to simple mathematical notation"),
    ("to_wolfram", "(self, /)", "Convert expression to Wolfram Language format"),
    ("function", "(name, args)", "Create a function expression"),
    ("equation", "(left, right)", "Create an equation (equality relation)"),
    ("integrate", "(self, /, variable)", "Compute the indefinite integral with respect to a variable"),
    ("integrate_definite", "(self, /, variable, lower, upper)",
     "Compute the definite integral with respect to a variable"),
    ("integrate_simpson", "(self, /, variable, lower, upper, tolerance)",
     "Numerical integration using adaptive Simpson's rule"),
    ("integrate_gaussian", "(self, /, variable, lower, upper, n_points)",
     "Numerical integration using Gaussian quadrature"),
    ("integrate_romberg", "(self, /, variable, lower, upper, max_iterations)",
     "Numerical integration using Romberg integration"),
    ("expand", "(self, /)", "Expand the expression algebraically"),
    ("factor", "(self, /)", "Factor the expression"),
    ("collect", "(self, /, variable)", "Collect terms with respect to a variable"),
    ("substitute", "(self, /, substitutions)", "Substitute variables with expressions"),
    ("evaluate", "(self, /)", "Evaluate the expression (numerical evaluation)"),
    ("evaluate_with_context", "(self, /, context)", "Evaluate expression with context (substitution + computation)"),
    ("rational", "(numerator, denominator)", "Create a rational number"),
    ("float", "(value)", "Create a floating point number"),
    ("complex", "(real, imag)", "Create a complex number"),
    ("pi", "()", "Pi constant (π)"),
    ("e", "()", "Euler's number (e)"),
    ("i", "()", "Imaginary unit (i)"),
    ("golden_ratio", "()", "Golden ratio (φ)"),
    ("euler_gamma", "()", "Euler-Mascheroni constant (γ)"),
    ("subtract", "(self, /, other)", "Subtract two expressions with auto-conversion"),
    ("divide", "(self, /, other)", "Divide two expressions with auto-conversion"),
    ("negate", "(self, /)", "Negate the expression"),
    ("explain_simplification", "(self, /)", "Get step-by-step simplification explanation"),
    ("derivative_with_steps", "(self, /, variable)", "Derivative with step-by-step explanation"),
    ("solve_with_steps", "(self, /, variable)", "Solve equation with step-by-step explanation"),
    ("matrix", "(rows)", "Create a matrix from rows"),
    ("identity_matrix", "(size)", "Create identity matrix"),
    ("zero_matrix", "(rows, cols)", "Create zero matrix"),
    ("determinant", "(self, /)", "Matrix determinant"),
    ("inverse", "(self, /)", "Matrix inverse"),
    ("transpose", "(self, /)", "Matrix transpose"),
    ("complex_conjugate", "(self, /)", "Complex conjugate"),
    ("complex_modulus", "(self, /)", "Complex modulus (absolute value)"),
    ("complex_argument", "(self, /)", "Complex argument (phase angle)"),
    ("to_polar_form", "(self, /)", "Convert to polar form (r, θ)"),
    ("complex_add", "(self, /, other)", "Complex addition"),
    ("complex_subtract", "(self, /, other)", "Complex subtraction"),
    ("complex_multiply", "(self, /, other)", "Complex multiplication"),
    ("complex_divide", "(self, /, other)", "Complex division"),
    ("is_real", "(self, /)", "Check if expression is real"),
    ("is_imaginary", "(self, /)", "Check if expression is imaginary"),
    ("is_pure_imaginary", "(self, /)", "Check if expression is purely imaginary"),
    ("polynomial_div", "(p1, p2, variable)", "Polynomial division (returns quotient and remainder as tuple)"),
    ("polynomial_quo", "(p1, p2, variable)", "Polynomial quotient"),
    ("polynomial_rem", "(p1, p2, variable)", "Polynomial remainder"),
    ("multivariate_gcd", "(p1, p2, variables)", "Multivariate GCD"),
    ("resultant", "(p1, p2, variable)", "Compute polynomial resultant for elimination"),
    ("discriminant", "(poly, variable)", "Compute polynomial discriminant"),
    ("eigenvalues", "(self, /)", "Compute eigenvalues"),
    ("characteristic_polynomial", "(self, /)", "Compute characteristic polynomial"),
    ("trace", "(self, /)", "Compute trace (sum of diagonal elements)"),
    ("determinant_via_eigenvalues", "(self, /)", "Compute determinant via eigenvalues"),
    ("is_diagonalizable", "(self, /)", "Check if matrix is diagonalizable"),
    ("matrix_power", "(self, /, n)", "Compute matrix power"),
    ("matrix_exponential", "(self, /)", "Compute matrix exponential"),
    ("lu_decomposition", "(self, /)", "Perform LU decomposition with partial pivoting"),
    ("qr_decomposition", "(self, /)", "Perform QR decomposition using Gram-Schmidt process"),
    ("cholesky_decomposition", "(self, /)", "Perform Cholesky decomposition for positive definite matrices"),
    ("svd", "(self, /)", "Perform Singular Value Decomposition"),
    ("rank", "(self, /)", "Get matrix rank using SVD"),
    ("is_positive_definite", "(self, /)", "Check if matrix is positive definite"),
    ("condition_number", "(self, /)", "Get condition number (ratio of largest to smallest singular value)"),
    ("matches", "(self, /, pattern)", "Pattern matching"),
    ("replace", "(self, /, pattern, replacement)", "Pattern replacement"),
    ("is_zero", "(self, /)", "Check if expression is zero"),
    ("is_nonzero", "(self, /)", "Check if expression is non-zero"),
    ("rational_simplify", "(self, /)", "Rational simplification"),
    ("trigsimp", "(self, /)", "Trigonometric simplification (alias for simplify)"),
    ("expand_trig", "(self, /)", "Expand trigonometric expressions"),
    ("_repr_latex_", "(self, /)", "LaTeX representation for Jupyter notebook rendering"),
]

EVAL_CONTEXT_METHODS = [
    ("symbolic", "()", "Create context for symbolic evaluation (no numerical conversion)"),
    ("numeric", "(variables)", "Create context for numerical evaluation with substitutions"),
    ("with_precision", "(self, /, precision)", "Set precision for numerical operations"),
    ("with_simplify_first", "(self, /, simplify_first)", "Set simplification behavior"),
]

PATTERN_METHODS = [
    ("wildcard", "(name)", "Create a wildcard pattern that matches any expression"),
    ("exact", "(expr)", "Create an exact pattern that matches a specific expression"),
]

GROEBNER_BASIS_METHODS = [
    ("compute", "(self, /)", "Compute the Gröbner basis using Buchberger's algorithm"),
    ("get_basis", "(self, /)", "Get the basis polynomials"),
    ("contains", "(self, /, poly)", "Test if a polynomial is in the ideal generated by this basis"),
    ("reduce", "(self, /)", "Reduce the Gröbner basis to minimal form"),
    ("is_reduced", "(self, /)", "Check if the basis is reduced"),
]


def test_module_documentation():
    assert zentrope.__name__ == "zentrope"
    assert zentrope.__doc__ == "Python module definition"


def test_all_lists_registered_names_in_registration_order():
    names = zentrope.__all__
    assert isinstance(names, list) and all(type(n) is str for n in names)
    assert len(set(names)) == len(names)
    positions = [FULL_REGISTRATION_ORDER.index(n) for n in names]
    assert positions == sorted(positions)
    for name in ["PyExpression", "parse", "symbols", "symbol", "init_printing", "pprint"]:
        assert name in names
    for name in names:
        assert hasattr(zentrope, name)


@pytest.mark.parametrize("name, signature, summary", FUNCTIONS)
def test_function_signature_documentation_and_binding(name, signature, summary):
    function = getattr(zentrope, name)
    assert str(inspect.signature(function)) == signature
    assert function.__doc__.splitlines()[0] == summary
    assert function.__module__ == "zentrope"
    assert function.__self__ is zentrope
    assert function.__name__ == name


def test_init_printing_text_signature_is_written_as_documented():
    assert zentrope.init_printing.__text_signature__ == '(use_latex=True, latex_mode="mathjax", unicode=True)'


def test_every_public_function_and_method_has_a_text_signature():
    # help() and inspect show the parameters only where the documentation
    # starts with the signature line.
    callables = []
    for name in zentrope.__all__:
        owner = getattr(zentrope, name)
        if not isinstance(owner, type):
            callables.append((name, owner))
            continue
        for attribute, value in vars(owner).items():
            if not attribute.startswith("__") and not inspect.isdatadescriptor(value):
                callables.append((f"{name}.{attribute}", getattr(owner, attribute)))
    assert {"parse", "PyExpression.simplify", "PolyZp.zero"} <= dict(callables).keys()
    assert [name for name, function in callables if function.__text_signature__ is None] == []


@pytest.mark.parametrize("cls, name, signature, summary",
                         [(zentrope.PyExpression, *entry) for entry in EXPRESSION_METHODS] +
                         [(zentrope.EvalContext, *entry) for entry in EVAL_CONTEXT_METHODS] +
                         [(zentrope.PyPattern, *entry) for entry in PATTERN_METHODS] +
                         [(zentrope.PyGroebnerBasis, *entry) for entry in GROEBNER_BASIS_METHODS])
def test_method_signature_and_documentation(cls, name, signature, summary):
    method = getattr(cls, name)
    assert str(inspect.signature(method)) == signature
    assert method.__doc__.splitlines()[0] == summary


def test_methods_are_registered_in_order():
    names = list(vars(zentrope.PyExpression))
    registered = [name for name, _, _ in EXPRESSION_METHODS]
    assert [n for n in names if n in registered] == registered


def test_expression_class_identity():
    cls = zentrope.PyExpression
    assert cls.__module__ == "builtins"
    assert repr(cls) == "<class 'builtins.PyExpression'>"
    assert cls.__doc__.splitlines()[0] == "Python wrapper for Expression"
    with pytest.raises(TypeError):
        cls()
    with pytest.raises(AttributeError):
        zentrope.symbol("x").attribute = 1


def test_importing_again_gives_the_same_module():
    first = sys.modules.pop("zentrope")
    try:
        import zentrope as second
        assert second is first
    finally:
        sys.modules["zentrope"] = first


def test_second_interpreter_is_refused_and_first_module_untouched():
    script = textwrap.dedent("""
        import os, _testcapi, zentrope
        read, write = os.pipe()
        code = f'''
        import os
        try:
            import zentrope
            os.write({write}, b"imported")
        except ImportError as error:
            os.write({write}, str(error).encode())
        '''
        _testcapi.run_in_subinterp(code)
        os.close(write)
        print(os.read(read, 1000).decode())
        print(zentrope.symbol("x") == zentrope.symbol("x"))
    """)
    pytest.importorskip("_testcapi")
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                            env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)}, check=True)
    message, still_works = result.stdout.splitlines()
    assert "sub-interpreters" in message
    assert still_works == "True"


# An isolated sub-interpreter is refused the module after its start-up has
# run: that start-up must not claim the process, or the main interpreter
# could never import the module afterwards.
def test_a_refused_sub_interpreter_first_leaves_the_module_to_the_main_interpreter():
    script = textwrap.dedent("""
        import _xxsubinterpreters as si
        i = si.create()
        try: si.run_string(i, "import zentrope")
        except Exception as error: print(error)
        si.destroy(i)
        import zentrope
        print(zentrope.symbol("x") + 1)
    """)
    result = run_python(script, env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
    assert result.returncode == 0, result.stderr[-3000:]
    refusal, after = result.stdout.splitlines()
    assert "ImportError" in refusal and "zentrope does not yet support sub-interpreters" in refusal, refusal
    assert after == "1 + x"
