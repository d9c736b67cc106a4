"""Expressions for the formatter's differential suite: the parser's corpus, segments of the
standard library, and variants with comments, trailing commas and long names."""

import ast
import glob
import io
import os
import random
import re
import sys
import sysconfig
import tokenize
import warnings

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "differential"))
import corpus  # noqa: E402  the parser's corpus

WIDTHS = [0, 20, 60, 98]


def wrapped(source):
    return "(\n" + source + "\n)"


def cpython_tree(source):
    """ast.dump of the source read inside parentheses, or None when CPython refuses it."""
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            return ast.dump(ast.parse(wrapped(source), mode="eval"))
    except (SyntaxError, ValueError, MemoryError, RecursionError):
        return None


def cpython_tokens(source):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return list(tokenize.generate_tokens(io.StringIO(wrapped(source)).readline))


SKIPPED = {tokenize.COMMENT, tokenize.NL, tokenize.NEWLINE, tokenize.ENDMARKER, tokenize.INDENT, tokenize.DEDENT}


def cpython_comment_placements(source):
    """(text, previous, next, same line) of every comment, by CPython's tokenizer."""
    tokens = cpython_tokens(source)
    placements = []
    for i, token in enumerate(tokens):
        if token.type != tokenize.COMMENT:
            continue
        before = next((t for t in reversed(tokens[:i]) if t.type not in SKIPPED), None)
        after = next((t for t in tokens[i + 1:] if t.type not in SKIPPED), None)
        describe = lambda t: None if t is None else (tokenize.tok_name[t.exact_type], t.string)
        same_line = before is not None and before.end[0] == token.start[0]
        placements.append((token.string[1:].strip(), describe(before), describe(after), same_line))
    return placements


def closes_implied_pair(source):
    """Whether a closer in the source would close the parentheses it is read inside."""
    depth = 0
    try:
        for token in cpython_tokens(source)[1:-3]:
            if token.type == tokenize.OP and token.string in "([{":
                depth += 1
            elif token.type == tokenize.OP and token.string in ")]}":
                depth -= 1
                if depth < 0:
                    return True
    except (tokenize.TokenError, SyntaxError, IndentationError):
        return False
    return False


def only_comments(source):
    try:
        return all(t.type in SKIPPED for t in cpython_tokens(source)[2:-3])
    except (tokenize.TokenError, SyntaxError, IndentationError):
        return False


def refused_by_decision(source):
    """Texts we refuse although CPython reads them inside parentheses: texts without tokens,
    a closer that would close those parentheses, and a line continuation that ends the text
    (only the parentheses' line break gives it a line to continue)."""
    return only_comments(source) or closes_implied_pair(source) or source.endswith("\\")


def respaced(source, seed):
    """The same tokens and comment lines with other blanks and line breaks between them."""
    rng = random.Random(seed)
    out = []
    previous_end = None
    tokens = cpython_tokens(source)
    closer = max(i for i, token in enumerate(tokens) if token.type == tokenize.OP and token.string == ")")
    for token in tokens[1:closer]:  # inside the parentheses it is read in
        if token.type in (tokenize.NL, tokenize.NEWLINE, tokenize.INDENT, tokenize.DEDENT):
            continue
        if token.type == tokenize.COMMENT:
            same_line = previous_end is not None and previous_end[0] == token.start[0]
            out.append(rng.choice([" ", "   "]) if same_line else "\n" + " " * rng.randrange(4))
            out.append(token.string)
            out.append("\n")
        else:
            if out and not out[-1].endswith("\n"):
                out.append(rng.choice([" ", " ", "  ", "\n", "\n    "]))
            elif out:
                out.append(" " * rng.randrange(3))
            out.append(token.string)
        previous_end = token.end
    return "".join(out)


