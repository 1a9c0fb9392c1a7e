"""Every text is measured before it is written.  A copy is a pointer copy,
so a small graph can stand for a tree of 2^60 nodes; every writer (str,
repr, pprint, LaTeX, the Wolfram language, the notebook hook, the plain
display and the structural text that the hash reads) measures each kind of
node it can meet, in time linear in the graph, and refuses at once, naming
the size, a text that memory could not hold or that would take too long to
write."""

import json
import random
import re
import textwrap

import pytest

import zentrope as z
from child_process import run_python
from test_memory import built_with_address_sanitizer

E = z.PyExpression
x = z.symbol("x")


# Every kind of node from the code, around a shared graph of 28 or 60 levels
# whose tree has 2^28 or 2^60 leaves, through every writer; run in a process
# whose address space is capped at 1 GiB.
TABLE = textwrap.dedent('''
    import contextlib, io, json, resource, time
    import zentrope as z
    E = z.PyExpression

    def graph(levels):
        k = z.symbol("x")
        for _ in range(levels):
            k = E.function("k", [k, k])
        return k

    def pprinted(e):
        with contextlib.redirect_stdout(io.StringIO()) as out:
            z.pprint(e)
        return out.getvalue()

    WRITERS = {"str": str, "repr": repr, "to_simple": E.to_simple, "pprint": pprinted, "to_latex": E.to_latex,
               "to_wolfram": E.to_wolfram, "_repr_latex_": E._repr_latex_, "hash": hash, "display": z._display}
    # Calls have forms of their own in LaTeX only.
    CALL_WRITERS = {"to_latex", "_repr_latex_"}

    nodes = {levels: z._every_kind(graph(levels)) for levels in (28, 60)}
    holding = [f'"x"' in z._structural_text(node) for _, node in z._every_kind(z.symbol("x"))]
    resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
    start_rss = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    for levels, kinds in nodes.items():
        for (kind, node), holds in zip(kinds, holding):
            for name, write in WRITERS.items():
                if kind.startswith("call ") and name not in CALL_WRITERS:
                    continue
                # Processor time: a loaded machine (CI shares its machines) does not stretch it.
                start = time.process_time()
                try:
                    outcome = repr(write(node))
                except (MemoryError, RuntimeError) as error:
                    outcome = f"{type(error).__name__}: {error}"
                seconds = time.process_time() - start
                print(json.dumps([levels, kind, name, holds, outcome[:400], seconds]))
    grown = (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - start_rss) // 1024
    print(json.dumps(["grown MiB", grown]))
''')

# A refusal names the size it would need: "at least 3.0 EiB" in the texts
# and messages, the size in bytes in pprint's structural text of the error.
NAMES_SIZE = re.compile(r"at least \d+(\.\d)? (bytes|KiB|MiB|GiB|TiB|PiB|EiB)|MemoryLimitExceeded \{ size: \d+")


@pytest.fixture(scope="module")
def hooks():
    # The kinds of node, the plain display, the structural text and the measures come from private hooks.
    if not hasattr(z, "_every_kind"):
        pytest.skip("the module was built without test hooks")


@pytest.fixture(scope="module")
def table(hooks):
    result = run_python(TABLE)
    assert result.returncode == 0, result.stderr[-3000:]
    rows = [json.loads(line) for line in result.stdout.splitlines()]
    return rows[:-1], rows[-1][1]


@pytest.mark.skipif(built_with_address_sanitizer(), reason="AddressSanitizer cannot run under RLIMIT_AS")
def test_every_kind_in_every_writer_is_refused_at_once_with_its_size_or_answered(table):
    rows, grown_mib = table
    kinds = {kind for _, kind, *_ in rows}
    # The kinds come from the code; these are a few that must be among them.
    assert {"Calculus.Derivative", "Calculus.Integral", "Matrix.Scalar", "Complex", "Relation", "Piecewise",
            "MethodCall", "call sqrt/2"} <= kinds
    wrong = []
    for levels, kind, writer, holds, outcome, seconds in rows:
        if holds:
            refused = NAMES_SIZE.search(outcome) or (writer == "_repr_latex_" and outcome == "None")
        else:
            refused = False
        answered = not holds and not outcome.startswith(("'Error", "'PyExpression(Error", "MemoryError",
                                                          "RuntimeError"))
        if not (refused or answered) or "Out of memory" in outcome or seconds > 2:
            wrong.append((levels, kind, writer, outcome[:200], round(seconds, 3)))
    assert not wrong
    assert grown_mib < 64


