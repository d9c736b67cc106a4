"""Python expression parsing and printing against CPython's own `ast.parse` and `ast.unparse`.

The corpus is the kind of expression templates hold. Both sides parse every expression of it
(and then parse and print every one) in rounds; the best round of each counts. Prints the
time per expression and how many times faster ours is (goal: at least 10x for each).
"""
import ast
import os
import sys
import time

from _report import at_least, faster, figure, run
from _timing import executable_numbers

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXECUTABLE = os.path.join(ROOT, "build", "bench", "python_syntax_bench")

CORPUS = [
    "user.name",
    "user.profile.avatar_url or default_avatar",
    "len(items) > 0",
    "price * quantity",
    "total / count if count else 0",
    "'active' if is_active else 'inactive'",
    "not user.is_anonymous and user.has_perm('edit')",
    "items[0].price",
    "items[1:3]",
    "request.args.get('page', 1)",
    "config.get(\"theme\", \"light\")",
    "url_for('static', filename='app.css')",
    "format_date(post.created_at, '%Y-%m-%d')",
    "f\"{user.first_name} {user.last_name}\"",
    "f'row-{loop.index}'",
    "f'{amount:.2f} {currency}'",
    "{'class': cls, 'id': f'row-{i}', 'hidden': not visible}",
    "[item.title for item in items if item.visible]",
    "', '.join(tag.name for tag in post.tags)",
    "sum(order.total for order in orders)",
    "max(scores, key=lambda s: s.value)",
    "x is None",
    "value in ('a', 'b', 'c')",
    "'%s: %d' % (name, count)",
    "range(10)",
    "page.title | upper",
    "(a + b) * c - d ** 2",
    "entry.label.strip().lower()",
    "messages[-1]['text'] if messages else ''",
    "{k: v for k, v in attrs.items() if v is not None}",
    "item.price * (1 + tax.rate) if item.taxable else item.price",
    "0 <= index < len(rows)",
]

ROUND_SECONDS = 0.5
AGAINST_CPYTHON = at_least(10)


def best_round(work):
    """Nanoseconds of the fastest round over the corpus."""
    best = float("inf")
    began = time.perf_counter()
    rounds = 0
    while rounds < 3 or time.perf_counter() - began < ROUND_SECONDS:
        start = time.perf_counter_ns()
        work()
        best = min(best, time.perf_counter_ns() - start)
        rounds += 1
    return best


def cpython_parse():
    for expression in CORPUS:
        ast.parse(expression, mode="eval")


def cpython_parse_print():
    for expression in CORPUS:
        ast.unparse(ast.parse(expression, mode="eval"))


def main():
    if not os.path.exists(EXECUTABLE):
        sys.exit(f"missing {EXECUTABLE}: run `make build` first")
    count, ours_parse, ours_parse_print = executable_numbers(EXECUTABLE, CORPUS)
    assert int(count) == len(CORPUS)
    theirs_parse = best_round(cpython_parse)
    theirs_parse_print = best_round(cpython_parse_print)
    per = lambda nanoseconds: nanoseconds / len(CORPUS) / 1000
    print(f"python expressions: {len(CORPUS)} template expressions, microseconds per expression")
    print(f"{'':14} {'nelvo':>8} {'CPython':>8}  ours faster")
    for name, ours, theirs in (("parse", ours_parse, theirs_parse),
                               ("parse + print", ours_parse_print, theirs_parse_print)):
        ratio = figure(faster(ours, theirs), AGAINST_CPYTHON, name, digits=1)
        print(f"{name:14} {per(ours):8.2f} {per(theirs):8.2f}  {ratio}")


if __name__ == "__main__":
    run(main)
