"""Reading zentrope's Wolfram-language text, which writes every node as a
number, a name or a call Head[arg, ...]: one reader that the corpora and
tests fold into the values they need."""

import re

TOKEN = re.compile(r"\s*(?:(-?\d+(?:\.\d*)?(?:[eE][-+]?\d+)?)|([A-Za-z_]\w*)|([\[\],]))")


def _tokens(text):
    tokens, at = [], 0
    while at < len(text):
        match = TOKEN.match(text, at)
        if not match:
            return None
        tokens.append(match.groups())
        at = match.end()
    return tokens


def fold_wolfram(text, number, name, call):
    """The text folded bottom-up: number(text) of each number, name(text) of
    each name that heads no call, call(head, args) of each call with its
    folded arguments.  None where the text holds anything else, or a fold
    raises ValueError or ZeroDivisionError (what it does not know)."""
    tokens = _tokens(text.strip())
    if not tokens:
        return None
    position = 0

    def read():
        nonlocal position
        digits, word, mark = tokens[position]
        position += 1
        if digits is not None:
            return number(digits)
        if word is None:
            raise ValueError(mark)
        if position < len(tokens) and tokens[position][2] == "[":
            position += 1
            args = []
            while tokens[position][2] != "]":
                args.append(read())
                if tokens[position][2] == ",":
                    position += 1
            position += 1
            return call(word, args)
        return name(word)

    try:
        value = read()
    except (ValueError, IndexError, ZeroDivisionError):
        return None
    return value if position == len(tokens) else None