@pytest.mark.skipif(built_with_address_sanitizer(), reason="AddressSanitizer cannot run under RLIMIT_AS")
def test_the_hash_is_refused_for_time_not_memory(table):
    rows, _ = table
    hashes = [outcome for _, kind, writer, holds, outcome, _ in rows if writer == "hash" and holds]
    assert hashes and all(outcome.startswith("MemoryError: hash needs the structural text, streamed into the "
                                             "hash and not held: at least ") for outcome in hashes)
    assert all(outcome.endswith("more than the 256 MiB of text that can be written in about a second")
               for outcome in hashes)


def product_of_cosines(levels):
    """The derivative of sin(sin(...(x))): a product of cosines of shared
    chains of every depth, whose structural text grows as the square of it."""
    return z.parse("sin(" * levels + "x" + ")" * levels).derivative("x")


def test_a_text_too_deep_or_too_long_for_a_hash_is_refused_as_such():
    d = product_of_cosines(8000)
    assert str(d) == "Error: Recursion limit exceeded: 1001 > 1000"
    assert repr(d) == "PyExpression(Error: Recursion limit exceeded: 1001 > 1000)"
    with pytest.raises(MemoryError, match=r"at least 1\.0 GiB, more than the 256 MiB of text that can be written"):
        hash(d)
    # The notebook gets neither LaTeX nor a gigabyte of structural text.
    assert d._repr_latex_() is None
    shallow = product_of_cosines(2000)
    assert isinstance(hash(shallow), int)
    assert shallow._repr_latex_().startswith("${Mul([Function { name: \"cos\"")


# The measures are lower bounds: a text that fits is never refused.  The
# structural text's is exact, but for the digits of big numbers.
def random_expression(rng, depth):
    if depth == 0:
        return rng.choice([x, z.symbol("alpha"), E.integer(rng.randint(-99, 99)), E.rational(-3, 7), E.float(-0.5),
                           E.pi(), z.parse("-infinity"), z.parse("123456789012345678901234567890")])
    a = lambda: random_expression(rng, depth - 1)
    return rng.choice([
        lambda: a() + a(), lambda: a() - a(), lambda: a() * a(), lambda: a() / a(), lambda: a() ** a(),
        lambda: E.function(rng.choice(["sin", "sqrt", "abs", "log", "f", "bessel_j_indexed", ""]),
                           [a() for _ in range(rng.randint(0, 3))]),
        lambda: E.complex(a(), -a()), lambda: E.matrix([[a(), a()]]), lambda: E.equation(a(), a()),
        lambda: z._piecewise([(a(), a())], a()), lambda: z._calculus("limit", a(), "x", a()),
    ])()


@pytest.mark.usefixtures("hooks")
def test_the_measures_never_exceed_the_texts():
    rng = random.Random(11)
    expressions = [random_expression(rng, rng.randint(0, 3)) for _ in range(300)]
    expressions += [node for _, node in z._every_kind(z.parse("-x + 2/y"))]
    for e in expressions:
        sizes = z._text_sizes(e)
        texts = {"latex": e.to_latex(), "wolfram": e.to_wolfram(), "simple": str(e), "display": z._display(e),
                 "structural": z._structural_text(e)}
        for writer, text in texts.items():
            if text.startswith("Error: "):
                continue
            written = len(text.encode())
            assert sizes[writer] <= written, (writer, text)
            if writer == "structural" and "BigInteger" not in text and "Rational" not in text:
                assert sizes[writer] == written, text
