"""Deep trees on threads with small stacks and on the main thread: every
operation that walks a tree gives its result or RecursionError, never a
signal.  Each scenario runs in an interpreter of its own, so that a crash
fails the test instead of ending the test run."""

import os
import textwrap

import pytest

from child_process import run_python

# What the child scripts share: trees of several shapes, the operations that
# walk them, and a runner for work on a thread with a given stack size.
PRELUDE = textwrap.dedent('''
    import contextlib, io, threading
    import zentrope as z

    TEXTS = {
        "calls": lambda n: "sin(" * n + "x" + ")" * n,
        "negations": lambda n: "¬" * n + "x",
        "power tower": lambda n: "x^" * n + "y",
        "sums in powers": lambda n: "(x + " * n + "y" + ")^2" * n,
    }

    def pprinted(e):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            z.pprint(e)
        return out.getvalue()

    def value_or_math_error(compute):
        try:
            return compute()
        except ValueError:  # a math error is a result too
            return None

    def evaluated(e):
        values = {"x": z.PyExpression.float(0.5), "y": z.PyExpression.float(0.25)}
        return value_or_math_error(lambda: e.evaluate_with_context(z.EvalContext(values)))

    FORMATTERS = {
        "str": str,
        "to_latex": lambda e: e.to_latex(),
        "to_wolfram": lambda e: e.to_wolfram(),
        "_repr_latex_": lambda e: e._repr_latex_(),
        "pprint": pprinted,
    }
    OPERATIONS = dict(FORMATTERS, **{
        "repr": repr,
        "to_simple": lambda e: e.to_simple(),
        "hash": hash,
        "simplify": lambda e: e.simplify(),
        "+": lambda e: e + 1,
        "*": lambda e: 2 * e,
        "-": lambda e: e - e,
        "/": lambda e: 1 / e,
        "**": lambda e: e ** 2,
        "substitute": lambda e: e.substitute({"x": z.PyExpression.integer(2)}),
        "evaluate": evaluated,
        "integrate_simpson": lambda e: value_or_math_error(lambda: e.integrate_simpson("x", 0.0, 1.0, None)),
        "matches": lambda e: e.matches(z.PyPattern.wildcard("a")),
        "replace": lambda e: e.replace(z.PyPattern.exact(z.symbol("y")), z.PyPattern.exact(z.symbol("x"))),
    })

    # With a separately built twin of the tree.
    COMPARISONS = {"==": lambda e, twin: e == twin, "!=": lambda e, twin: e != twin}

    def outcome(operation, *arguments):
        try:
            operation(*arguments)
            return "ok"
        except RecursionError as error:
            assert str(error) == "Expression is nested too deeply to process", error
            return "RecursionError"
        except RuntimeError as error:  # pprint's report of a formatting error
            assert str(error).startswith("Failed to format expression: "), error
            return "ok"

    def on_thread(stack_kib, work):
        threading.stack_size(stack_kib * 1024)
        results = []
        thread = threading.Thread(target=lambda: results.append(work()))
        thread.start()
        thread.join()
        threading.stack_size(0)
        return results[0]
''')


def run_child(body):
    result = run_python(PRELUDE + textwrap.dedent(body))
    assert result.returncode == 0, f"exit {result.returncode}\n{result.stderr[-3000:]}"
    return result.stdout.splitlines()


@pytest.mark.parametrize("stack_kib", [128, 256, 512])
def test_deep_trees_on_small_thread_stacks(stack_kib):
    outcomes = run_child(f'''
        def work():
            lines = []
            for shape, text in TEXTS.items():
                for depth in (300, 1000, 20000):
                    lines.append(f"{{shape}} {{depth}} parse {{outcome(z.parse, text(depth))}}")
                    tree, twin = z.parse(text(depth)), z.parse(text(depth))
                    for name, operation in OPERATIONS.items():
                        lines.append(f"{{shape}} {{depth}} {{name}} {{outcome(operation, tree)}}")
                    for name, comparison in COMPARISONS.items():
                        lines.append(f"{{shape}} {{depth}} {{name}} {{outcome(comparison, tree, twin)}}")
            return lines
        print("\\n".join(on_thread({stack_kib}, work)))
    ''')
    assert len(outcomes) == 4 * 3 * 22
    assert all(line.endswith((" ok", " RecursionError")) for line in outcomes), outcomes


def test_deep_trees_on_the_main_thread():
    outcomes = run_child('''
        for shape, text in TEXTS.items():
            tree, twin = z.parse(text(100_000)), z.parse(text(100_000))
            for name, operation in OPERATIONS.items():
                print(shape, name, outcome(operation, tree))
            for name, comparison in COMPARISONS.items():
                print(shape, name, outcome(comparison, tree, twin))
    ''')
    assert len(outcomes) == 4 * 21
    assert all(line.endswith((" ok", " RecursionError")) for line in outcomes), outcomes


# The unoptimised build that CI runs under AddressSanitizer has frames
# several times larger than the product's.
SANITIZED = "libasan" in os.environ.get("LD_PRELOAD", "")


@pytest.mark.skipif(SANITIZED, reason="frame sizes of the unoptimised sanitized build")
def test_trees_at_the_formatters_depth_limit_render_on_a_512_kib_stack():
    # The deepest tree each formatter renders (found on the main thread)
    # renders the same on a 512 KiB thread stack.
    mismatches = run_child('''
        def deepest(render, text):
            low, high = 1, 2048
            while low < high:
                middle = (low + high + 1) // 2
                rendered = render(z.parse(text(middle)))
                if rendered.startswith(("Error: ", "${")):
                    high = middle - 1
                else:
                    low = middle
            return low

        def pprint_or_error(e):
            try:
                return pprinted(e)
            except RuntimeError:
                return "Error: "

        cases = []
        for shape, text in TEXTS.items():
            for name, render in FORMATTERS.items():
                render = pprint_or_error if name == "pprint" else render
                tree = z.parse(text(deepest(render, text)))
                cases.append((shape, name, render, tree, render(tree)))

        def work():
            return [f"{shape} {name}" for shape, name, render, tree, expected in cases if render(tree) != expected]
        for mismatch in on_thread(512, work):
            print(mismatch)
    ''')
    assert mismatches == []