def with_comments(source, seed):
    """Comments after random tokens inside brackets, on the same line or one of their own."""
    rng = random.Random(seed)
    try:
        tokens = cpython_tokens(source)[2:]
    except (tokenize.TokenError, SyntaxError, IndentationError):
        return None
    lines = source.split("\n")
    insertions = []
    depth = 0
    for token in tokens:
        if token.type == tokenize.OP and token.string in "([{":
            depth += 1
        elif token.type == tokenize.OP and token.string in ")]}":
            depth -= 1
        if depth >= 0 and token.type not in SKIPPED and rng.random() < 0.15:
            insertions.append((token.end[0] - 2, token.end[1], rng.choice(["  # note\n", "\n# own line\n"])))
    if not insertions:
        return None
    for line, column, comment in sorted(insertions, reverse=True):
        if 0 <= line < len(lines):
            lines[line] = lines[line][:column] + comment + lines[line][column:]
    return "\n".join(lines)


def with_trailing_commas(source):
    """A comma before the first closer that follows an item."""
    for closer in ")]}":
        index = source.find(closer)
        if index > 0 and source[index - 1] not in "([{,":
            return source[:index] + "," + source[index:]
    return None


def with_long_names(source, seed):
    rng = random.Random(seed)
    for name in ("foo", "_bar", "x", "y", "z"):
        if rng.random() < 0.5:
            source = source.replace(name, name + "_" + "long_name" * rng.randrange(1, 5))
    return source


def segment_of(text, starts, node):
    """The source of a node; its columns count UTF-8 bytes of its lines."""
    if node.end_lineno is None or node.lineno > len(starts) - 1:
        return None
    first = text[starts[node.lineno - 1]:starts[node.lineno]]
    last = text[starts[node.end_lineno - 1]:starts[node.end_lineno]]
    start = starts[node.lineno - 1] + len(first.encode("utf-8")[:node.col_offset].decode("utf-8", "replace"))
    end = starts[node.end_lineno - 1] + len(last.encode("utf-8")[:node.end_col_offset].decode("utf-8", "replace"))
    return text[start:end]


def stdlib_segments(limit=None, seed=5):
    """Expression segments of this machine's standard library, once each."""
    paths = sorted(glob.glob(os.path.join(sysconfig.get_paths()["stdlib"], "*.py")))
    if limit is not None:  # a sample needs only some of the modules
        paths = random.Random(seed).sample(paths, min(len(paths), 30))
    seen = set()
    segments = []
    for path in paths:
        try:
            with open(path, encoding="utf-8") as handle:
                text = handle.read()
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")
                tree = ast.parse(text)
        except (SyntaxError, UnicodeDecodeError, ValueError):
            continue
        # Character offsets of line starts; ast.get_source_segment would split the file per call.
        starts = [0] + [match.end() for match in re.finditer(r"\r\n|\r|\n", text)] + [len(text)]
        inside_fstrings = set()
        for node in ast.walk(tree):
            if isinstance(node, ast.JoinedStr):
                inside_fstrings.update(id(child) for child in ast.walk(node) if child is not node)
            if not isinstance(node, ast.expr) or id(node) in inside_fstrings:
                continue
            if isinstance(node, (ast.Name, ast.Constant)):
                continue
            segment = segment_of(text, starts, node)
            if segment and 8 <= len(segment) <= 2000 and segment not in seen:
                seen.add(segment)
                segments.append(segment)
    if limit is not None and limit < len(segments):
        segments = random.Random(seed).sample(segments, limit)
    return segments


def base_sources(stdlib_limit, generated_count):
    return corpus.HAND_WRITTEN + corpus.generated(generated_count, seed=21) + stdlib_segments(stdlib_limit)


def variants(sources, seed=9):
    rng = random.Random(seed)
    out = []
    for i, source in enumerate(sources):
        choice = rng.randrange(3)
        variant = (with_comments(source, seed + i) if choice == 0 else
                   with_trailing_commas(source) if choice == 1 else with_long_names(source, seed + i))
        if variant and variant != source:
            out.append(variant)
    return out
