"""Python expression formatting against Black, the formatter users would otherwise reach for.

Both sides format the same wrapper texts: Black the module x((expression)) at line length 100
with string quotes kept, ours format_expression at width 98, which lays out that same wrapper
at 100. The corpus is the parsing benchmark's template expressions plus long ones that must be
broken over lines. Black is a speed opponent only: its layout is not ours. Prints the time
per expression and the ratio (Black's time over ours); skipped when Black is not installed.
"""
import os
import sys

from _timing import best_seconds, executable_numbers
from python_syntax import CORPUS as TEMPLATE_EXPRESSIONS

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXECUTABLE = os.path.join(ROOT, "build", "bench", "python_format_bench")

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


def ours_nanoseconds(corpus):
    """Our best round over the corpus, from the benchmark executable."""
    count, nanoseconds = executable_numbers(EXECUTABLE, corpus)
    assert int(count) == len(corpus)
    return nanoseconds


def black_nanoseconds(black_format, corpus):
    wrappers = [f"x((\n{expression}\n))\n" for expression in corpus]

    def run():
        for wrapper in wrappers:
            black_format(wrapper)

    return best_seconds(run, 5) * 1e9


def main():
    black_format = black_formatter()
    if black_format is None:
        print("python expression formatting: skipped, Black is not installed (make bench-deps)")
        return
    if not os.path.exists(EXECUTABLE):
        sys.exit(f"missing {EXECUTABLE}: run `make build` first")
    print("python expression formatting at width 98, microseconds per expression")
    print(f"{'':22} {'nelvo':>8} {'Black':>8} {'ratio':>7}")
    for name, corpus in ((f"{len(TEMPLATE_EXPRESSIONS)} template", TEMPLATE_EXPRESSIONS), (f"{len(LONG)} long", LONG)):
        ours = ours_nanoseconds(corpus)
        theirs = black_nanoseconds(black_format, corpus)
        per = lambda nanoseconds: nanoseconds / len(corpus) / 1000
        print(f"{name:22} {per(ours):8.2f} {per(theirs):8.2f} {theirs / ours:6.1f}x")


if __name__ == "__main__":
    main()
