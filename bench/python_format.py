"""Python expression formatting against Black, the formatter users would otherwise reach for.

Both sides format the same wrapper texts: Black the module x((expression)) at line length 100
with string quotes kept, ours format_expression at width 98, which lays out that same wrapper
at 100. The corpus is the parsing benchmark's template expressions plus long ones that must be
broken over lines. Black is a speed opponent only: its layout is not ours. Prints the time
per expression and the most memory one call holds at a time (ours counted by the benchmark
executable's allocator, Black's by tracemalloc), with how many times faster ours is (goal: at
least 30x) and how many times less memory it holds; skipped when Black is not installed.
"""
import os
import sys
import tracemalloc

from _report import at_least, faster, figure, less_memory, run
from _timing import best_seconds, executable_numbers
from python_syntax import CORPUS as TEMPLATE_EXPRESSIONS

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXECUTABLE = os.path.join(ROOT, "build", "bench", "python_format_bench")
AGAINST_BLACK = at_least(30)

LONG = [
    "render_table(rows=[row for row in table.rows if row.visible and not row.archived], columns=visible_columns, "
    "sort_key=lambda row: (row.priority, row.created_at), empty_message=_('Nothing to show'))",
    "{'title': page.title, 'author': page.author.display_name, 'published': format_date(page.published_at, "
    "'%Y-%m-%d'), 'tags': [tag.name for tag in page.tags], 'summary': page.summary or page.body[:200]}",
    "user.is_authenticated and user.has_permission('articles.edit') and article.author_id == user.id or "
    "user.is_superuser or settings.ALLOW_ANONYMOUS_EDITS and not article.locked",
    "'active' if subscription.status == 'active' and subscription.expires_at > now() else 'expired' if "
    "subscription.expires_at <= now() else 'pending'",
    "sum(line.quantity * line.unit_price * (1 - line.discount_rate) for line in order.lines if not "
    "line.cancelled) + order.shipping_cost + order.handling_fee",
    "url_for('catalog.product_detail', category=product.category.slug, product=product.slug, variant="
    "selected_variant.id if selected_variant else None, utm_source='newsletter', page=page_number)",
]


def black_formatter():
    try:
        import black
    except ImportError:
        return None
    mode = black.Mode(line_length=100, string_normalization=False,
                      target_versions={black.TargetVersion.PY310})
    return lambda text: black.format_str(text, mode=mode)


def ours(corpus):
    """Our best round over the corpus and the peak bytes of one call, from the executable."""
    count, nanoseconds, peak = executable_numbers(EXECUTABLE, corpus)
    assert int(count) == len(corpus)
    return nanoseconds, peak


def black(black_format, corpus):
    """Black's best round over the corpus and the peak bytes of one call."""
    wrappers = [f"x((\n{expression}\n))\n" for expression in corpus]

    def run():
        for wrapper in wrappers:
            black_format(wrapper)

    run()  # Black loads its grammar and caches on first use
    tracemalloc.start()
    peak = 0
    for wrapper in wrappers:
        before = tracemalloc.get_traced_memory()[0]
        tracemalloc.reset_peak()
        black_format(wrapper)
        peak = max(peak, tracemalloc.get_traced_memory()[1] - before)
    tracemalloc.stop()
    return best_seconds(run, 5) * 1e9, peak


def main():
    black_format = black_formatter()
    if black_format is None:
        print("python expression formatting: skipped, Black is not installed (make bench-deps)")
        return
    if not os.path.exists(EXECUTABLE):
        sys.exit(f"missing {EXECUTABLE}: run `make build` first")
    print("python expression formatting at width 98: microseconds per expression, peak KiB of one call; "
          "ours is N times faster and takes N times less memory")
    print(f"{'':14} {'nelvo':>8} {'Black':>8}   {'nelvo':>7} {'Black':>7} {'less':>6}  faster")
    for name, corpus in ((f"{len(TEMPLATE_EXPRESSIONS)} template", TEMPLATE_EXPRESSIONS), (f"{len(LONG)} long", LONG)):
        our_time, our_peak = ours(corpus)
        their_time, their_peak = black(black_format, corpus)
        per = lambda nanoseconds: nanoseconds / len(corpus) / 1000
        print(f"{name:14} {per(our_time):8.2f} {per(their_time):8.2f}   "
              f"{our_peak / 1024:7.1f} {their_peak / 1024:7.1f} {less_memory(our_peak, their_peak):5.1f}x  "
              f"{figure(faster(our_time, their_time), AGAINST_BLACK, f'{name} expressions', digits=1)}")


if __name__ == "__main__":
    run(main)
